#include "pool/descriptor.hpp"

#include "pool/screen.hpp"
#include "pool/shipped_assets.hpp"
#include "pool/texts.hpp"

namespace pool {

const gamekit::GameDescriptor& descriptor() {
    static const gamekit::GameDescriptor game{
        .id = "pool",
        .title = title,
        .home_tile = home_tile,
        .tile_art = {},
        // The home screen passes 1 while its player filter is off: one person against the computer.
        .open_screen = gamekit::open_with_count(open_screen),
        .reset_records = {},
        .accent = {41 / 255.0, 33 / 255.0, 57 / 255.0, 1.0},
        .players = {.max_players = 2, .count = gamekit::CountArgument::Count},
        .sounds = kRecipeSounds,
    };
    return game;
}

}  // namespace pool
