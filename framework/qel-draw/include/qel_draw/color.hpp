#pragma once
// The colour values of the canvas: literal colours, theme roles and palettes, and the colour that
// is a literal, a light/dark pair or a theme role. They are small and read by many layers (the
// core's tree records, styled text), which include this header rather than the whole display list.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace qel_draw::canvas {

// Float fields compare by value, except that NaN equals NaN: a list holding a NaN must still equal
// its own copy, or every frame of such a canvas would be repainted.
// Inline: comparing two lists of points compares every coordinate this way.
inline bool same_number(double a, double b) { return a == b || (a != a && b != b); }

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

    friend bool operator==(const Rgba& a, const Rgba& b) {
        return same_number(a.red, b.red) && same_number(a.green, b.green) && same_number(a.blue, b.blue) &&
               same_number(a.alpha, b.alpha);
    }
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
    // The same against the calling thread's current theme (qel_draw/theme.hpp).
    Rgba resolve() const;
    // A copy with the alpha replaced by `alpha` clamped to 0..1 (NaN stays NaN). For a light/dark
    // pair both halves change; for a role the override is set.
    Color with_alpha(double alpha) const;

    friend bool operator==(const Color& a, const Color& b) = default;
};

}  // namespace qel_draw::canvas
