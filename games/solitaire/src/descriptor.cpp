#include "solitaire/descriptor.hpp"

#include "solitaire/screen.hpp"
#include "solitaire/shipped_assets.hpp"
#include "solitaire/texts.hpp"

namespace solitaire {

const gamekit::GameDescriptor& descriptor() {
    static const gamekit::GameDescriptor game{
        .id = "solitaire",
        .title = title,
        .home_tile = home_tile,
        .tile_art = tile_art,
        .open_screen = [](std::optional<std::size_t>) { return open_screen(); },
        .reset_records = [] { return reset_records(); },
        .accent = {0.03, 0.22, 0.14, 1.0},
        .players = {},
        .sounds = kRecipeSounds,
        .records_rank = 8,
    };
    return game;
}

}  // namespace solitaire
