#pragma once
// Rasterising a canvas draw list into an image of the image table, away from any widget. The
// result lives under the image id like a decoded image, so canvases draw it with an image record of
// that id, and the core hears of it through one `DrawListRendered` event at app level.

#include "qel_core/tree/any_value.hpp"
#include "qel_core/layout/layout.hpp"
#include "qel_pieces/draw.hpp"

#include <cstdint>
#include <expected>
#include <string>

namespace qel_toolkit_gtk {

// A rendered image: its size in pixels and the scale it was rendered at.
struct RenderedImage {
    std::uint32_t pixel_width = 0;
    std::uint32_t pixel_height = 0;
    double scale = 1;
    friend bool operator==(const RenderedImage&, const RenderedImage&) = default;
};
// The image, or why there is none (cairo's status text or one of the range texts).
using RenderOutcome = std::expected<RenderedImage, std::string>;

// Lowers `commands` and replays them onto a `width` by `height` image at `scale` (pixels per unit,
// shadows included), stores it under `image_id` (replacing an earlier image of that id) and emits
// the answer for `request_id`. The outcome is returned as well; a failure stores nothing.
RenderOutcome render_draw_list(std::uint64_t request_id, std::uint64_t image_id,
                               const qel_pieces::canvas::DrawCommands& commands, double width, double height,
                               double scale);

// The tree's form of the call: `draw_list` boxes the `DrawCommands`, and `key` is the image id the
// core chose, under which the image is stored and the answer sent. Any other box is answered with
// a failure.
void render_boxed_draw_list(const qel_core::AnyValue& draw_list, qel_core::layout::Size size, double scale,
                            std::uint64_t key);

}  // namespace qel_toolkit_gtk
