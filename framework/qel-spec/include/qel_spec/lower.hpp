#pragma once
// Lowering a canvas's draw commands to the flat records the backend's painter replays: records of
// nine doubles (an op code and eight argument words) plus, in record order, one string for each op
// that carries one. Colours are resolved against the current theme and packed as 0xAARRGGBB.
// Lowering is a pure function of the commands and the theme and never fails: any numbers,
// NaN and infinities included, are copied as they are.

#include "qel_draw/draw.hpp"
#include "qel_spec/color.hpp"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace qel_spec {

// The lowered list the backend's painter replays.
struct DrawList {
    static constexpr std::size_t kRecordWords = 9;
    std::vector<double> ops;
    std::vector<std::string> strings;
    // One number for each layer's opening record, in the order they lie: a layer of the same
    // nonzero number as one of an earlier list (lowered on any thread) has the very records and
    // strings that one had, so that the painter need not compare them again; 0 tells nothing. The
    // list is the same list whatever the numbers, which only save work: they are left out of `==`.
    std::vector<std::uint64_t> layer_forms;

    std::size_t record_count() const { return ops.size() / kRecordWords; }
    friend bool operator==(const DrawList& a, const DrawList& b) { return a.ops == b.ops && a.strings == b.strings; }
};

// Op codes of the records.
enum class DrawOp : std::uint8_t {
    FillRect = 0,
    StrokeRect = 1,
    FillRoundedRect = 2,
    FillEllipse = 3,
    StrokeEllipse = 4,
    Arc = 5,
    Line = 6,
    Text = 7,
    Save = 8,
    Restore = 9,
    Transform = 10,
    FillPolygon = 11,
    StrokePolygon = 12,
    StrokeRoundedRect = 13,
    Gradient = 14,
    FillPath = 15,
    StrokePath = 16,
    Clip = 17,
    StrokeStyle = 18,
    Font = 19,
    Positions = 20,
    PositionBatch = 21,
    Image = 22,
    ImageSource = 23,
    Shadow = 24,
    Blend = 25,
    // A layer's bounds (x, y, width, height), its motion (scale less one, dx, dy), 1 when it is
    // lasting, and its end: see `qel_draw::canvas::BeginLayer`.
    Layer = 26,
    LayerEnd = 27,
};

// The kinds a record's words name by number, each number as the lowering writes it and the painter
// reads it; lists already stored hold these numbers. A line's cap and join, a text's alignment and a
// blend mode carry the numbers of `qel_draw::canvas`'s own enums (`LineCap`, `LineJoin`,
// `HorizontalTextAlignment`, `VerticalTextAlignment`, `BlendMode`).

// The outline a clip record cuts by, in its word 6. A clip to an arc or a line cuts by its box.
enum class ClipKind : std::uint8_t {
    Box = 0,
    // Its box with corners of the radius in word 5.
    RoundedBox = 1,
    // The ellipse within its box.
    Ellipse = 2,
    // The path in the record's string, filled even-odd where word 5 says so.
    Path = 3,
    // The points in the record's string.
    PointList = 4,
};

// The gradient a gradient record sets, in its word 6.
enum class GradientKind : std::uint8_t { Linear = 0, Radial = 1, Conic = 2 };

DrawList lower_canvas(const qel_draw::canvas::DrawCommands& commands);
DrawList lower_draw_commands(const qel_draw::canvas::DrawCommands& commands);
// The same lowering written into `into` in place of what it held: a list lowered again every frame
// keeps the room its records and strings had, so that a steady frame allocates next to nothing.
void lower_canvas(const qel_draw::canvas::DrawCommands& commands, DrawList& into);
void lower_draw_commands(const qel_draw::canvas::DrawCommands& commands, DrawList& into);

// The lowering keeps, on each thread, what it lowered each layer's commands to, and takes it again
// for a later list that brings the same commands (see `DrawList::layer_forms`). This lets all of it
// go, as a list of another size or theme finds none of it: the next list lowered on this thread
// lowers every layer anew and numbers it anew, and writes every outline's text anew (the texts of
// outlines written are kept as well, and taken again for the same points). How many layers this
// thread keeps.
void forget_lowered_layers();
std::size_t lowered_layers_kept();
// The bytes this thread's kept layers hold (their commands, records and strings), which stay
// within `kMostLoweredBytesKept`: 128 MiB, some fourteen times the most the games' frames keep (9 MB,
// a board of jewels over a hundred frames), so that no game's layer goes unkept for it, while a list
// of layers each within the last, each holding its inner ones' records and texts over again, keeps
// no more than that beside its own size. A layer past it is lowered as ever and left unkept.
std::size_t lowered_bytes_kept();
inline constexpr std::size_t kMostLoweredBytesKept = std::size_t{128} << 20;

// The (horizontal, vertical) alignment of a text record's word 6.
std::pair<std::uint8_t, std::uint8_t> decode_text_alignment(double word);

// Kept for callers not yet moved to `Rgba::to_argb32`.
inline std::uint32_t pack_color(const Rgba& rgba) { return rgba.to_argb32(); }

// A number of path data and point lists: at most six fraction digits, trailing zeros dropped, no
// exponent; values too large for that are written in the shortest round-trip form.
void write_decimal(std::string& out, double value);
std::string write_decimal(double value);

// "offset,aarrggbb" per stop, each colour resolved against the current theme.
std::vector<std::string> gradient_stop_texts(const std::vector<GradientStop>& stops);
// Each value in the shortest round-trip decimal form.
std::vector<std::string> number_texts(const std::vector<double>& values);

// A 53-bit identity of a polygon's or path's geometry, never 0, equal for equal geometry.
double polygon_geometry_id(const std::vector<qel_draw::canvas::Point>& points);
double path_geometry_id(const qel_draw::canvas::Path& path);

}  // namespace qel_spec
