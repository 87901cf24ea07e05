#include "memory/descriptor.hpp"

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
        .tile_art = tile_art,
        .open_screen = gamekit::open_with_count(open_screen),
        // The round wins belong to the match in play; the game keeps no records.
        .reset_records = {},
        .accent = kScreenBackground,
        .players = {.max_players = 4, .count = gamekit::CountArgument::Count},
        .sounds = kRecipeSounds,
    };
    return game;
}

}  // namespace memory
