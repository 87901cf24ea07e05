#pragma once
// The few cairo calls the painter makes with numbers taken from a draw list, guarded. cairo puts a
// context into an error state for good when a transform is not invertible (after which everything drawn on it is silently dropped), aborts on an arc
// with a NaN angle and all but hangs on an arc of many turns or of a radius far beyond its
// coordinate range; these helpers check first and report, so one bad record costs only itself.

#include <cairo.h>

#include <cstdint>

namespace qel_toolkit_gtk::detail {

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

}  // namespace qel_toolkit_gtk::detail
