#include "twentyfortyeight/descriptor.hpp"

#include "twentyfortyeight/screen.hpp"
#include "twentyfortyeight/shipped_assets.hpp"
#include "twentyfortyeight/texts.hpp"

namespace twentyfortyeight {

const gamekit::GameDescriptor& descriptor() {
    static const gamekit::GameDescriptor game{
        .id = "twentyfortyeight",
        .title = title,
        .home_tile = home_tile,
        .tile_art = tile_art,
        .open_screen = [](std::optional<std::size_t>) { return open_screen(); },
        .reset_records = reset_records,
        .accent = {250.0 / 255.0, 248.0 / 255.0, 239.0 / 255.0, 1.0},
        .players = {},
        .sounds = kRecipeSounds,
        .records_rank = 10,
    };
    return game;
}

}  // namespace twentyfortyeight
