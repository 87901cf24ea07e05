#include "matchthree/descriptor.hpp"

#include "matchthree/screen.hpp"
#include "matchthree/shipped_assets.hpp"
#include "matchthree/texts.hpp"

namespace matchthree {

const gamekit::GameDescriptor& descriptor() {
    static const gamekit::GameDescriptor game{
        .id = "matchthree",
        .title = [] { return text("nav_matchthree"); },
        .home_tile = home_tile,
        .tile_art = tile_art,
        .open_screen = [](std::optional<std::size_t>) { return open_screen(); },
        // No records of its own: the stars live in the saved game.
        .reset_records = {},
        .accent = {24.0 / 255.0, 19.0 / 255.0, 46.0 / 255.0, 1.0},
        .players = {},
        .sounds = kRecipeSounds,
    };
    return game;
}

}  // namespace matchthree
