#include "sudoku/descriptor.hpp"

#include "sudoku/screen.hpp"
#include "sudoku/settings.hpp"
#include "sudoku/shipped_assets.hpp"
#include "sudoku/texts.hpp"

namespace sudoku {

const gamekit::GameDescriptor& descriptor() {
    static const gamekit::GameDescriptor game{
        .id = "sudoku",
        .title = title,
        .home_tile = home_tile,
        .tile_art = tile_art,
        .open_screen = [](std::optional<std::size_t>) { return open_screen(); },
        .reset_records = [] { return reset_records(); },
        .accent = {0.04, 0.04, 0.1, 1.0},
        .players = {},
        .sounds = kRecipeSounds,
        .records_rank = 9,
    };
    return game;
}

}  // namespace sudoku
