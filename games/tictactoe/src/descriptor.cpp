#include "tictactoe/descriptor.hpp"

#include "tictactoe/draw.hpp"
#include "tictactoe/screen.hpp"
#include "tictactoe/texts.hpp"

namespace tictactoe {

const gamekit::GameDescriptor& descriptor() {
    static const gamekit::GameDescriptor game{
        .id = "tictactoe",
        .title = title,
        .home_tile = home_tile,
        .tile_art = tile_art,
        .open_screen = gamekit::open_with_count(open_screen),
        .reset_records = {},
        .accent = kTileBackground,
        .players = {.max_players = 2, .count = gamekit::CountArgument::Count},
        .sounds = {},
    };
    return game;
}

}  // namespace tictactoe
