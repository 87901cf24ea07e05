// The painter operations: each appends one command, with themed colours resolved now.
#include <algorithm>
#include <string>

#include "qel_core/environment/ambient.hpp"
#include "qel_pieces/canvas.hpp"

namespace qel_pieces::canvas {

namespace {

double clamp_opacity(double opacity) {
    if (opacity < 0) return 0;
    if (opacity > 1) return 1;
    return opacity;
}

void push_image(Painter& painter, const qel_core::image::Image& image, std::optional<Rect> source, Rect destination,
                double opacity) {
    painter.commands.emplace_back(DrawImage{source, image.id(), destination, opacity});
}

}  // namespace

Paint resolve_paint(Paint paint) {
    if (!paint.is_theme_dependent()) return paint;
    return paint.resolve(qel_core::theme());
}

void resolve_paint_in_place(Paint& paint) {
    if (paint.is_theme_dependent()) paint = paint.resolve(qel_core::theme());
}

void draw_text(Painter& painter, std::string_view text, const CanvasTextStyle& style, double x, double y) {
    DrawText command;
    command.text = std::string(text);
    command.color =
        style.color.is_literal() ? std::get<Rgba>(style.color.payload) : style.color.resolve_in(qel_core::theme());
    command.family = style.family;
    command.italic = style.italic;
    command.weight = style.weight;
    command.size = style.size;
    command.horizontal_alignment = style.horizontal_alignment;
    command.vertical_alignment = style.vertical_alignment;
    command.x = x;
    command.y = y;
    painter.commands.emplace_back(std::move(command));
}

void draw_image(Painter& painter, const qel_core::image::Image& image, Rect destination) {
    push_image(painter, image, std::nullopt, destination, 1);
}

void draw_image_alpha(Painter& painter, const qel_core::image::Image& image, Rect destination, double opacity) {
    push_image(painter, image, std::nullopt, destination, clamp_opacity(opacity));
}

void draw_image_part(Painter& painter, const qel_core::image::Image& image, Rect source, Rect destination) {
    push_image(painter, image, source, destination, 1);
}

void draw_image_part_alpha(Painter& painter, const qel_core::image::Image& image, Rect source, Rect destination,
                           double opacity) {
    push_image(painter, image, source, destination, clamp_opacity(opacity));
}

void clip(Painter& painter, Shape shape) { painter.commands.emplace_back(Clip{std::move(shape)}); }
void save(Painter& painter) { painter.commands.emplace_back(Save{}); }
void restore(Painter& painter) { painter.commands.emplace_back(Restore{}); }
void begin_layer(Painter& painter, Rect bounds) { painter.commands.emplace_back(BeginLayer{bounds, {}, false}); }
void begin_layer(Painter& painter, Rect bounds, LayerMotion motion, bool lasting) {
    painter.commands.emplace_back(BeginLayer{bounds, motion, lasting});
}
void end_layer(Painter& painter) { painter.commands.emplace_back(EndLayer{}); }

void transform(Painter& painter, double a, double b, double c, double d, double e, double f) {
    painter.commands.emplace_back(Transform{a, b, c, d, e, f});
}

void shadow(Painter& painter, std::optional<Color> color, double blur, double dx, double dy) {
    painter.commands.emplace_back(Shadow{std::move(color), blur, dx, dy});
}

void blend(Painter& painter, BlendMode mode) { painter.commands.emplace_back(Blend{mode}); }

}  // namespace qel_pieces::canvas
