#include "sirtet/descriptor.hpp"

#include "sirtet/save.hpp"
#include "sirtet/screen.hpp"
#include "sirtet/shipped_assets.hpp"
#include "sirtet/texts.hpp"

namespace sirtet {

const gamekit::GameDescriptor& descriptor() {
    static const gamekit::GameDescriptor game{
        .id = "sirtet",
        .title = title,
        .home_tile = home_tile,
        .tile_art = tile_art,
        .open_screen = [](std::optional<std::size_t>) { return open_screen(); },
        .reset_records = [] { return reset_records(); },
        .accent = {10.0 / 255.0, 10.0 / 255.0, 20.0 / 255.0, 1.0},
        .players = {},
        .sounds = kRecipeSounds,
        .records_rank = 7,
    };
    return game;
}

}  // namespace sirtet
