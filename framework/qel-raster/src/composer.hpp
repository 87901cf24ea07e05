#pragma once
// How a list's replay tells a composition (`compose_draw_list`) of the kept pictures it lays: while
// a Composer lives, its cache's layers laid at the list's top are offered to it as they are laid.

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "qel_raster/composition.hpp"
#include "qel_raster/replay.hpp"

namespace qel_raster::detail {

class Composer {
public:
    // Offered the kept pictures `layers` lays on `target` while it lives.
    Composer(LayerCache& layers, cairo_surface_t* target, Composition& out);
    ~Composer();
    Composer(const Composer&) = delete;
    Composer& operator=(const Composer&) = delete;

    // Notes a kept layer's `picture` (its pixel (0, 0) on the frame's device pixel `x`, `y`), which
    // the replay lays now over the pixels `at` through the clip of `cr`: after the list, it may stand
    // for the parts of the frame that hold its pixels. Its piece holds `slot`, made here for a
    // picture offered the first time, for what the renderer makes of it. The replay lays it all the
    // same.
    void offer(cairo_t* cr, cairo_surface_t* picture, bool opaque, std::shared_ptr<KeptPictureSlot>& slot, int x, int y,
               const PixelRect& at);
    // After the list: the pictures where they stand for the frame, then the frame's own pixels on
    // `ground`, compared with the frame `memory` holds (if any), which is then made to hold this one.
    void finish(std::optional<std::uint32_t> ground, FrameMemory* memory);

private:
    struct Offered {
        qel::CairoSurface picture;
        PixelRect whole, shown;
        std::shared_ptr<KeptPictureSlot> slot;
        bool opaque = false;
    };
    // The squares of the picture's grid, cut to `offered.shown`, whose frame pixels are the
    // picture's own.
    std::vector<PixelRect> stand_for(const Offered& offered, std::uint8_t* data, std::size_t stride);

    LayerCache& layers_;
    cairo_surface_t* target_;
    Composition& out_;
    std::vector<Offered> offered_;
};

}  // namespace qel_raster::detail
