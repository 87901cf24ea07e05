#pragma once
// How a list's replay hands kept pictures to a composition (`compose_draw_list`): while a Composer
// lives, its cache's layers laid at the list's top are offered to it before they are laid.

#include <cairo.h>

#include <memory>

#include "qel_toolkit_gtk/composition.hpp"
#include "qel_toolkit_gtk/replay.hpp"

namespace qel_toolkit_gtk::detail {

class Composer {
public:
    // Offered the kept pictures `layers` shows on `target` while it lives.
    Composer(LayerCache& layers, cairo_surface_t* target, Composition& out);
    ~Composer();
    Composer(const Composer&) = delete;
    Composer& operator=(const Composer&) = delete;

    // Takes a layer's `picture` (its pixel (0, 0) on the frame's device pixel `x`, `y`), which the
    // replay would lay over the pixels `at` through the clip of `cr`, as a piece of its own; false,
    // with nothing taken, where it is to be laid (see composition.hpp). A `kept` picture's piece
    // holds `slot`, made here for a picture handed the first time, for what the renderer makes of
    // it; a layer's picture drawn for this frame alone (met for the first time) is handed as pixels
    // drawn anew, so that the frame is the same either way.
    bool take(cairo_t* cr, cairo_surface_t* picture, bool opaque, std::shared_ptr<KeptPictureSlot>& slot, int x, int y,
              const PixelRect& at, bool kept = true);
    // Notes that the replay drew into the frame's image since the last picture taken.
    void drawn() { drawn_ = true; }
    std::size_t taken() const { return taken_; }
    // After the list: the image's own pixels as the last pieces.
    void finish(bool opaque);

private:
    // The image's pixels so far as pieces of their own, and the image cleared; false where the
    // ink found is more than `worth` pixels, when nothing is cut.
    bool cut(double worth);

    LayerCache& layers_;
    cairo_surface_t* target_;
    Composition& out_;
    bool drawn_ = false;
    std::size_t taken_ = 0;
    int tries_ = 0;
};

}  // namespace qel_toolkit_gtk::detail
