#include "samething/descriptor.hpp"

#include "samething/draw.hpp"
#include "samething/screen.hpp"
#include "samething/texts.hpp"

namespace samething {

const gamekit::GameDescriptor& descriptor() {
    static const gamekit::GameDescriptor game{
        .id = "samething",
        .title = title,
        .home_tile = home_tile,
        .tile_art = tile_art,
        // A party game: shown only while the home screen's player filter is on; with it off the
        // screen is opened for one person against the computer.
        .open_screen = gamekit::open_with_count(open_screen),
        // The scores belong to the match in play; the game keeps no records.
        .reset_records = {},
        .accent = ACCENT,
        .players = {.min_players = 1, .max_players = 2, .party = true, .count = gamekit::CountArgument::Count},
        // Only the kit's shared sounds.
        .sounds = {},
    };
    return game;
}

}  // namespace samething
