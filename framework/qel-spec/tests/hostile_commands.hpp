#pragma once
// Command lists no game draws but a lowering must take all the same: shapes of any numbers (huge,
// not a number, infinite), outlines of thousands of corners and more, gradients of thousands of
// stops, long texts, repeats at thousands of places, and layers by the hundred side by side and by
// the thousand within one another, their ends missing or extra, each holding any of the rest.
// Seeded, so that a list is made again from its seed: the same on every standard library, as only
// the engine's own numbers are used, never its distributions.

#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "qel_draw/draw.hpp"

namespace qel_spec::testing {

class HostileCommands {
public:
    using DrawCommands = qel_draw::canvas::DrawCommands;

    HostileCommands(std::uint64_t seed, double width, double height) : engine_(seed), width_(width), height_(height) {}

    DrawCommands make() {
        commands_.clear();
        const int items = 1 + below(40);
        for (int i = 0; i < items; ++i) item(0);
        return std::move(commands_);
    }

private:
    using Point = qel_draw::canvas::Point;
    using Shape = qel_draw::canvas::Shape;

    double real(double low, double high) { return low + (high - low) * static_cast<double>(engine_() >> 11) * 0x1p-53; }
    int below(int count) { return static_cast<int>(engine_() % static_cast<std::uint64_t>(count)); }
    bool chance(double p) { return real(0, 1) < p; }

    // A number from anywhere: mostly on the canvas, else one a lowering copies as it stands.
    double wild() {
        static constexpr double kOdd[] = {
            0.0,  -0.0, 5e-324, 1e-310, 1e-30, 0.5,   1,        2049,      32768,
            9e15, 1e16, 1e30,   1e155,  1e300, 1e308, HUGE_VAL, -HUGE_VAL, std::numeric_limits<double>::quiet_NaN()};
        if (below(10) < 4) return real(-0.2 * span(), 1.2 * span());
        const double odd = kOdd[below(static_cast<int>(std::size(kOdd)))];
        return chance(0.3) ? -odd : odd;
    }
    double mostly(double low, double high, double wildness = 0.15) {
        return chance(wildness) ? wild() : real(low, high);
    }
    double span() const { return std::fmax(width_, height_); }
    double x() { return mostly(-0.2 * width_, 1.2 * width_); }
    double y() { return mostly(-0.2 * height_, 1.2 * height_); }
    double size() { return mostly(0, chance(0.2) ? span() : span() / 4); }
    qel_draw::canvas::Rgba rgba() { return {mostly(0, 1, 0.05), real(0, 1), real(0, 1), chance(0.5) ? 1 : real(0, 1)}; }
    qel_draw::canvas::Color colour() {
        using qel_draw::canvas::Color;
        const int form = below(10);
        if (form == 0) return Color::role(static_cast<qel_draw::canvas::ThemeRole>(below(8)), real(0, 1));
        if (form == 1) return Color::light_dark(rgba(), rgba());
        return Color::literal(rgba());
    }

    // A corner count near the 2,048 the replay draws, a few, or many more.
    int corners() {
        switch (below(6)) {
            case 0:
                return 3 + below(20);
            case 1:
                return 2030 + below(40);
            case 2:
                return 2049 + below(3000);
            default:
                return chance(0.05) ? 30000 : 50 + below(400);
        }
    }
    std::vector<Point> points(int count) {
        std::vector<Point> points;
        const double cx = x(), cy = y(), reach = std::fabs(size()) + 1;
        for (int i = 0; i < count; ++i) {
            points.push_back(chance(0.02) ? Point{wild(), wild()}
                                          : Point{cx + real(-reach, reach), cy + real(-reach, reach)});
        }
        return points;
    }
    qel_draw::canvas::Path path(int count) {
        qel_draw::canvas::Path path;
        path.fill_rule = chance(0.5) ? qel_draw::canvas::FillRule::EvenOdd : qel_draw::canvas::FillRule::NonZero;
        const std::vector<Point> at = points(count);
        for (std::size_t i = 0; i < at.size(); ++i) {
            if (i == 0 || chance(0.02)) {
                path = std::move(path).move_to(at[i].x, at[i].y);
            } else if (chance(0.3) && i + 2 < at.size()) {
                path = std::move(path).cubic_to(at[i].x, at[i].y, at[i + 1].x, at[i + 1].y, at[i + 2].x, at[i + 2].y);
                i += 2;
            } else if (chance(0.2) && i + 1 < at.size()) {
                path = std::move(path).quad_to(at[i].x, at[i].y, at[i + 1].x, at[i + 1].y);
                i += 1;
            } else {
                path = std::move(path).line_to(at[i].x, at[i].y);
            }
            if (chance(0.01)) path = std::move(path).close();
        }
        return path;
    }
    Shape shape() {
        switch (below(7)) {
            case 0:
                return Shape::rect(x(), y(), size(), size());
            case 1:
                return Shape::rounded_rect(mostly(0, 40), x(), y(), size(), size());
            case 2:
                return Shape::ellipse(x(), y(), size(), size());
            case 3:
                return Shape::arc(mostly(-720, 720), mostly(-720, 720), x(), y(), size(), size());
            case 4:
                return Shape::line(x(), y(), x(), y());
            case 5:
                return Shape::polygon(points(chance(0.3) ? corners() : 3 + below(12)));
            default:
                return Shape::path(path(chance(0.3) ? corners() : 2 + below(12)));
        }
    }
    std::vector<qel_draw::canvas::GradientStop> stops() {
        std::vector<qel_draw::canvas::GradientStop> stops;
        const int n = chance(0.1) ? below(3000) : below(8);
        for (int i = 0; i < n; ++i) stops.push_back({mostly(-0.2, 1.2), colour()});
        return stops;
    }
    qel_draw::canvas::Paint paint() {
        switch (below(8)) {
            case 0:
                return qel_draw::canvas::LinearGradient{stops(), mostly(-0.5, 1.5), mostly(-0.5, 1.5),
                                                        mostly(-0.5, 1.5), mostly(-0.5, 1.5)};
            case 1:
                return qel_draw::canvas::RadialGradient{stops(), mostly(-0.5, 1.5), mostly(-0.5, 1.5), mostly(0, 1.5)};
            case 2:
                return qel_draw::canvas::ConicGradient{stops(), mostly(-0.5, 1.5), mostly(-0.5, 1.5),
                                                       mostly(-720, 720)};
            default:
                return colour();
        }
    }
    qel_draw::canvas::StrokeStyle style() {
        qel_draw::canvas::StrokeStyle style;
        style.width = chance(0.3) ? 0 : mostly(0, 12, 0.25);
        const int dashes = chance(0.1) ? below(5000) : chance(0.3) ? below(6) : 0;
        for (int i = 0; i < dashes; ++i) style.dashes.push_back(mostly(0, 8, 0.2));
        style.miter_limit = chance(0.8) ? 10 : mostly(0, 20);
        style.dash_offset = mostly(0, 10, 0.1);
        style.cap = static_cast<qel_draw::canvas::LineCap>(below(4));
        style.join = static_cast<qel_draw::canvas::LineJoin>(below(4));
        return style;
    }
    std::string text() {
        static const char* const kTexts[] = {"W",
                                             "Score: 1,024",
                                             "\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7",
                                             "e\xcc\x81\xcc\x81",
                                             "\xf0\x9f\x98\x80",
                                             "a\tb\nc",
                                             "",
                                             "\xff\xfe\xc3\x28",
                                             "\xe6\x97\xa5\xe6\x9c\xac"};
        std::string text = kTexts[below(static_cast<int>(std::size(kTexts)))];
        if (chance(0.05)) {
            std::string longer;
            for (int i = 0; i < 2000; ++i) longer += text + " ";
            text = longer;
        }
        return text;
    }

    void drawing() {
        namespace canvas = qel_draw::canvas;
        switch (below(6)) {
            case 0:
            case 1:
                commands_.push_back(canvas::Fill{shape(), paint()});
                break;
            case 2:
                commands_.push_back(canvas::Stroke{shape(), style(), paint()});
                break;
            case 3: {
                canvas::DrawText text_command;
                text_command.text = text();
                if (chance(0.3)) text_command.family = chance(0.5) ? "Sans" : "No\x1e Such\x1f Family";
                text_command.italic = chance(0.2);
                text_command.weight =
                    chance(0.5) ? canvas::FontWeight::Unset : static_cast<canvas::FontWeight>(below(9));
                text_command.x = x(), text_command.y = y(), text_command.size = mostly(1, 200);
                text_command.color = rgba();
                text_command.horizontal_alignment = static_cast<canvas::HorizontalTextAlignment>(below(5));
                text_command.vertical_alignment = static_cast<canvas::VerticalTextAlignment>(below(6));
                commands_.push_back(std::move(text_command));
                break;
            }
            case 4: {
                canvas::Repeat repeat;
                repeat.shape = shape();
                repeat.offsets = points(chance(0.1) ? below(3000) : below(9));
                if (chance(0.5)) repeat.stroke = style();
                repeat.paint = paint();
                commands_.push_back(std::move(repeat));
                break;
            }
            default:
                state();
                break;
        }
    }
    void state() {
        namespace canvas = qel_draw::canvas;
        switch (below(8)) {
            case 0:
                commands_.push_back(canvas::Save{});
                break;
            case 1:
                commands_.push_back(canvas::Restore{});
                break;
            case 2:
                commands_.push_back(
                    canvas::Transform{mostly(-2, 2), mostly(-1, 1), mostly(-1, 1), mostly(-2, 2), x(), y()});
                break;
            case 3:
                commands_.push_back(canvas::Clip{shape()});
                break;
            case 4:
                commands_.push_back(canvas::Shadow{chance(0.2) ? std::nullopt : std::optional(colour()), mostly(0, 30),
                                                   mostly(-20, 20), mostly(-20, 20)});
                break;
            case 5:
                commands_.push_back(canvas::Blend{static_cast<canvas::BlendMode>(below(10))});
                break;
            default: {
                canvas::DrawImage image;
                if (chance(0.3))
                    image.source = canvas::Rect{mostly(-4, 30), mostly(-4, 30), mostly(0, 40), mostly(0, 40)};
                image.image_id = static_cast<std::uint64_t>(below(5));
                image.destination = canvas::Rect{x(), y(), size(), size()};
                image.opacity = mostly(0, 1, 0.3);
                commands_.push_back(image);
                break;
            }
        }
    }
    void begin_layer(const qel_draw::canvas::Rect& bounds) {
        qel_draw::canvas::LayerMotion motion;
        if (chance(0.3)) motion = {mostly(0.5, 2), mostly(-20, 20), mostly(-20, 20)};
        commands_.push_back(qel_draw::canvas::BeginLayer{bounds, motion, chance(0.3)});
    }
    qel_draw::canvas::Rect bounds() { return {x(), y(), size(), size()}; }

    // Layers within layers, `depth` deep, each holding a few commands (now and then a whole item of
    // its own), their ends now and then left out or doubled.
    void nest(int level) {
        const int depth = chance(0.2) ? 1000 + below(4000) : 1 + below(60);
        const bool sparse = depth > 200;
        for (int i = 0; i < depth; ++i) {
            begin_layer(bounds());
            const int inside = sparse && !chance(0.01) ? 0 : below(8);
            for (int k = 0; k < inside; ++k) drawing();
            if (level == 0 && !sparse && chance(0.02)) item(level + 1);
        }
        const int ends = chance(0.2) ? below(depth + 3) : depth;
        for (int i = 0; i < ends; ++i) {
            commands_.push_back(qel_draw::canvas::EndLayer{});
            if (!sparse && chance(0.2)) drawing();
        }
    }
    // Layers side by side, a few places each met again (the lowering keeps a few forms a place).
    void side_by_side(int level) {
        const int count = chance(0.2) ? 50 + below(150) : 1 + below(20);
        const qel_draw::canvas::Rect places[] = {bounds(), bounds(), bounds()};
        for (int i = 0; i < count; ++i) {
            begin_layer(chance(0.5) ? places[below(3)] : bounds());
            const int inside = 4 + below(8);
            for (int k = 0; k < inside; ++k) drawing();
            if (level == 0 && chance(0.02)) item(level + 1);
            commands_.push_back(qel_draw::canvas::EndLayer{});
        }
    }
    void item(int level) {
        const int form = below(10);
        if (form < 5) {
            drawing();
        } else if (form < 7) {
            nest(level);
        } else {
            side_by_side(level);
        }
    }

    std::mt19937_64 engine_;
    double width_, height_;
    DrawCommands commands_;
};

}  // namespace qel_spec::testing
