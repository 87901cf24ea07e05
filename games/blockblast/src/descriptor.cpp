#include "blockblast/descriptor.hpp"

#include "blockblast/feedback.hpp"
#include "blockblast/save.hpp"
#include "blockblast/screen.hpp"
#include "blockblast/texts.hpp"

namespace blockblast {

const gamekit::GameDescriptor& descriptor() {
    static const gamekit::GameDescriptor game{
        .id = "blockblast",
        .title = title,
        .home_tile = home_tile,
        .tile_art = tile_art,
        .open_screen = [](std::optional<std::size_t>) { return open_screen(); },
        .reset_records = [] { return reset_records(); },
        .accent = {0.08, 0.08, 0.18, 1.0},
        .players = {},
        .sounds = GAME_SOUNDS,
        .records_rank = 2,
    };
    return game;
}

}  // namespace blockblast
