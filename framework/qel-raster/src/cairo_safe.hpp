#pragma once
// The few cairo calls the painter makes with numbers taken from a draw list, guarded. cairo puts a
// context into an error state for good when a transform is not invertible (after which everything drawn on it is silently dropped), aborts on an arc
// with a NaN angle and all but hangs on an arc of many turns or of a radius far beyond its
// coordinate range; these helpers check first and report, so one bad record costs only itself.

#include <cairo.h>

#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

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

// cairo holds a path's points in 24.8 fixed point, and what lies beyond its range wraps round to
// somewhere else (a box a hundred million units wide ends at the wrong side of the window, a huge
// ellipse becomes edges crossing at random, on which pixman has crashed). Well within that range
// its scan converter already goes wrong: a turned band whose corners lie 225,000 pixels out covers
// a quarter more of a window than the same band 110,000 pixels out, which covers what it should.
// The outlines below keep every point they hand cairo within `kReach` device pixels of the
// target's origin, far beyond any image's pixels (at most 32,767 a side): the part of an outline
// within reach is added as it is, cut where it leaves the reach (on an image, a little past its
// pixels), so a fill or a clip covers the same pixels of the target as the whole outline would,
// and a stroke's line along a cut lies too far away to show (a dashed stroke's dashes then count
// from where the cut begins it). An outline wholly within reach reaches cairo exactly as before.
inline constexpr double kReach = 1 << 17;
// A point of a closed outline, in user units.
struct OutlinePoint {
    double x = 0, y = 0;
};
// cairo_rectangle, cut to the reach where it reaches beyond (a side that is NaN adds nothing; one
// that is infinite reaches the reach).
void add_rectangle(cairo_t* cr, double x, double y, double width, double height);
// The closed outline through `points` as a new sub-path, cut to the reach where it reaches beyond
// (a NaN point is passed over there).
void add_closed_outline(cairo_t* cr, std::span<const OutlinePoint> points);
// The line from (x0, y0) to (x1, y1) as a new sub-path, cut to the reach (nothing where none of it
// lies within).
void add_line(cairo_t* cr, double x0, double y0, double x1, double y1);
// Whether every one of the points (x, y in turn) lies within the reach.
bool within_reach(cairo_t* cr, std::span<const double> coordinates);
// cairo_set_line_width with the width kept to a quarter of the reach in device pixels (NaN as 0): a
// wider line would carry cairo's stroke beyond it, and a line as wide covers an image near its path
// whole.
void set_line_width(cairo_t* cr, double width);

// The most corners of a point list or path handed to cairo. cairo's fills, strokes and clips cost
// time that grows with the square of an outline's corners where its edges cross each other (a list
// of 10,000 corners took seconds, one of 100,000 over a minute), and no drawing has outlines of
// thousands of corners: a longer outline draws nothing, as one without a valid corner, and is
// logged the first time. A point list's corners are its points; a path's are its moves, lines and
// curves, each ending at one (a close adds none). A curve is one corner however many lines cairo
// flattens it into: that cost is the curve's size, not the outline's count.
inline constexpr std::size_t kMostCorners = 2048;
// Whether an outline of `corners` corners is refused, logging the first refusal.
bool too_many_corners(std::size_t corners);

// An arc from `angle1` to `angle2` (radians), clockwise on screen when `angle2` is the larger and
// anticlockwise when it is the smaller, of at most one full turn; adds nothing when an angle or the
// radius is NaN. One whose curves reach beyond the reach is laid as lines instead, within a quarter
// of cairo's tolerance of it where it passes over the target, each stretch of it within the reach
// box a line of its own (a stroke's ends there lie beyond what its line reaches of the target); its
// size is bounded as an ellipse's below.
void add_arc(cairo_t* cr, double xc, double yc, double radius, double angle1, double angle2);
// A rectangle with quarter-circle corners starting at the top right; the radius is limited to half
// the width and half the height (a NaN limit is ignored) and to at least 0. Closed.
void add_rounded_rect(cairo_t* cr, double x, double y, double width, double height, double radius);
// The ellipse inscribed in the box; nothing when the box has no area cairo can scale to. One whose
// curves reach beyond the reach is laid as lines cut to it as any outline, so that it covers what
// it would of the target. Its size is compared with the reach, never squared (cairo squares the
// sizes it is given, and a square of 1e155 overflows into an arc of endless lines): a half-axis of
// more than 2^40 pixels is laid as one that long, whose edge over the target lies where the longer
// one's does, and one whose centre lies more than 2^30 pixels out adds nothing.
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

// `hash` with the bits of `value` mixed in, for the tables of kept shapes that file them by their
// numbers.
inline void mix_into(std::uint64_t& hash, double value) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    hash = (hash ^ bits) * 0xFF51AFD7ED558CCDull;
    hash ^= hash >> 32;
}

}  // namespace qel_raster::detail
