#pragma once
// The text and image branches of the record drawer, and the fill of a record's copies at once.

#include <array>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "qel_toolkit_gtk/replay.hpp"

namespace qel_toolkit_gtk::detail {

void draw_text(cairo_t* cr, const DrawRecord& record, std::string_view text, const PendingModifiers& pending);
void draw_image(cairo_t* cr, const DrawRecord& record, const PendingModifiers& pending);

// Fills (or strokes, solid) the copies of a plain rectangle or rounded rectangle moved by `offsets`
// as one path, when no two of them touch a device pixel in common, the transformation turns nothing
// and cairo composites over: each pixel then takes the coverage of one copy alone, the same as when
// each copy is drawn in turn, for one rasterisation and one composite instead of one of each per
// copy (a board's covered cells, their borders). False, with nothing drawn, for any other record,
// paint or operator, a translucent fill (each copy of which is laid on its own), or copies that come
// that close.
bool fill_apart_copies(cairo_t* cr, const DrawRecord& record, std::span<const std::pair<double, double>> offsets,
                       const PendingModifiers& pending);

// Fills the ellipse `box`, or strokes the circle `box` with a line `line_width` wide, in the
// current colour when it is translucent, writing the pixels of an ARGB32 image directly (see
// replay_rounds.cpp). False, with nothing drawn, where cairo is to draw the shape.
bool fill_round_directly(cairo_t* cr, const BoundingBox& box);
bool stroke_ring_directly(cairo_t* cr, const BoundingBox& box, double line_width);
// Fills the rectangle `box` in the colour `argb` (packed, not premultiplied) when it is opaque and
// the box's edges fall on whole pixels of an ARGB32 image under a transformation that neither turns
// nor mirrors it, within a clip of one rectangle on whole pixels: each pixel is the colour, as
// cairo's fill stores it. False, with nothing drawn, where cairo is to fill it.
bool fill_box_directly(cairo_t* cr, const BoundingBox& box, std::uint32_t argb);
// Fills the current path in the current plain colour, writing the pixels of an ARGB32 image
// directly from the outline cairo's fill would flatten, where the path is one outline and either
// - `straight` (a point list, all straight edges), small, simple and not turned: each pixel takes the
//   polygon's exact area within it, opaque or translucent (a jewel's facets, a sparkle's star); or
// - translucent, and every line across meets it twice at most, at any turn: covered row by row as
//   cairo's scan converter covers it (a turned card's shadow, a glow's disc under a mirroring
//   transformation).
// The path is used up. False, with the path as it was, where cairo is to fill.
bool fill_outline_directly(cairo_t* cr, bool straight);
// Fills the four-cornered outline of `corners` (x and y of each in turn, in user space, each
// line across meeting it twice at most) in the current colour when it is translucent, covered as
// cairo's scan converter covers the same path (a line's stroke). False, with nothing drawn, where
// cairo is to draw it.
bool fill_quad_directly(cairo_t* cr, const std::array<double, 8>& corners);

// The box of the corners a point list holds, as `add_point_list` reads them; none without any.
std::optional<BoundingBox> point_list_box(std::string_view text);

// Whether the ellipse fill being drawn is filled again later in the list, on the same box under the
// same transformation and clip (a ball's body, then its shading): an opaque one then goes through a
// coverage the later fill takes up (see `fill_through_coverage`), rather than cairo's own fill.
void set_ellipse_filled_again(bool again);

// While one lives on this thread, the images the replay draws keep their cairo surfaces (and the
// halved copies of them it made) for its other draws. Those a `lasting` replay drew (a canvas's,
// which draws them again next frame) are kept for the replays after it too; the last one to end
// lets go of those no lasting replay drew for a few seconds, and of all the others.
// While one lives on this thread, the texts of `texts` (named by where their strings lie in the
// list being replayed) are drawn through the font's glyphs even when turned: each is one of three
// or more copies of a text the list draws at one turn, size and font (a glow's copies around a
// tilted label), for which the font rasterises the glyphs at that turn once and lays every copy
// from them, where filling the outlines would cover every copy anew.
class RepeatedTurnedTexts {
public:
    explicit RepeatedTurnedTexts(std::vector<const char*> texts);
    ~RepeatedTurnedTexts();
    RepeatedTurnedTexts(const RepeatedTurnedTexts&) = delete;
    RepeatedTurnedTexts& operator=(const RepeatedTurnedTexts&) = delete;

private:
    std::vector<const char*> texts_;
    const std::vector<const char*>* previous_;
};

class ReplayImages {
public:
    explicit ReplayImages(bool lasting);
    ~ReplayImages();
    ReplayImages(const ReplayImages&) = delete;
    ReplayImages& operator=(const ReplayImages&) = delete;
};

}  // namespace qel_toolkit_gtk::detail
