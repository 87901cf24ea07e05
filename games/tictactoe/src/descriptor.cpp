#include "tictactoe/descriptor.hpp"

#include <cstdint>

#include "tictactoe/draw.hpp"
#include "tictactoe/screen.hpp"
#include "tictactoe/texts.hpp"

namespace tictactoe {

const gamekit::GameDescriptor& descriptor() {
    static const gamekit::GameDescriptor game{
        .id = "tictactoe",
        .title = title,
        .home_tile = home_tile,
        // The home screen passes 1 while its player filter is off: one person against the computer.
        .open_screen =
            [](std::optional<std::size_t> players) {
                return open_screen(static_cast<std::uint64_t>(players.value_or(1)));
            },
        .reset_records = {},
        .accent = kTileBackground,
        .players = {.max_players = 2, .count = gamekit::CountArgument::Count},
        .sounds = {},
    };
    return game;
}

}  // namespace tictactoe
