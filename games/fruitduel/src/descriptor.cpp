#include "fruitduel/descriptor.hpp"

#include "fruitduel/draw.hpp"
#include "fruitduel/screen.hpp"
#include "fruitduel/shipped_assets.hpp"
#include "fruitduel/texts.hpp"

namespace fruitduel {

const gamekit::GameDescriptor& descriptor() {
    static const gamekit::GameDescriptor game{
        .id = "fruitduel",
        .title = title,
        .home_tile = home_tile,
        .tile_art = tile_art,
        // A party game: shown only while the home screen's player filter is on; with it off the
        // screen is opened for one person against the computer.
        .open_screen = gamekit::open_with_count(open_screen),
        // The scores belong to the match in play; the game keeps no records.
        .reset_records = {},
        .accent = ACCENT,
        .players = {.min_players = 1, .max_players = 4, .party = true, .count = gamekit::CountArgument::Count},
        .sounds = kRecipeSounds,
    };
    return game;
}

}  // namespace fruitduel
