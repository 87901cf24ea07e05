#include "charades/descriptor.hpp"

#include "charades/draw.hpp"
#include "charades/screen.hpp"
#include "charades/texts.hpp"

namespace charades {

const gamekit::GameDescriptor& descriptor() {
    static const gamekit::GameDescriptor game{
        .id = "charades",
        .title = title,
        .home_tile = home_tile,
        .tile_art = {},
        .open_screen = [](std::optional<std::size_t>) { return open_screen(); },
        .reset_records = reset_records,
        .accent = kPageBackground,
        .players = {.min_players = 2, .max_players = 4, .party = true, .count = gamekit::CountArgument::None},
        .sounds = kGameSounds,
        .records_rank = 4,
    };
    return game;
}

}  // namespace charades
