#include "chess/descriptor.hpp"

#include "chess/screen.hpp"
#include "chess/shipped_assets.hpp"
#include "chess/texts.hpp"

namespace chess {

const gamekit::GameDescriptor& descriptor() {
    static const gamekit::GameDescriptor game{
        .id = "chess",
        .title = title,
        .home_tile = home_tile,
        .tile_art = tile_art,
        .open_screen = [](std::optional<std::size_t> players) { return open_screen(players); },
        .reset_records = {},
        .accent = {23.0 / 255.0, 42.0 / 255.0, 37.0 / 255.0, 1.0},
        .players = {.max_players = 2, .count = gamekit::CountArgument::CountWhenFiltered},
        .sounds = kRecipeSounds,
    };
    return game;
}

}  // namespace chess
