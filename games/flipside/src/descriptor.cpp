#include "flipside/descriptor.hpp"

#include <cstdint>
#include <optional>

#include "flipside/draw.hpp"
#include "flipside/screen.hpp"
#include "flipside/shipped_assets.hpp"
#include "flipside/texts.hpp"

namespace flipside {

const gamekit::GameDescriptor& descriptor() {
    static const gamekit::GameDescriptor game{
        .id = "flipside",
        .title = title,
        .home_tile = home_tile,
        .tile_art = tile_art,
        // With the player filter off no count comes: the stored game resumes in its own mode.
        .open_screen =
            [](std::optional<std::size_t> players) {
                std::optional<std::uint64_t> count;
                if (players) count = static_cast<std::uint64_t>(*players);
                return open_screen(count);
            },
        .reset_records = {},
        .accent = kBackground,
        .players = {.max_players = 2, .count = gamekit::CountArgument::CountWhenFiltered},
        .sounds = kRecipeSounds,
    };
    return game;
}

}  // namespace flipside
