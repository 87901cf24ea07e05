#pragma once
// View styling with CSS: a view's surface (fill, corner radii, border, shadow) as one rule in the
// view's own provider, tinted buttons as one shared class per colour, the theme's colour roles as
// libadwaita's named colours, and the re-style pass after the system appearance changed.
//
// Every provider goes to the default display at GTK_STYLE_PROVIDER_PRIORITY_APPLICATION. The text
// builders are pure (no display needed); the apply operations need GTK initialised.

#include "qel_draw/container_props.hpp"
#include "qel_draw/draw.hpp"
#include "qel_pieces/leaves.hpp"
#include "qel_spec/color.hpp"

#include <gtk/gtk.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qel_toolkit_gtk {

using qel_spec::Color;
using qel_spec::Paint;
using qel_spec::Rgba;

struct DecorationBorder {
    Color color;
    double width = 0;
    friend bool operator==(const DecorationBorder&, const DecorationBorder&) = default;
};

struct DecorationShadow {
    Color color;
    double dx = 0;
    double dy = 0;
    double blur = 0;
    friend bool operator==(const DecorationShadow&, const DecorationShadow&) = default;
};

// The look of one surface. Radii in the order top-left, top-right, bottom-right, bottom-left.
struct ViewDecoration {
    std::optional<Paint> fill;
    std::optional<DecorationBorder> border;
    std::array<double, 4> radii{};
    std::optional<DecorationShadow> shadow;
    bool clip = false;
    friend bool operator==(const ViewDecoration&, const ViewDecoration&) = default;
};

// CSS text ---------------------------------------------------------------------------------------

// Whether role colours are written as libadwaita's named colours ("@accent_bg_color"), which every
// version before 1.6 needs, or as its CSS variables.
bool uses_named_role_colors(unsigned major, unsigned minor);
// The libadwaita colour expression of a theme role.
std::string role_css(qel_spec::ThemeRole role, bool named);
// A colour as CSS: a role without an alpha override as libadwaita's colour, anything else resolved
// against the current theme and written "rgba(r,g,b,a)".
std::string css_color(const Color& color, bool named = true);
std::string css_rgba(const Rgba& rgba);
// A number with exactly four decimals ("25.0000").
std::string css_fixed4(double value);

// "colour p%" per stop, joined by ", ", the stop at `offset` × 100 percent.
std::string css_gradient_stops(const std::vector<qel_spec::GradientStop>& stops, bool named = true);
// The same for a linear gradient given by two points: a stop at t goes to ((length × t +
// projection) / line_length + 0.5) × 100 percent.
std::string css_linear_gradient_stops(const std::vector<qel_spec::GradientStop>& stops, double length,
                                      double projection, double line_length, bool named = true);
// A gradient paint as a CSS image for a `width` by `height` view (a linear gradient depends on it).
std::string css_gradient(const Paint& paint, double width, double height, bool named = true);
// The declarations of a surface; `inset_border` draws the border as an inset shadow.
std::string surface_declarations(const ViewDecoration& decoration, double width, double height, bool inset_border,
                                 bool named = true);
// ".qel-surface-{id} { declarations }".
std::string surface_rule(std::uint64_t id, std::string_view declarations);

// The six lower-case hex digits of a colour: each component clamped to 0..1, × 255, truncated.
std::string hex_key(const Rgba& rgba);
// "button.{class} { background-image: image(#{key}); color: #{text}; }".
std::string tint_css(std::string_view css_class, std::string_view key, std::string_view text_key);

// The CSS text of a view's surface at its current size (what `apply_decoration` loads).
std::string surface_css(const ViewDecoration& decoration, double width, double height);

// Decorations ------------------------------------------------------------------------------------

// The decoration a custom-surface container's props describe.
ViewDecoration derive_decoration(const qel_draw::decorators::ContainerProps& props);
// Whether a decoration changes anything at all when applied.
bool decoration_is_empty(const ViewDecoration& decoration);
// Whether a decoration uses colours that follow the appearance.
bool decoration_is_theme_dependent(const ViewDecoration& decoration);
// Fill equality as the update's skip compares it: same kind, every number exactly equal (a NaN
// never equals), stops pairwise equal.
bool same_fill(const std::optional<Paint>& a, const std::optional<Paint>& b);

// Gives the view its own surface class and provider holding the decoration's rule (reloaded on
// every later call), stores it in the surface style table, and on a QelFixed hands it the border
// and a conic fill it draws itself. Overflow: hidden when clipping; else visible with a shadow,
// hidden with a positive radius; else left alone.
void apply_decoration(GtkWidget* view, const ViewDecoration& decoration);
// A decoration with only `fill` (or none) and `radius` on every corner.
void apply_fill_only(GtkWidget* view, std::optional<Paint> fill, double radius, bool clip);
// The fill part of a decoration update; an unchanged fill changes nothing.
void set_view_fill(GtkWidget* view, const std::optional<Paint>& fill);
// The decoration last applied to the view, none before the first.
std::optional<ViewDecoration> view_decoration(GtkWidget* view);
// The view's surface rule is rebuilt for a new size when its fill is a linear gradient.
void refresh_size_dependent_css(GtkWidget* view, double width, double height);

// Buttons ----------------------------------------------------------------------------------------

// The six hex digits of a tint colour and its class "qel-tint-{key}".
std::string tint_class(const Color& tint);
// Installs the class's rule once per colour (nothing without a display; the next call retries).
void install_tint_css(std::string_view key, const Color& tint, std::string_view css_class);
// Replaces the button's style classes and answers the colour its text and icon take.
Rgba apply_button_style(GtkWidget* button, const qel_pieces::leaves::ButtonStyle& style);

// Roles and process-wide sheets ------------------------------------------------------------------

// The colour of a theme role as GTK draws it now (each component clamped to 0..1); without a
// display, libadwaita's default light or dark colour.
// Answers are kept for the dark and high-contrast state they were read in, until
// `forget_role_colors`, which whatever changes the sheets or the accent colour calls.
Rgba role_color(std::uint8_t role);
void forget_role_colors();
// The built-in role colours used without a display.
Rgba fallback_role_color(std::uint8_t role, bool dark);
// The "qel-role-{n}" classes, once per UI thread.
void install_theme_css();
// The focus ring of views made focusable, once per UI thread.
void install_focus_css();
// Adds a provider with `css` to the default display at application priority; false without one.
bool add_display_css(std::string_view css);

// Appearance -------------------------------------------------------------------------------------

// Re-applies every style that uses theme colours: surfaces, labels, images, buttons.
void refresh_appearance_styles();
// Coalesces appearance notifications into one idle pass at priority 200.
void schedule_restyle();
// Whether a pass is scheduled and not yet run.
bool restyle_pending();

}  // namespace qel_toolkit_gtk
