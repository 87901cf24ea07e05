// What each game brings to the shell. A game whose package the build leaves out has a stand-in:
// its id on black as the tile, an empty page with the close button.

#include <string>
#include <utility>

#include "gamekit/chrome.hpp"
#include "gamekit/decorate.hpp"
#include "quindle/app.hpp"
#include "quindle/built_games.hpp"
#include "quindle/pending_entries.hpp"

namespace quindle {

namespace {

constinit const qel_localization::Catalog kPendingTitles{"quindle_pending", "en", detail::pending_entries};

// A game whose package the build leaves out is called by its id.
LocalizedText pending_title(GameKind kind) {
    return qel_localization_ui::localized(kPendingTitles, "title_unnamed").arg("id", id(kind));
}

BoxedPiece stand_in_tile(GameKind kind) {
    const qel_core::Rgba colour = game_color(kind);
    const double luma = 0.2126 * colour.red + 0.7152 * colour.green + 0.0722 * colour.blue;
    const qel_core::Rgba ink = luma > 0.5 ? qel_core::Rgba{0, 0, 0, 0.85} : qel_core::Rgba{1, 1, 1, 0.9};
    return gamekit::decorate::Decorated(
               gamekit::chrome::styled_text(pending_title(kind), qel_draw::canvas::FontWeight::Bold, ink, 18))
        .padding(8, 8, 8, 8)
        .background(colour)
        .boxed();
}

}  // namespace

GameEntry game_entry(GameKind kind) {
    GameEntry entry;
    if (const gamekit::GameDescriptor* game = descriptor_of(kind)) {
        entry.title = game->title;
        entry.home_tile = game->home_tile;
        entry.open_screen = game->open_screen;
        entry.reset_records = game->reset_records;
        entry.landed = true;
        return entry;
    }
    return stand_in_entry(kind);
}

GameEntry stand_in_entry(GameKind kind) {
    GameEntry entry;
    entry.title = [kind] { return pending_title(kind); };
    entry.home_tile = [kind] { return stand_in_tile(kind); };
    return entry;
}

}  // namespace quindle
