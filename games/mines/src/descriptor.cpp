#include "mines/descriptor.hpp"

#include "mines/documents.hpp"
#include "mines/play.hpp"
#include "mines/screen.hpp"
#include "mines/shipped_assets.hpp"
#include "mines/texts.hpp"

namespace mines {

const gamekit::GameDescriptor& descriptor() {
    static const gamekit::GameDescriptor game{
        .id = "mines",
        .title = title,
        .home_tile = home_tile,
        .tile_art = tile_art,
        .open_screen = [](std::optional<std::size_t>) { return open_screen(); },
        .reset_records = [] { return reset_records(); },
        .accent = {16.0 / 255.0, 20.0 / 255.0, 34.0 / 255.0, 1.0},
        .players = {},
        .sounds = kRecipeSounds,
        .records_rank = 5,
    };
    return game;
}

}  // namespace mines
