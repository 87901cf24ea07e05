#include "fruitmerge/descriptor.hpp"

#include "fruitmerge/documents.hpp"
#include "fruitmerge/draw.hpp"
#include "fruitmerge/screen.hpp"
#include "fruitmerge/shipped_assets.hpp"
#include "fruitmerge/texts.hpp"

namespace fruitmerge {

const gamekit::GameDescriptor& descriptor() {
    static const gamekit::GameDescriptor game{
        .id = "fruitmerge",
        .title = title,
        .home_tile = home_tile,
        .tile_art = tile_art,
        // One player: the home screen's count means nothing here.
        .open_screen = [](std::optional<std::size_t>) { return open_screen(); },
        .reset_records = [] { return reset_records(); },
        .accent = kAccent,
        .players = {},
        .sounds = kRecipeSounds,
        .records_rank = 1,
    };
    return game;
}

}  // namespace fruitmerge
