#pragma once
// The canvas display list: colours, paints, shapes, paths, stroke and text styles and the draw
// commands built from them. Everything here is a plain value: a list can be cloned, compared and
// dropped, and nothing in it refers back to the tree.
//
// The colour types (qel_draw/color.hpp) are shared with the resource layer, which aliases them; they
// live in this package so that the canvas can resolve themed paints without depending on that layer.

#include "qel_draw/font_weight.hpp"
#include "qel_draw/color.hpp"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace qel_draw::canvas {

// Paints -----------------------------------------------------------------------------------------

struct GradientStop {
    double offset = 0;
    Color color;
    friend bool operator==(const GradientStop& a, const GradientStop& b);
};

struct LinearGradient {
    std::vector<GradientStop> stops;
    double start_x = 0, start_y = 0, end_x = 0, end_y = 0;
    friend bool operator==(const LinearGradient& a, const LinearGradient& b);
};
struct RadialGradient {
    std::vector<GradientStop> stops;
    double center_x = 0, center_y = 0, radius = 0;
    friend bool operator==(const RadialGradient& a, const RadialGradient& b);
};
struct ConicGradient {
    std::vector<GradientStop> stops;
    double center_x = 0, center_y = 0, angle = 0;
    friend bool operator==(const ConicGradient& a, const ConicGradient& b);
};

struct Paint {
    enum class Tag : std::uint8_t { Color = 0, Linear = 1, Radial = 2, Conic = 3 };

    Tag tag = Tag::Color;
    std::variant<canvas::Color, LinearGradient, RadialGradient, ConicGradient> payload{canvas::Color{}};

    Paint() = default;
    Paint(canvas::Color color) : tag(Tag::Color), payload(std::move(color)) {}  // NOLINT: a colour is a paint
    Paint(Rgba rgba) : Paint(canvas::Color::literal(rgba)) {}                   // NOLINT
    Paint(LinearGradient gradient) : tag(Tag::Linear), payload(std::move(gradient)) {}
    Paint(RadialGradient gradient) : tag(Tag::Radial), payload(std::move(gradient)) {}
    Paint(ConicGradient gradient) : tag(Tag::Conic), payload(std::move(gradient)) {}

    // The stops of a gradient; null for a colour paint.
    const std::vector<GradientStop>* stops() const;

    // True when the paint, or any stop of a gradient, is a light/dark pair or a theme role.
    bool is_theme_dependent() const;
    // The same paint with every colour made literal against `theme`; geometry and offsets are kept.
    Paint resolve(const Theme& theme) const;

    friend bool operator==(const Paint& a, const Paint& b) = default;
};

// Geometry ---------------------------------------------------------------------------------------

struct Point {
    double x = 0, y = 0;
    friend bool operator==(const Point& a, const Point& b) { return same_number(a.x, b.x) && same_number(a.y, b.y); }
};

struct Rect {
    double x = 0, y = 0, width = 0, height = 0;
    // Inline, as a point's: a sprite's every frame compares its place and its source this way.
    friend bool operator==(const Rect& a, const Rect& b) {
        return same_number(a.x, b.x) && same_number(a.y, b.y) && same_number(a.width, b.width) &&
               same_number(a.height, b.height);
    }
};

// How a path's inside is decided; the lowered list carries the even-odd flag as 1 or 0.
enum class FillRule : std::uint8_t { NonZero = 0, EvenOdd = 1 };

struct PathEl {
    enum class Kind : std::uint8_t { MoveTo = 0, LineTo = 1, QuadTo = 2, CubicTo = 3, Close = 4 };

    Kind kind = Kind::Close;
    // MoveTo/LineTo: x y; QuadTo: cx cy x y; CubicTo: c1x c1y c2x c2y x y; Close: none. Unused are 0.
    std::array<double, 6> values{};

    // The number of meaningful entries of `values` for this kind.
    std::size_t value_count() const;
    friend bool operator==(const PathEl& a, const PathEl& b);
};

struct Path {
    std::vector<PathEl> elements;
    FillRule fill_rule = FillRule::NonZero;  // any value but NonZero fills even-odd

    bool even_odd() const { return fill_rule != FillRule::NonZero; }

    // Builders take the path by value and return it, so calls chain.
    Path move_to(double x, double y) &&;
    Path line_to(double x, double y) &&;
    Path quad_to(double cx, double cy, double x, double y) &&;
    Path cubic_to(double c1x, double c1y, double c2x, double c2y, double x, double y) &&;
    Path close() &&;
    // Four cubic quarters starting at angle 0 and running clockwise on screen.
    Path circle(double cx, double cy, double r) &&;

    friend bool operator==(const Path& a, const Path& b) = default;
};

struct Shape {
    enum class Kind : std::uint8_t { Rect = 0, RoundedRect = 1, Ellipse = 2, Arc = 3, Line = 4, Polygon = 5, Path = 6 };

    struct RoundedRect {
        double radius = 0;
        canvas::Rect rect;
        friend bool operator==(const RoundedRect& a, const RoundedRect& b);
    };
    struct Ellipse {
        canvas::Rect rect;
        friend bool operator==(const Ellipse&, const Ellipse&) = default;
    };
    struct Arc {
        double start_angle = 0;  // degrees
        double sweep = 0;        // degrees; the arc ends at start + sweep
        canvas::Rect rect;
        friend bool operator==(const Arc& a, const Arc& b);
    };
    struct Line {
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        friend bool operator==(const Line& a, const Line& b);
    };
    struct Polygon {
        std::vector<Point> points;
        friend bool operator==(const Polygon&, const Polygon&) = default;
    };

    Kind kind = Kind::Rect;
    std::variant<canvas::Rect, RoundedRect, Ellipse, Arc, Line, Polygon, canvas::Path> payload{canvas::Rect{}};

    static Shape rect(double x, double y, double width, double height);
    static Shape rounded_rect(double radius, double x, double y, double width, double height);
    static Shape ellipse(double x, double y, double width, double height);
    static Shape arc(double start_angle, double sweep, double x, double y, double width, double height);
    static Shape line(double x1, double y1, double x2, double y2);
    static Shape polygon(std::vector<Point> points);
    static Shape path(canvas::Path path);

    friend bool operator==(const Shape& a, const Shape& b) = default;
};

// Styles -----------------------------------------------------------------------------------------

// The numbers of the line ends, corners, text anchors and blend modes are those the lowered list
// carries.
enum class LineCap : std::uint8_t { Butt = 0, Round = 1, Square = 2 };
enum class LineJoin : std::uint8_t { Miter = 0, Round = 1, Bevel = 2 };
// Where the text's x is: shifted left by nothing, half or all of the text's width.
enum class HorizontalTextAlignment : std::uint8_t { Start = 0, Center = 1, End = 2 };
// Where the text's y is.
enum class VerticalTextAlignment : std::uint8_t { Top = 0, Middle = 1, Baseline = 2, Bottom = 3 };
// How what follows combines with what the list drew before; values above 7 pass through to the
// backend, which draws them as Normal.
enum class BlendMode : std::uint8_t {
    Normal = 0,
    Multiply = 1,
    Screen = 2,
    Overlay = 3,
    Darken = 4,
    Lighten = 5,
    Add = 6,
    DestinationOut = 7,
};

struct StrokeStyle {
    std::vector<double> dashes;  // empty: solid
    double width = 1;
    double miter_limit = 10;
    double dash_offset = 0;
    LineCap cap = LineCap::Butt;
    LineJoin join = LineJoin::Miter;

    // Solid, miter limit exactly 10, butt cap and miter join: the replay's own default.
    bool is_neutral() const;
    friend bool operator==(const StrokeStyle& a, const StrokeStyle& b);
};

struct CanvasTextStyle {
    std::optional<std::string> family;
    bool italic = false;
    FontWeight weight = FontWeight::Unset;
    Color color;
    double size = 12;
    HorizontalTextAlignment horizontal_alignment = HorizontalTextAlignment::Start;
    VerticalTextAlignment vertical_alignment = VerticalTextAlignment::Top;
    friend bool operator==(const CanvasTextStyle& a, const CanvasTextStyle& b);
};

// Commands ---------------------------------------------------------------------------------------

struct Fill {
    Shape shape;
    Paint paint;
    friend bool operator==(const Fill&, const Fill&) = default;
};
struct Stroke {
    Shape shape;
    StrokeStyle style;
    Paint paint;
    friend bool operator==(const Stroke&, const Stroke&) = default;
};
struct DrawText {
    std::string text;
    std::optional<std::string> family;
    bool italic = false;
    FontWeight weight = FontWeight::Unset;
    double x = 0, y = 0;
    double size = 12;
    Rgba color;  // already resolved
    HorizontalTextAlignment horizontal_alignment = HorizontalTextAlignment::Start;
    VerticalTextAlignment vertical_alignment = VerticalTextAlignment::Top;
    friend bool operator==(const DrawText& a, const DrawText& b);
};
struct Repeat {
    Shape shape;
    std::vector<Point> offsets;
    std::optional<StrokeStyle> stroke;  // stroked with it when present, else filled
    Paint paint;
    friend bool operator==(const Repeat&, const Repeat&) = default;
};
struct DrawImage {
    std::optional<Rect> source;  // in image pixels
    std::uint64_t image_id = 0;
    Rect destination;
    double opacity = 1;
    // Inline: a list of thousands of sprites (a long trail) compares each of them to find a kept
    // layer unchanged.
    friend bool operator==(const DrawImage& a, const DrawImage& b) {
        return a.image_id == b.image_id && a.destination == b.destination && a.source == b.source &&
               same_number(a.opacity, b.opacity);
    }
};
struct Clip {
    Shape shape;
    friend bool operator==(const Clip&, const Clip&) = default;
};
struct Shadow {
    std::optional<Color> color;  // unresolved; absent turns shadows off
    double blur = 0;
    double dx = 0, dy = 0;
    friend bool operator==(const Shadow& a, const Shadow& b);
};
struct Blend {
    BlendMode mode = BlendMode::Normal;
    friend bool operator==(const Blend&, const Blend&) = default;
};
struct Save {
    friend bool operator==(const Save&, const Save&) = default;
};
struct Restore {
    friend bool operator==(const Restore&, const Restore&) = default;
};
struct Transform {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;  // x' = a·x + c·y + e, y' = b·x + d·y + f
    friend bool operator==(const Transform& x, const Transform& y);
};
// The commands up to the next `EndLayer` are a layer: a part of the picture that often stays the
// same from one list to the next (a board's floor, a table's felt). A canvas that keeps what it drew
// paints such a part once into a picture of its own and shows that picture again for as long as the
// part's lowered records, the transformation it is drawn with and the canvas's pixels stay the same.
// A layer shows only what lies inside `bounds` (user units where it begins), starts with the
// default drawing state (no shadow, normal blending) and changes nothing for what follows it.
// Layers do not nest: a `BeginLayer` inside a layer is ignored.
//
// A layer in motion (a piece that falls, slides or swells for a moment) is drawn as at rest and its
// `motion` says how the picture is shown: scaled about the centre of `bounds` by `scale`, then moved
// by (`dx`, `dy`) user units. Its picture is the one the layer has at rest, resampled between pixels,
// so that the piece costs no drawing while it moves; whether kept or not, the layer shows the same.
struct LayerMotion {
    double scale = 1, dx = 0, dy = 0;
    bool still() const { return scale == 1 && dx == 0 && dy == 0; }
    friend bool operator==(const LayerMotion&, const LayerMotion&) = default;
};
// A `lasting` layer is one the drawing knows will stay as it is for frames to come (a part that
// changes in steps held for a while): its picture is painted the first time it is met rather than
// the second, which spares drawing it once in place as well.
struct BeginLayer {
    Rect bounds;
    LayerMotion motion;
    bool lasting = false;
    friend bool operator==(const BeginLayer&, const BeginLayer&) = default;
};
struct EndLayer {
    friend bool operator==(const EndLayer&, const EndLayer&) = default;
};

// A `Repeat` sits behind its own allocation so that the other commands stay small; the pointer is
// never null and copies are deep.
class RepeatBox {
public:
    RepeatBox() : value_(std::make_unique<Repeat>()) {}
    RepeatBox(Repeat value) : value_(std::make_unique<Repeat>(std::move(value))) {}  // NOLINT
    RepeatBox(const RepeatBox& other) : value_(std::make_unique<Repeat>(*other.value_)) {}
    RepeatBox(RepeatBox&&) noexcept = default;
    RepeatBox& operator=(const RepeatBox& other) {
        if (this != &other) value_ = std::make_unique<Repeat>(*other.value_);
        return *this;
    }
    RepeatBox& operator=(RepeatBox&&) noexcept = default;

    const Repeat& operator*() const { return *value_; }
    const Repeat* operator->() const { return value_.get(); }
    Repeat& operator*() { return *value_; }
    Repeat* operator->() { return value_.get(); }

    friend bool operator==(const RepeatBox& a, const RepeatBox& b) { return *a.value_ == *b.value_; }

private:
    std::unique_ptr<Repeat> value_;
};

struct DrawCommand {
    enum class Tag : std::uint8_t {
        Fill = 0,
        Stroke = 1,
        DrawText = 2,
        Repeat = 3,
        DrawImage = 4,
        Clip = 5,
        Shadow = 6,
        Blend = 7,
        Save = 8,
        Restore = 9,
        Transform = 10,
        BeginLayer = 11,
        EndLayer = 12,
    };
    using Payload = std::variant<canvas::Fill, canvas::Stroke, canvas::DrawText, RepeatBox, canvas::DrawImage,
                                 canvas::Clip, canvas::Shadow, canvas::Blend, canvas::Save, canvas::Restore,
                                 canvas::Transform, canvas::BeginLayer, canvas::EndLayer>;

    Tag tag = Tag::Save;
    Payload payload{canvas::Save{}};

    DrawCommand() = default;
    DrawCommand(canvas::Fill v) : tag(Tag::Fill), payload(std::move(v)) {}                 // NOLINT
    DrawCommand(canvas::Stroke v) : tag(Tag::Stroke), payload(std::move(v)) {}             // NOLINT
    DrawCommand(canvas::DrawText v) : tag(Tag::DrawText), payload(std::move(v)) {}         // NOLINT
    DrawCommand(canvas::Repeat v) : tag(Tag::Repeat), payload(RepeatBox(std::move(v))) {}  // NOLINT
    DrawCommand(canvas::DrawImage v) : tag(Tag::DrawImage), payload(std::move(v)) {}       // NOLINT
    DrawCommand(canvas::Clip v) : tag(Tag::Clip), payload(std::move(v)) {}                 // NOLINT
    DrawCommand(canvas::Shadow v) : tag(Tag::Shadow), payload(std::move(v)) {}             // NOLINT
    DrawCommand(canvas::Blend v) : tag(Tag::Blend), payload(std::move(v)) {}               // NOLINT
    DrawCommand(canvas::Save v) : tag(Tag::Save), payload(v) {}                            // NOLINT
    DrawCommand(canvas::Restore v) : tag(Tag::Restore), payload(v) {}                      // NOLINT
    DrawCommand(canvas::Transform v) : tag(Tag::Transform), payload(v) {}                  // NOLINT
    DrawCommand(canvas::BeginLayer v) : tag(Tag::BeginLayer), payload(v) {}                // NOLINT
    DrawCommand(canvas::EndLayer v) : tag(Tag::EndLayer), payload(v) {}                    // NOLINT
    // A fill or a stroke made in its place from its parts, so that a list of thousands is built
    // without moving each shape and paint through a temporary command on its way in.
    template <class S, class P>
    DrawCommand(std::in_place_type_t<canvas::Fill>, S&& shape, P&& paint)
        : tag(Tag::Fill), payload(std::in_place_type<canvas::Fill>, std::forward<S>(shape), std::forward<P>(paint)) {}
    template <class S, class T, class P>
    DrawCommand(std::in_place_type_t<canvas::Stroke>, S&& shape, T&& style, P&& paint)
        : tag(Tag::Stroke),
          payload(std::in_place_type<canvas::Stroke>, std::forward<S>(shape), std::forward<T>(style),
                  std::forward<P>(paint)) {}

    template <class T>
    const T* get_if() const {
        return std::get_if<T>(&payload);
    }
    const Repeat* repeat() const {
        const RepeatBox* box = std::get_if<RepeatBox>(&payload);
        return box != nullptr ? &**box : nullptr;
    }

    friend bool operator==(const DrawCommand& a, const DrawCommand& b) {
        if (a.tag != b.tag) return false;
        // Sprites, the commands long lists hold most of (a trail's thousands), compare without a
        // visit of the variant.
        const auto* image = std::get_if<canvas::DrawImage>(&a.payload);
        const auto* other = std::get_if<canvas::DrawImage>(&b.payload);
        if (image != nullptr && other != nullptr) return *image == *other;
        return a.payload == b.payload;
    }
};

using DrawCommands = std::vector<DrawCommand>;

}  // namespace qel_draw::canvas
