#pragma once
// The canvas display list: colours, paints, shapes, paths, stroke and text styles and the draw
// commands built from them. Everything here is a plain value: a list can be cloned, compared and
// dropped, and nothing in it refers back to the tree.
//
// The colour types are shared with the resource layer (qel_spec aliases them); they live here so
// that the canvas can resolve themed paints without depending on that layer.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace qel_pieces::canvas {

// Float fields compare by value, except that NaN equals NaN: a list holding a NaN must still equal
// its own copy, or every frame of such a canvas would be repainted.
bool same_number(double a, double b);

// Colours ----------------------------------------------------------------------------------------

struct Rgba {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 0;

    // Hue in degrees (any value; it wraps), saturation and lightness as fractions clamped to 0..1;
    // the alpha passes through unclamped.
    static Rgba hsla(double hue, double saturation, double lightness, double alpha);
    static Rgba hsl(double hue, double saturation, double lightness) { return hsla(hue, saturation, lightness, 1); }

    // The four components, blank-separated, each the shortest decimal that reads back as the same
    // double: "1 0.5 0 1".
    std::string fmt() const;

    // 0xAARRGGBB; each channel is 255 above 1, else the component × 255 truncated, 0 for negative
    // and NaN components (0.5 gives 127).
    std::uint32_t to_argb32() const;

    friend bool operator==(const Rgba& a, const Rgba& b);
};

enum class ThemeRole : std::uint8_t {
    Accent = 0,
    Text = 1,
    SecondaryText = 2,
    Background = 3,
    SecondaryBackground = 4,
    TertiaryText = 5,
    PlaceholderText = 6,
    AccentText = 7,
    Separator = 8,
    Fill = 9,
    GroupedBackground = 10,
    ElevatedBackground = 11,
    Selection = 12,
    Destructive = 13,
    Success = 14,
    Warning = 15,
};
inline constexpr std::size_t kThemeRoleCount = 16;

struct Theme {
    std::array<Rgba, kThemeRoleCount> roles{};
    bool dark = false;

    const Rgba& role(ThemeRole which) const { return roles[static_cast<std::size_t>(which) % kThemeRoleCount]; }
    friend bool operator==(const Theme& a, const Theme& b) = default;
};

struct Color {
    enum class Tag : std::uint8_t { Literal = 0, LightDark = 1, Role = 2 };

    struct LightDark {
        Rgba light;
        Rgba dark;
        friend bool operator==(const LightDark&, const LightDark&) = default;
    };
    struct RoleColor {
        ThemeRole role = ThemeRole::Accent;
        std::optional<double> alpha;  // replaces the palette's alpha when present
        friend bool operator==(const RoleColor& a, const RoleColor& b);
    };

    Tag tag = Tag::Literal;
    std::variant<Rgba, LightDark, RoleColor> payload{Rgba{}};

    static Color literal(Rgba rgba) { return Color{Tag::Literal, rgba}; }
    static Color light_dark(Rgba light, Rgba dark) { return Color{Tag::LightDark, LightDark{light, dark}}; }
    static Color role(ThemeRole role, std::optional<double> alpha = std::nullopt) {
        return Color{Tag::Role, RoleColor{role, alpha}};
    }

    bool is_literal() const { return tag == Tag::Literal; }
    // The concrete colour in `theme`: a pair picks by the dark flag; a role takes the palette entry
    // with its alpha replaced by the colour's own alpha when there is one.
    Rgba resolve_in(const Theme& theme) const;
    // The same against the calling thread's current theme (qel_pieces/theme.hpp).
    Rgba resolve() const;
    // A copy with the alpha replaced by `alpha` clamped to 0..1 (NaN stays NaN). For a light/dark
    // pair both halves change; for a role the override is set.
    Color with_alpha(double alpha) const;

    friend bool operator==(const Color& a, const Color& b) = default;
};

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
    Paint(Rgba rgba) : Paint(canvas::Color::literal(rgba)) {}                    // NOLINT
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
    friend bool operator==(const Point& a, const Point& b);
};

struct Rect {
    double x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const Rect& a, const Rect& b);
};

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
    std::uint8_t fill_rule = 0;  // 0 non-zero winding, anything else even-odd

    bool even_odd() const { return fill_rule != 0; }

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

struct StrokeStyle {
    std::vector<double> dashes;  // empty: solid
    double width = 1;
    double miter_limit = 10;
    double dash_offset = 0;
    std::uint8_t cap = 0;   // 0 butt, 1 round, 2 square
    std::uint8_t join = 0;  // 0 miter, 1 round, 2 bevel

    // Solid, miter limit exactly 10, butt cap and miter join: the replay's own default.
    bool is_neutral() const;
    friend bool operator==(const StrokeStyle& a, const StrokeStyle& b);
};

inline constexpr std::uint8_t kWeightUnset = 255;

struct CanvasTextStyle {
    std::optional<std::string> family;
    bool italic = false;
    std::uint8_t weight = kWeightUnset;  // 0..8 for CSS weights 100..900
    Color color;
    double size = 12;
    std::uint8_t horizontal_alignment = 0;  // 0 start, 1 centre, 2 end
    std::uint8_t vertical_alignment = 0;    // 0 top, 1 middle, 2 baseline, 3 bottom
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
    std::uint8_t weight = kWeightUnset;
    double x = 0, y = 0;
    double size = 12;
    Rgba color;  // already resolved
    std::uint8_t horizontal_alignment = 0;
    std::uint8_t vertical_alignment = 0;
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
    friend bool operator==(const DrawImage& a, const DrawImage& b);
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
    std::uint8_t mode = 0;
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
    };
    using Payload = std::variant<canvas::Fill, canvas::Stroke, canvas::DrawText, RepeatBox, canvas::DrawImage,
                                 canvas::Clip, canvas::Shadow, canvas::Blend, canvas::Save, canvas::Restore,
                                 canvas::Transform>;

    Tag tag = Tag::Save;
    Payload payload{canvas::Save{}};

    DrawCommand() = default;
    DrawCommand(canvas::Fill v) : tag(Tag::Fill), payload(std::move(v)) {}            // NOLINT
    DrawCommand(canvas::Stroke v) : tag(Tag::Stroke), payload(std::move(v)) {}        // NOLINT
    DrawCommand(canvas::DrawText v) : tag(Tag::DrawText), payload(std::move(v)) {}    // NOLINT
    DrawCommand(canvas::Repeat v) : tag(Tag::Repeat), payload(RepeatBox(std::move(v))) {}  // NOLINT
    DrawCommand(canvas::DrawImage v) : tag(Tag::DrawImage), payload(std::move(v)) {}  // NOLINT
    DrawCommand(canvas::Clip v) : tag(Tag::Clip), payload(std::move(v)) {}            // NOLINT
    DrawCommand(canvas::Shadow v) : tag(Tag::Shadow), payload(std::move(v)) {}        // NOLINT
    DrawCommand(canvas::Blend v) : tag(Tag::Blend), payload(std::move(v)) {}          // NOLINT
    DrawCommand(canvas::Save v) : tag(Tag::Save), payload(v) {}                       // NOLINT
    DrawCommand(canvas::Restore v) : tag(Tag::Restore), payload(v) {}                 // NOLINT
    DrawCommand(canvas::Transform v) : tag(Tag::Transform), payload(v) {}             // NOLINT

    template <class T>
    const T* get_if() const {
        return std::get_if<T>(&payload);
    }
    const Repeat* repeat() const {
        const RepeatBox* box = std::get_if<RepeatBox>(&payload);
        return box != nullptr ? &**box : nullptr;
    }

    friend bool operator==(const DrawCommand& a, const DrawCommand& b) = default;
};

using DrawCommands = std::vector<DrawCommand>;

}  // namespace qel_pieces::canvas
