#include "twentyfortyeight/descriptor.hpp"

#include <array>
#include <string_view>

#include "twentyfortyeight/screen.hpp"
#include "twentyfortyeight/texts.hpp"

namespace twentyfortyeight {

namespace {

constexpr std::array<std::string_view, 5> kOwnSounds = {kSlideSound.path.view(), kMergeMediumSound.path.view(),
                                                        kMergeLargeSound.path.view(), kUndoSound.path.view(),
                                                        kWonSound.path.view()};

}  // namespace

const gamekit::GameDescriptor& descriptor() {
    static const gamekit::GameDescriptor game{
        .id = "twentyfortyeight",
        .title = title,
        .home_tile = home_tile,
        .open_screen = [](std::optional<std::size_t>) { return open_screen(); },
        .reset_records = reset_records,
        .accent = {250.0 / 255.0, 248.0 / 255.0, 239.0 / 255.0, 1.0},
        .players = {},
        .sounds = kOwnSounds,
    };
    return game;
}

}  // namespace twentyfortyeight
