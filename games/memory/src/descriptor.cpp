#include "memory/descriptor.hpp"

#include <cstdint>

#include "memory/draw.hpp"
#include "memory/screen.hpp"
#include "memory/shipped_assets.hpp"
#include "memory/texts.hpp"

namespace memory {

const gamekit::GameDescriptor& descriptor() {
    static const gamekit::GameDescriptor game{
        .id = "memory",
        .title = title,
        .home_tile = home_tile,
        // The home screen passes 1 while its player filter is off: one person against the computer.
        .open_screen =
            [](std::optional<std::size_t> players) {
                return open_screen(static_cast<std::uint64_t>(players.value_or(1)));
            },
        // The round wins belong to the match in play; the game keeps no records.
        .reset_records = {},
        .accent = kScreenBackground,
        .players = {.max_players = 4, .count = gamekit::CountArgument::Count},
        .sounds = kRecipeSounds,
    };
    return game;
}

}  // namespace memory
