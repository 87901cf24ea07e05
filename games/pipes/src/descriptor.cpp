#include "pipes/descriptor.hpp"

#include "pipes/documents.hpp"
#include "pipes/screen.hpp"
#include "pipes/shipped_assets.hpp"
#include "pipes/texts.hpp"

namespace pipes {

const gamekit::GameDescriptor& descriptor() {
    static const gamekit::GameDescriptor game{
        .id = "pipes",
        .title = title,
        .home_tile = home_tile,
        .tile_art = tile_art,
        .open_screen = [](std::optional<std::size_t>) { return open_screen(); },
        .reset_records = [] { return reset_records(); },
        .accent = {12.0 / 255.0, 32.0 / 255.0, 43.0 / 255.0, 1.0},
        .players = {},
        .sounds = kRecipeSounds,
        .records_rank = 6,
    };
    return game;
}

}  // namespace pipes
