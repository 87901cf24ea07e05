#include "paintfight/descriptor.hpp"

#include "paintfight/draw.hpp"
#include "paintfight/screen.hpp"
#include "paintfight/texts.hpp"

namespace paintfight {

const gamekit::GameDescriptor& descriptor() {
    static const gamekit::GameDescriptor game{
        .id = "paintfight",
        .title = title,
        .home_tile = home_tile,
        .tile_art = tile_art,
        .open_screen = gamekit::open_with_count(open_screen),
        // The round wins belong to the match in play; the game keeps no records.
        .reset_records = {},
        .accent = kScreenBackground,
        // A party game: its tile shows only while the home screen's player filter is on.
        .players = {.min_players = 1, .max_players = 4, .party = true, .count = gamekit::CountArgument::Count},
        .sounds = {},
    };
    return game;
}

}  // namespace paintfight
