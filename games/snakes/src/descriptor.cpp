#include "snakes/descriptor.hpp"

#include "snakes/draw.hpp"
#include "snakes/screen.hpp"
#include "snakes/shipped_assets.hpp"
#include "snakes/texts.hpp"

namespace snakes {

const gamekit::GameDescriptor& descriptor() {
    static const gamekit::GameDescriptor game{
        .id = "snakes",
        .title = title,
        .home_tile = home_tile,
        .tile_art = {},
        .open_screen = gamekit::open_with_count(open_screen),
        // The round wins belong to the match in play; the game keeps no records.
        .reset_records = {},
        .accent = kScreenBackground,
        // A party game: its tile shows only while the home screen's player filter is on.
        .players = {.min_players = 1, .max_players = 4, .party = true, .count = gamekit::CountArgument::Count},
        .sounds = kRecipeSounds,
    };
    return game;
}

}  // namespace snakes
