#include "gamekit/still_tile.hpp"

#include <array>
#include <cmath>
#include <cstddef>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "gamekit/sprites.hpp"
#include "qel_core/environment/ambient.hpp"
#include "qel_core/environment/image.hpp"
#include "qel_core/tasks/local_tasks.hpp"
#include "qel_reactive/reactive.hpp"
#include "qel_spec/assets.hpp"

namespace gamekit {

namespace {

namespace image = qel_core::image;
namespace present = qel_core::present;
namespace canvas = qel_pieces::canvas;

// Where one of the build's pictures stands: still loading, decoded, or not to be had.
struct Ready {
    std::optional<image::Image> picture;
    bool missing = false;
    friend bool operator==(const Ready& a, const Ready& b) = default;
};

present::Future<> load_ready(std::string path, qel_reactive::Signal<Ready> ready) {
    std::optional<qel_spec::AssetBytes> asset = qel_spec::read_asset(path);
    if (!asset) {
        ready.set(Ready{std::nullopt, true});
        co_return;
    }
    image::DecodeBytes decode = image::new_source(
        std::make_shared<const std::vector<std::uint8_t>>(asset->data(), asset->data() + asset->size()));
    std::expected<image::Image, image::ImageError> decoded = co_await decode;
    ready.set(decoded ? Ready{std::move(*decoded), false} : Ready{std::nullopt, true});
}

// The tile's pictures, one per scale the build draws, each loaded when a screen of its scale first
// asks for it; and the drawing's own picture, loaded only if the art is ever drawn live. Loads are
// started under the tile's owner rather than the draw effect's, which each redraw replaces.
struct StillPictures {
    std::string id;
    qel_reactive::OwnerKey owner;
    std::array<std::optional<qel_reactive::Signal<Ready>>, kStillTileScales.size()> ready;
    std::optional<sprites::ImageSignal> own;

    Ready at(std::size_t index) {
        if (!ready[index]) {
            qel_reactive::untrack([&] {
                qel_reactive::with_owner(owner, [&] {
                    ready[index].emplace(Ready{});
                    present::spawn(load_ready(still_tile_asset(id, kStillTileScales[index]), *ready[index]));
                });
            });
        }
        return ready[index]->get();
    }
};

}  // namespace

StillTileShows still_tile_shows(bool picture_decoded, bool picture_missing, double width, double height) {
    if (!(width > 0 && height > 0)) return StillTileShows::Nothing;
    if (picture_decoded) return StillTileShows::Picture;
    return picture_missing ? StillTileShows::Drawing : StillTileShows::Nothing;
}

std::size_t still_tile_scale_index(double display_scale) {
    std::size_t chosen = 0;
    for (std::size_t i = 0; i < kStillTileScales.size(); ++i) {
        if (display_scale >= kStillTileScales[i]) chosen = i;
    }
    return chosen;
}

StillTile still_art(canvas::DrawFunction draw) {
    return {{},
            [draw = std::move(draw)](canvas::Painter& painter, const std::optional<image::Image>& /*picture*/,
                                     double width, double height) { draw(painter, width, height); }};
}

std::string still_tile_asset(std::string_view id, double scale) {
    std::string name = std::string(id) + "/tile_art";
    if (scale != 1) name += "@" + std::to_string(static_cast<int>(scale)) + "x";
    return name + ".png";
}

qel_pieces::BoxedPiece still_tile(std::string_view id, StillTile art) {
    auto pictures = std::make_shared<StillPictures>();
    pictures->id = std::string(id);
    pictures->owner = qel_reactive::current_owner();
    return decorate::Decorated(decorate::canvas_of([pictures, art = std::move(art)](canvas::Painter& painter,
                                                                                    double width, double height) {
               const std::size_t wanted = still_tile_scale_index(qel_core::display_scale());
               const Ready ready = pictures->at(wanted);
               std::optional<image::Image> shown = ready.picture;
               // Until the picture for a new screen's scale has decoded, the one already shown stays.
               for (std::size_t other = 0; !shown && other < pictures->ready.size(); ++other) {
                   if (other != wanted && pictures->ready[other]) shown = pictures->ready[other]->get().picture;
               }
               switch (still_tile_shows(shown.has_value(), ready.missing, width, height)) {
                   case StillTileShows::Nothing:
                       return;
                   case StillTileShows::Picture:
                       canvas::draw_image(painter, *shown, {0, 0, width, height});
                       return;
                   case StillTileShows::Drawing:
                       break;
               }
               std::optional<image::Image> picture;
               if (!art.picture.empty()) {
                   if (!pictures->own) {
                       pictures->own = qel_reactive::untrack([&] {
                           return qel_reactive::with_owner(
                               pictures->owner, [&] { return sprites::load_image(std::string(art.picture)); });
                       });
                   }
                   picture = pictures->own->get();
               }
               art.draw(painter, picture, width, height);
           }))
        .expand(decorate::Axis::Both)
        .boxed();
}

}  // namespace gamekit
