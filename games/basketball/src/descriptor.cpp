#include "basketball/descriptor.hpp"

#include "basketball/screen.hpp"
#include "basketball/shipped_assets.hpp"
#include "basketball/texts.hpp"

namespace basketball {

const gamekit::GameDescriptor& descriptor() {
    static const gamekit::GameDescriptor game{
        .id = "basketball",
        .title = title,
        .home_tile = home_tile,
        .tile_art = {},
        .open_screen = gamekit::open_with_count(open_screen),
        // The round wins belong to the match in play; the game keeps no records.
        .reset_records = {},
        .accent = kBackground,
        // A party game: offered only while the home screen's player filter is on.
        .players = {.min_players = 1, .max_players = 4, .party = true, .count = gamekit::CountArgument::Count},
        .sounds = kRecipeSounds,
    };
    return game;
}

}  // namespace basketball
