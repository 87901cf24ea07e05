#include "impostor/descriptor.hpp"

#include <array>
#include <string_view>

#include "impostor/draw.hpp"
#include "impostor/screen.hpp"
#include "impostor/texts.hpp"

namespace impostor {

const gamekit::GameDescriptor& descriptor() {
    static const gamekit::GameDescriptor game{
        .id = "impostor",
        .title = title,
        .home_tile = home_tile,
        .tile_art = tile_art,
        .open_screen = gamekit::open_with_count(open_screen),
        .reset_records = {},
        .accent = kAccent,
        // A party of three or more around one device: shown only while the home screen's player
        // filter is on.
        .players = {.min_players = 3, .max_players = 4, .party = true, .count = gamekit::CountArgument::Count},
        .sounds = {},
    };
    return game;
}

}  // namespace impostor
