#include "breakout/descriptor.hpp"

#include "breakout/documents.hpp"
#include "breakout/screen.hpp"
#include "breakout/shipped_assets.hpp"
#include "breakout/texts.hpp"

namespace breakout {

const gamekit::GameDescriptor& descriptor() {
    static const gamekit::GameDescriptor game{
        .id = "breakout",
        .title = title,
        .home_tile = home_tile,
        .tile_art = tile_art,
        // The home screen's player count means nothing to a game of one.
        .open_screen = [](std::optional<std::size_t>) { return open_screen(); },
        .reset_records = [] { return reset_records(); },
        .accent = {0.04, 0.04, 0.12, 1.0},
        .players = {},
        .sounds = kRecipeSounds,
        .records_rank = 3,
    };
    return game;
}

}  // namespace breakout
