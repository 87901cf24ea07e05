#pragma once
// The canvas: a draw closure appends commands to a painter, and the canvas piece hands the
// finished list to the tree whenever it differs from the one sent last.

#include "qel_core/environment/image.hpp"
#include "qel_core/tree/node_id.hpp"
#include "qel_core/tree/values.hpp"
#include "qel_pieces/draw.hpp"
#include "qel_pieces/piece.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qel_pieces::canvas {

// The list being built; every operation below appends exactly one command.
struct Painter {
    DrawCommands commands;
};

// Themed paints are resolved against the current theme with a tracked read, so a draw closure
// that uses them runs again when the theme changes; literal paints are kept as they are.
Paint resolve_paint(Paint paint);

// A literal colour from 0..255 channels (each divided by 255, not clamped).
constexpr Rgba rgb(int r, int g, int b, double alpha = 1.0) { return Rgba{r / 255.0, g / 255.0, b / 255.0, alpha}; }

// The colour with its alpha replaced by `alpha`.
constexpr Rgba with_alpha(Rgba colour, double alpha) { return Rgba{colour.red, colour.green, colour.blue, alpha}; }

// The colour with its own alpha multiplied by `opacity`: a see-through colour fades further.
constexpr Rgba faded(Rgba colour, double opacity) {
    return Rgba{colour.red, colour.green, colour.blue, colour.alpha * opacity};
}

// A solid stroke of one width, miter limit 10; butt caps and miter joins unless others are named.
inline StrokeStyle stroke_style(double width, LineCap cap = LineCap::Butt, LineJoin join = LineJoin::Miter) {
    StrokeStyle style;
    style.width = width;
    style.cap = cap;
    style.join = join;
    return style;
}

// The same as `paint = resolve_paint(std::move(paint))`, without moving a literal paint.
void resolve_paint_in_place(Paint& paint);

namespace detail {
// A literal colour, what a board's thousands of fills and strokes mostly take, is told in place.
inline void resolve_in_place(Paint& paint) {
    if (const Color* color = std::get_if<Color>(&paint.payload);
        paint.tag == Paint::Tag::Color && color != nullptr && color->is_literal()) {
        return;
    }
    resolve_paint_in_place(paint);
}
}  // namespace detail

// The command is made in the list and its paint resolved there: a board's thousands of fills and
// strokes are built without moving each shape and paint again on its way in.
template <class P>
void fill(Painter& painter, Shape shape, P&& paint) {
    DrawCommand& command =
        painter.commands.emplace_back(std::in_place_type<Fill>, std::move(shape), std::forward<P>(paint));
    detail::resolve_in_place(std::get<Fill>(command.payload).paint);
}

template <class P>
void stroke(Painter& painter, Shape shape, P&& paint, StrokeStyle style) {
    DrawCommand& command = painter.commands.emplace_back(std::in_place_type<Stroke>, std::move(shape), std::move(style),
                                                         std::forward<P>(paint));
    detail::resolve_in_place(std::get<Stroke>(command.payload).paint);
}

template <class P>
void repeat(Painter& painter, Shape shape, std::vector<Point> offsets, std::optional<StrokeStyle> style, P&& paint) {
    painter.commands.emplace_back(
        Repeat{std::move(shape), std::move(offsets), std::move(style), resolve_paint(Paint(std::forward<P>(paint)))});
}

void draw_text(Painter& painter, std::string_view text, const CanvasTextStyle& style, double x, double y);

void draw_image(Painter& painter, const qel_core::image::Image& image, Rect destination);
// The opacity is clamped to 0..1.
void draw_image_alpha(Painter& painter, const qel_core::image::Image& image, Rect destination, double opacity);
void draw_image_part(Painter& painter, const qel_core::image::Image& image, Rect source, Rect destination);
void draw_image_part_alpha(Painter& painter, const qel_core::image::Image& image, Rect source, Rect destination,
                           double opacity);

void clip(Painter& painter, Shape shape);
void save(Painter& painter);
void restore(Painter& painter);
void transform(Painter& painter, double a, double b, double c, double d, double e, double f);
// What lies between the two is a layer (`BeginLayer`): drawn once and shown again while it stays the
// same; only what lies inside `bounds` shows.
void begin_layer(Painter& painter, Rect bounds);
// A layer drawn as at rest and shown in `motion`: see `qel_draw::canvas::LayerMotion`; and one
// that is `lasting` (see `qel_draw::canvas::BeginLayer`).
void begin_layer(Painter& painter, Rect bounds, LayerMotion motion, bool lasting = false);
void end_layer(Painter& painter);
// No colour turns shadows off for what follows. The colour stays unresolved: the backend resolves
// it when it draws.
void shadow(Painter& painter, std::optional<Color> color, double blur, double dx, double dy);
void blend(Painter& painter, BlendMode mode);

// The canvas piece.
using DrawFunction = std::function<void(Painter&, double width, double height)>;

struct Canvas {
    DrawFunction draw;
    qel_core::Accessibility accessibility;
    std::vector<std::move_only_function<void(NodeId)>> on_mount;
};

// Mounts a "qel.canvas" element under `parent` and keeps it painted: the closure runs again when
// a signal it read changes or the element's size changes, and only a changed list is sent.
NodeId mount(Canvas canvas, const NodeId& parent);

// The canvas as a piece: mounts it, then runs its mount callbacks with the new node.
BoxedPiece canvas_piece(Canvas canvas);

// The texts each live canvas drew last, in drawing order, by its node: what an audit compares
// with what the screen's accessibility tells of it (a number drawn and never heard).
std::vector<std::pair<NodeId, std::vector<std::string>>> drawn_texts();

}  // namespace qel_pieces::canvas
