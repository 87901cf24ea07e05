#include "moles/descriptor.hpp"

#include "moles/screen.hpp"
#include "moles/shipped_assets.hpp"
#include "moles/texts.hpp"

namespace moles {

const gamekit::GameDescriptor& descriptor() {
    static const gamekit::GameDescriptor game{
        .id = "moles",
        .title = title,
        .home_tile = home_tile,
        .tile_art = tile_art,
        // A party game: its tile shows for one to four players once the home screen's filter is on;
        // with the filter off the home screen passes 1, one person against the computer's colour.
        .open_screen = gamekit::open_with_count(open_screen),
        // The round wins belong to the match in play; the game keeps no records.
        .reset_records = {},
        .accent = kScreenBackground,
        .players = {.min_players = 1, .max_players = 4, .party = true, .count = gamekit::CountArgument::Count},
        .sounds = kRecipeSounds,
    };
    return game;
}

}  // namespace moles
