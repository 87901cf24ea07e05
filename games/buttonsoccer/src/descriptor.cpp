#include "buttonsoccer/descriptor.hpp"

#include "buttonsoccer/draw.hpp"
#include "buttonsoccer/screen.hpp"
#include "buttonsoccer/shipped_assets.hpp"
#include "buttonsoccer/texts.hpp"

namespace buttonsoccer {

const gamekit::GameDescriptor& descriptor() {
    static const gamekit::GameDescriptor game{
        .id = "buttonsoccer",
        .title = title,
        .home_tile = home_tile,
        .tile_art = {},
        // The home screen passes 1 while its player filter is off: one person against the computer.
        .open_screen = gamekit::open_with_count(open_screen),
        .reset_records = {},
        .accent = ACCENT,
        .players = {.max_players = 4, .count = gamekit::CountArgument::Count},
        .sounds = kRecipeSounds,
    };
    return game;
}

}  // namespace buttonsoccer
