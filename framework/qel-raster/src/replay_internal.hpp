#pragma once
// The text and image branches of the record drawer, and the fill of a record's copies at once.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "cairo_safe.hpp"
#include "drawing_context.hpp"
#include "record_conditions.hpp"
#include "qel_raster/replay.hpp"

namespace qel_raster::detail {

// The hash the replay files an outline's text under, from its length, ends and middle, a few
// operations however long it is: hashing every byte of each point list was a tenth of what finding
// a board's kept facets cost. Texts that share those are told apart where they are matched, whole:
// the tables this files into hold a slot or two a hash and nothing chained, so a run of like texts
// costs them misses alone. The lowering writes a list's numbers whole, so lists differ at the ends.
inline std::uint64_t text_hash(std::string_view text) {
    std::uint64_t head = 0, middle = 0, tail = 0;
    if (text.size() >= sizeof head) {
        std::memcpy(&head, text.data(), sizeof head);
        std::memcpy(&middle, text.data() + (text.size() - sizeof head) / 2, sizeof head);
        std::memcpy(&tail, text.data() + text.size() - sizeof head, sizeof head);
    } else if (!text.empty()) {
        std::memcpy(&head, text.data(), text.size());
        middle = tail = head;
    }
    std::uint64_t hash = (text.size() * 0x9E3779B97F4A7C15ull) ^ (head * 0xC2B2AE3D27D4EB4Full);
    hash = (hash ^ (middle * 0x165667B19E3779F9ull)) * 0xFF51AFD7ED558CCDull;
    hash = (hash ^ tail) * 0xC4CEB9FE1A85EC53ull;
    return hash ^ (hash >> 29);
}

// The record as `is` finds it.
void draw_text(const RecordConditions& is, const DrawRecord& record, std::string_view text,
               const PendingModifiers& pending);
void draw_image(const RecordConditions& is, const DrawRecord& record, const PendingModifiers& pending);

// Fills (or strokes, solid) the copies of a plain rectangle or rounded rectangle moved by `offsets`
// as one path, when no two of them touch a device pixel in common, the transformation turns nothing
// and cairo composites over: each pixel then takes the coverage of one copy alone, the same as when
// each copy is drawn in turn, for one rasterisation and one composite instead of one of each per
// copy (a board's covered cells, their borders). False, with nothing drawn, for any other record,
// paint or operator, a translucent fill (each copy of which is laid on its own), or copies that come
// that close.
bool fill_apart_copies(cairo_t* cr, const DrawRecord& record, std::span<const std::pair<double, double>> offsets,
                       const PendingModifiers& pending);

// The writers below are handed the conditions of the record they may draw (record_conditions.hpp),
// read once for it, rather than each reading the context's matrix, target and clip again.

// Fills the ellipse `box`, or strokes the circle `box` with a line `line_width` wide, in the
// current colour when it is translucent, writing the pixels of an ARGB32 image directly (see
// replay_rounds.cpp). False, with nothing drawn, where cairo is to draw the shape.
bool fill_round_directly(const RecordConditions& is, const BoundingBox& box);
bool stroke_ring_directly(const RecordConditions& is, const BoundingBox& box, double line_width);
// Strokes the rounded rectangle `box` of corner radius `radius` with a solid line `line_width`
// wide in the current colour when it is translucent, unturned and undashed, writing the pixels of an
// ARGB32 image directly: the pixels clear of the corners as cairo's scan converter covers them, the
// corners by the exact area of the ring between their arcs. False, with nothing drawn, where cairo
// is to stroke it (a corner tighter than half the line among them).
// Shapes larger than this many device pixels a side the writers leave to cairo (which covers a
// translucent stroke over its box: the work meter charges it so).
inline constexpr double kWritersMostSide = 2048;
bool stroke_rounded_rect_directly(const RecordConditions& is, const BoundingBox& box, double radius, double line_width);
// Fills the rectangle `box` in the record's plain colour when it is opaque and
// the box's edges fall on whole pixels of an ARGB32 image under a transformation that neither turns
// nor mirrors it, within a clip of one rectangle on whole pixels: each pixel is the colour, as
// cairo's fill stores it. False, with nothing drawn, where cairo is to fill it.
bool fill_box_directly(const RecordConditions& is, const BoundingBox& box);
// Fills the current path in the current plain colour, writing the pixels of an ARGB32 image
// directly from the outline cairo's fill would flatten, where the path is one outline and either
// - `straight` (a point list, all straight edges), small, simple and not turned: each pixel takes the
//   polygon's exact area within it, opaque or translucent (a jewel's facets, a sparkle's star); or
// - translucent, and every line across meets it twice at most, at any turn: covered row by row as
//   cairo's scan converter covers it (a turned card's shadow, a glow's disc under a mirroring
//   transformation).
// The path is used up. False, with the path as it was, where cairo is to fill.
bool fill_outline_directly(const RecordConditions& is, bool straight);
// Lays the ARGB32 image `picture` over the target with its first pixel on the target's memory
// pixel (x, y), within the clip, writing the pixels of an ARGB32 image directly with pixman's own
// arithmetic for an image over another. False, with nothing drawn, where cairo is to composite it:
// another target or operator, or a clip that is not one rectangle on whole pixels.
bool lay_picture_directly(cairo_t* cr, cairo_surface_t* picture, int x, int y);

// While one lives, what this thread draws goes into a layer's kept picture. A shape met there is
// likely met again soon (the same layer painted at another cell, or anew when one of its colours
// steps), where one drawn straight on the window (a spark in flight) is met once: the coverage a
// picture's polygon takes is kept from its first meeting rather than its second.
class PaintingKeptPicture {
public:
    PaintingKeptPicture();
    // Whether one lives on this thread.
    static bool now();

private:
    FlagScope painting_;
};

// Lays `count` premultiplied pixels of `in` over those of `out` with pixman's arithmetic for an
// image over another (replay_pictures.cpp).
void lay_row_over(std::uint32_t* out, const std::uint32_t* in, int count);
// As `lay_picture_directly`, for a picture of `width` by `height` pixels that is never kept: `lay`
// is handed its rows within the clip, `top` to `bottom`, each to lay from its column `from` to `to`,
// `out` being the target's row `top` at the picture's column 0 and its rows `stride` bytes apart,
// so that a picture shown once (a glow fading, made anew in every frame) is laid as it is made
// rather than made whole and then read back.
using LaidRows = void (*)(void* context, int top, int bottom, int from, int to, std::uint32_t* out,
                          std::ptrdiff_t stride);
bool lay_rows_directly(cairo_t* cr, int x, int y, int width, int height, LaidRows lay, void* context);

// Where one row of a picture holds ink: every pixel before `ink_begin` and from `ink_end` on is
// clear (all four bytes naught). A picture's rows are noted once it is no longer drawn on (a kept
// layer's picture, a glow's raster): laid over the target, its clear pixels leave it as it is, and
// a picture sampled in motion takes nothing from them.
struct PictureRow {
    int ink_begin = 0, ink_end = 0;
};
// Notes the rows of the ARGB32 image `picture` at once, kept with the surface for as long as it
// lives; nothing where it is no such image or cairo could not keep them. Its pixels must not
// change afterwards.
void note_picture_rows(cairo_surface_t* picture);
// Marks `picture` as one whose pixels no longer change: its rows are noted when it is laid a
// second time (by `PictureLaying::begin` or `lay_picture_directly`), and laid by them from then on.
void keep_picture_rows(cairo_surface_t* picture);
// The rows noted of `picture`, one for each of its rows; null where none were.
const PictureRow* noted_picture_rows(cairo_surface_t* picture);
// As `noted_picture_rows`, counting a laying of a picture marked by `keep_picture_rows` and noting
// its rows at the second.
const PictureRow* picture_rows_for_laying(cairo_surface_t* picture);
// The rows of a picture found as `note_picture_rows` finds them, without keeping them.
std::vector<PictureRow> find_picture_rows(cairo_surface_t* picture);
// Lays the picture's pixels `in` (of one row, whose spans are `row`) over `out` from the picture's
// column `from` to `to`; `in` and `out` point at column `from`.
void lay_picture_row(std::uint32_t* out, const std::uint32_t* in, int from, int to, const PictureRow& row);

// A kept picture laid at rest on the target's own pixels, written straight into them (see
// replay_pictures.cpp): each pixel the same as cairo's fill of a rectangle with the picture as its
// source at a whole-pixel offset, unfiltered, under OVER (or, copied, under SOURCE).
class PictureLaying {
public:
    // Reads the context's target and clip once for the rectangles laid after it. False where cairo
    // is to lay the picture: a target or picture that is not an ARGB32 image, a target at a part
    // of a pixel, a clip that is not one rectangle on whole pixels.
    bool begin(cairo_t* cr, cairo_surface_t* picture);
    // Lays the picture's pixels whose corner lies on the target's device pixel (x, y), within the
    // device pixels [left, right) × [top, bottom) and the clip: over the target, or `copy`-ed.
    void lay(int x, int y, int left, int top, int right, int bottom, bool copy);
    // Lays the whole picture moved by a part of a pixel, unscaled, over the target within the
    // clip, as cairo's fill of the picture's own rectangle with it as a bilinear source lays it.
    // (`sample_x`, `sample_y`) is the translation from a device point to the picture's pixels, as
    // cairo's pattern holds it before the target's offset. False, with nothing laid, where cairo
    // is to lay it: a picture whose outermost pixels are not all clear (cairo lays those through
    // its rectangle's soft edges), or a picture or target under a device scale.
    bool lay_moved(double sample_x, double sample_y);
    // A layer's picture in motion as the canvas shows it through cairo: the picture set as the
    // source at (`source_x`, `source_y`) and its own rectangle at (`left`, `top`) filled, under
    // the device's units scaled by `scale` about (`cx`, `cy`) and moved by (`dx`, `dy`).
    struct Motion {
        double cx = 0, cy = 0, dx = 0, dy = 0, scale = 1;
        double source_x = 0, source_y = 0, left = 0, top = 0;
    };
    // Lays the whole picture so, over the target within the clip, as cairo's bilinear fill of it
    // lays it; scaled or only moved. False, with nothing laid, where cairo is to lay it: as
    // `lay_moved`, and a picture scaled by less than half or more than twice, or whose two
    // outermost rings of pixels are not clear.
    bool lay_in_motion(const Motion& motion);

private:
    cairo_surface_t* target_ = nullptr;
    cairo_surface_t* picture_ = nullptr;
    // From `begin` on; each rectangle laid is marked as it is laid, as cairo may draw between them.
    std::optional<WritingPixels> writing_;
    unsigned char* pixels_ = nullptr;
    const unsigned char* source_ = nullptr;
    // The picture's rows, where they were noted.
    const PictureRow* rows_ = nullptr;
    std::ptrdiff_t stride_ = 0, source_stride_ = 0;
    int source_width_ = 0, source_height_ = 0;
    int offset_x_ = 0, offset_y_ = 0;
    bool unscaled_ = false;
    // The clip and the target's memory, in memory pixels.
    int x0_ = 0, y0_ = 0, x1_ = 0, y1_ = 0;
};

// The most stops a gradient paints with. pixman looks a pixel's colour up among a gradient's stops
// one after another, so a fill's cost grows with them (a window's fill through 10,000 stops took
// 7 s, through 256 twice what it takes through two), and no drawing has hundreds: a gradient of
// more paints nothing, as one without a stop, and is logged the first time.
inline constexpr std::size_t kMostStops = 256;
// The gradient a gradient record sets for the shape after it (its stops in `stops`), with every
// number bounded as it is read, so that no writer and no pattern made of it meets one that cairo or
// its own arithmetic cannot hold: a stop's offset within the gradient (NaN reads as the offset
// before it, the first's as 0); a position or radius, a fraction of the shape's box, within
// 2^32 boxes of it either way, which moves no colour the shape shows by a step; a conic start
// angle within a turn, as the same angle. A gradient with a NaN position or radius, a start angle
// that is not finite or more stops than `kMostStops` paints nothing, as one without a stop.
PendingGradient read_gradient(const DrawRecord& record, std::string_view stops);

// The pairs of a point list that read, in order, as `add_point_list` takes them; none for a list of
// more than `kMostCorners` points, which draws nothing (logged the first time).
using ListPoint = OutlinePoint;
void read_point_list(std::string_view text, std::vector<ListPoint>& points);
// The pixels a fill of closed outlines may touch, row by row, within the box of a target's grid of
// pixels from (`left`, `top`) to (`right`, `bottom`): in each row, from the leftmost of its edges
// that pass within two pixels of the row to the rightmost, two pixels wider each way (its soft
// edges, however its writer covers them). A conic gradient is worked out at these pixels alone,
// and charged them: a sliver crossing the target costs its own pixels, not its box's.
class TouchedRows {
public:
    TouchedRows(int left, int top, int right, int bottom);
    // An edge of an outline from `a` to `b`, in the grid's pixels.
    void edge(const ListPoint& a, const ListPoint& b);
    // Each row's first column and the one past its last (none: first not before last).
    std::span<const std::pair<int, int>> rows() const { return rows_; }
    int top() const { return top_; }
    double pixels() const;
    // The rows it touches a pixel of.
    double rows_touched() const;

private:
    int left_, top_, right_, bottom_;
    std::vector<std::pair<int, int>> rows_;
};
// The box of a point list's corners as `read_point_list` reads them, a unit wider each way, none
// without a corner. The pairs the lowering writes (two plain decimals) are taken by their whole
// parts alone, which is all the box needs, each a unit either way of the number; any other pair as
// `parse_number` reads it. The points read are kept for the next `read_point_list` of the same
// text on this thread, the writer laying the list charged.
std::optional<BoundingBox> point_list_reach(std::string_view text);
// The points `point_list_reach` read last of `text`, or none where it read another text since.
std::span<const ListPoint> reached_points(std::string_view text);
// The box from (x0, y0) to (x1, y1), its sides widened where its corner plus its size would fall
// short of the far side (a corner at -1e200 and the far side at 2,000 give a width of 1e200, and
// the corner plus it 0): a box charged is never narrower than the outline it stands for.
BoundingBox spanning_box(double x0, double y0, double x1, double y1);
// The corners of path text as `add_path_text` adds it to `cr`'s path, a curve's control points among
// them, into `points`, and where each of its outlines ends among them into `ends`. False, with
// none, where it adds nothing (more than `kMostCorners` corners, or one beyond cairo's reach).
bool read_path_corners(cairo_t* cr, std::string_view text, std::vector<ListPoint>& points,
                       std::vector<std::size_t>& ends);
// Whether a point list long enough to hold more than `kMostCorners` points draws nothing (too many
// of them, or none that reads), before a writer reads it point by point.
bool too_many_points(std::string_view text);
// Lets go of the long lists' points `read_point_list` keeps on this thread, and of the paths' commands
// kept as they were read.
void forget_read_point_lists();

// Fills the closed outline of a point list in the current plain colour, as `fill_outline_directly`
// fills it once added to the path, from the corners cairo's path would hold of it, without making
// that path. False, with nothing drawn and the path as it was, where cairo is to fill it.
bool fill_point_list_directly(const RecordConditions& is, std::string_view text);
// Fills the current path, an outline of straight edges that goes once round its middle (or a small
// simple one), with the current source through a mask of each pixel's exact area of it, on an
// ARGB32 image's own pixels within a clip of one rectangle on whole pixels, under a transformation
// that neither turns nor mirrors it. The path is used up. False, with the path as it was, where
// cairo is to fill it.
bool fill_straight_through_area(const RecordConditions& is);
// Strokes the closed outline of a point list `line_width` wide with mitred corners in the current
// plain colour, where the outline (as `fill_point_list_directly` reads it) is convex, or simple and
// so are its pushed copies (a jewel's star, a pebble's wavy rim), the transformation scales alike
// both ways (turned or not, never skewed or mirrored), no dash is set, every corner takes its
// miter within the limit and the line leaves the outline a hole: the stroke then covers the mitred
// outline pushed out half the line, less the outline pushed in as far, and each pixel takes that
// ring's exact area within it (a jewel's rims). False, with nothing drawn and the path as it was,
// where cairo is to stroke it.
bool stroke_point_list_directly(const RecordConditions& is, std::string_view text, double line_width);
// Fills the four-cornered outline of `corners` (x and y of each in turn, in user space, each
// line across meeting it twice at most) in the current colour when it is translucent, covered as
// cairo's scan converter covers the same path (a line's stroke). False, with nothing drawn, where
// cairo is to draw it.
bool fill_quad_directly(const RecordConditions& is, const std::array<double, 8>& corners);

// The box of the corners a point list holds, as `add_point_list` reads them; none without any.
std::optional<BoundingBox> point_list_box(std::string_view text);

// The ramp of `steps` + 1 premultiplied pixels a glow painted from its ramp reads, entry i the
// gradient at t = i / steps, and the pixel of the gradient at `t` each entry is to equal; the stops
// sorted by offset, at least two (replay_shapes.cpp).
std::vector<std::uint32_t> gradient_ramp(const std::vector<ColorStop>& stops, int steps);
std::uint32_t gradient_pixel(const std::vector<ColorStop>& stops, double t);
// The steepest change of colour along the gradient of `stops` (sorted by offset), in steps of
// 8-bit colour over the whole of it: a ramp of at least as many steps lies within half a step of
// colour of the gradient everywhere; infinite at a sudden change (replay_shapes.cpp).
double gradient_steepness(const std::vector<ColorStop>& stops);
// Where a list of stops lies in a table of known ramps: their offsets' bits and colours mixed
// (replay_shapes.cpp).
std::uint64_t stops_hash(const std::vector<ColorStop>& stops);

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

// Each file's part of `drawn_shape_memories` and `forget_drawn_shapes`: the polygons, point lists
// and rounds; the discs and glows; the last fill's coverage; the placements kept with the images
// this thread keeps, and the room their coverage is worked out in.
void count_outline_memories(DrawnShapeMemories& into);
void forget_outline_memories();
void count_disc_and_glow_memories(DrawnShapeMemories& into);
void forget_disc_and_glow_memories();
ShapeMemory fill_memory();
void forget_fill_memory();
void count_image_memories(DrawnShapeMemories& into);
void forget_image_memories();

}  // namespace qel_raster::detail
