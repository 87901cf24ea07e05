#pragma once
// The few cairo calls the painter makes with numbers taken from a draw list, guarded. cairo puts a
// context into an error state for good when a transform is not invertible (after which everything drawn on it is silently dropped), aborts on an arc
// with a NaN angle and all but hangs on an arc of many turns or of a radius far beyond its
// coordinate range; these helpers check first and report, so one bad record costs only itself.

#include <cairo.h>

#include <cstdint>

#include "drawing_context.hpp"
#include "qel_raster/writing_pixels.hpp"

namespace qel_raster::detail {

// Finite entries and a finite, non-zero determinant: what cairo needs of every matrix it keeps.
bool matrix_is_usable(const cairo_matrix_t& matrix);

// Each applies the change and returns true only when both the change and the resulting matrix are
// usable; otherwise the context is left as it was.
bool try_transform(cairo_t* cr, const cairo_matrix_t& matrix);
bool try_translate(cairo_t* cr, double tx, double ty);
bool try_scale(cairo_t* cr, double sx, double sy);

// An arc from `angle1` to `angle2` (radians), clockwise on screen when `angle2` is the larger and
// anticlockwise when it is the smaller, of at most one full turn, with a radius kept within cairo's
// device coordinate range; adds nothing when an angle is not finite.
void add_arc(cairo_t* cr, double xc, double yc, double radius, double angle1, double angle2);
// A rectangle with quarter-circle corners starting at the top right; the radius is limited to half
// the width and half the height (a NaN limit is ignored) and to at least 0. Closed.
void add_rounded_rect(cairo_t* cr, double x, double y, double width, double height, double radius);
// The ellipse inscribed in the box; nothing when the box has no area cairo can scale to.
void add_ellipse(cairo_t* cr, double x, double y, double width, double height);

// Fills the current path with the current source at `alpha` the way cairo_fill does, for a source
// that is not a plain colour (an image, a gradient). cairo fills such a source row by row, and each
// row takes pixman's general path at a fixed cost far above the row's own pixels; this rasterises the
// path's coverage once into a mask of its device box and composites the source through it in one
// call, with cairo's own coverage and the same pixels within a step of rounding. The path is used
// up. False, with the path and context untouched, when the box is too large for a mask (a target
// without bounds) or the path is one rectangle on whole pixels, which cairo fills as a box at once:
// the caller fills as before.
bool fill_through_coverage(cairo_t* cr, double alpha);

void set_source_packed(cairo_t* cr, std::uint32_t color);
void add_stop_packed(cairo_pattern_t* pattern, double offset, std::uint32_t color);

// The plain colour of the shape a record draws on `cr`, while it lives: a shape laid straight into
// the target's pixels reads it here (`given`) as cairo would hand it on, and cairo is given it as
// its source (`to_cairo`) only before it draws the shape itself. A frame of a few hundred sparks
// would otherwise set a source on the context for each, never to be read by cairo.
class GivenColour {
public:
    GivenColour(cairo_t* cr, std::uint32_t color)
        : current_(drawing_context().given_colour), cr_(cr), color_(color), before_(current_) {
        current_ = this;
    }
    ~GivenColour() {
        if (current_ == this) current_ = before_;
    }
    GivenColour(const GivenColour&) = delete;
    GivenColour& operator=(const GivenColour&) = delete;

    // Sets the colour as the context's source, once; from then on the shape's colour is the
    // source's.
    void to_cairo() {
        if (set_) return;
        set_source_packed(cr_, color_);
        set_ = true;
        if (current_ == this) current_ = before_;
    }

    // The colour given for a shape on `cr` and not yet handed to cairo, each channel as
    // set_source_packed hands it to cairo; false when there is none.
    static bool given(cairo_t* cr, double& red, double& green, double& blue, double& alpha);

private:
    // The context's innermost given colour, this one while it is.
    GivenColour*& current_;
    cairo_t* cr_;
    std::uint32_t color_;
    GivenColour* before_;
    bool set_ = false;
};

}  // namespace qel_raster::detail
