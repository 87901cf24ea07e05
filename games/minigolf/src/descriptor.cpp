#include "minigolf/descriptor.hpp"

#include <algorithm>
#include <cstdint>

#include "minigolf/draw.hpp"
#include "minigolf/screen.hpp"
#include "minigolf/shipped_assets.hpp"
#include "minigolf/texts.hpp"

namespace minigolf {

const gamekit::GameDescriptor& descriptor() {
    static const gamekit::GameDescriptor game{
        .id = "minigolf",
        .title = title,
        .home_tile = home_tile,
        .tile_art = {},
        // The home screen passes 1 while its player filter is off: one person against the computer.
        .open_screen =
            [](std::optional<std::size_t> players) {
                return open_screen(static_cast<std::uint32_t>(std::min<std::size_t>(players.value_or(1), kMaxPlayers)));
            },
        .reset_records = {},
        .accent = ACCENT,
        .players = {.max_players = 4, .count = gamekit::CountArgument::Count},
        .sounds = kRecipeSounds,
    };
    return game;
}

}  // namespace minigolf
