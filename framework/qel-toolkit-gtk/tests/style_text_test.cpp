// The texts the styling code hands to GTK and Pango: surface rules, colours, gradients, tint
// classes, label markup; and the small pure rules of entries, text scale and frame animation.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "qel_toolkit_gtk/animation.hpp"
#include "qel_toolkit_gtk/label_style.hpp"
#include "qel_toolkit_gtk/measure.hpp"
#include "qel_toolkit_gtk/services.hpp"
#include "qel_toolkit_gtk/setters.hpp"
#include "qel_toolkit_gtk/style.hpp"

namespace qel_toolkit_gtk {
namespace {

using qel_draw::canvas::LinearGradient;
using qel_draw::canvas::RadialGradient;
using qel_spec::GradientStop;
using qel_spec::ThemeRole;

TEST(SurfaceCss, ColoursAsLibadwaitaNamesOrClampedRgba) {
    struct Case {
        const char* name;
        Color color;
        bool named;
        std::string css;
    };
    const Case cases[] = {
        {"role before 1.6", Color::role(ThemeRole::Selection), true, "alpha(@accent_bg_color, 0.3)"},
        {"role from 1.6", Color::role(ThemeRole::Selection), false, "alpha(var(--accent-bg-color), 0.3)"},
        {"out-of-range literal", Color::literal({1.2, 0.5, -0.1, 0.25}), true, "rgba(255,128,0,0.25)"},
        {"opaque literal", Color::literal({0, 0, 1, 1}), true, "rgba(0,0,255,1)"},
        {"alpha above one", Color::literal({0, 0, 0, 3}), true, "rgba(0,0,0,1)"},
    };
    for (const Case& c : cases) EXPECT_EQ(css_color(c.color, c.named), c.css) << c.name;
    EXPECT_TRUE(uses_named_role_colors(1, 5));
    EXPECT_FALSE(uses_named_role_colors(1, 6));
}

TEST(SurfaceCss, DeclarationsInOrderFillRadiiShadowThenInsetBorder) {
    ViewDecoration decoration;
    decoration.fill = Paint(Color::literal({1, 0, 0, 1}));
    decoration.radii = {4, 4, 0, 0};
    decoration.shadow = DecorationShadow{Color::literal({0, 0, 0, 0.5}), 0, 2, -3};
    decoration.border = DecorationBorder{Color::literal({0, 0, 0, 1}), 1.5};
    EXPECT_EQ(surface_declarations(decoration, 10, 10, true),
              "background-color: rgba(255,0,0,1);border-radius: 4px 4px 0px 0px;"
              "box-shadow: 0px 2px 0px rgba(0,0,0,0.5), inset 0 0 0 1.5px rgba(0,0,0,1);");
    // A container that draws its own border gets no inset shadow for it.
    ViewDecoration border_only;
    border_only.border = decoration.border;
    EXPECT_EQ(surface_declarations(border_only, 10, 10, false), "");
    EXPECT_EQ(surface_rule(7, "color: red;"), ".qel-surface-7 { color: red; }");
}

TEST(SurfaceCss, GradientsAcrossTheViewsBox) {
    const std::vector<GradientStop> two = {{0, Color::literal({1, 0, 0, 1})}, {1, Color::literal({0, 0, 1, 1})}};
    // Top to bottom over the whole box: straight down, stops at the ends.
    EXPECT_EQ(css_gradient(Paint(LinearGradient{two, 0, 0, 0, 1}), 100, 50),
              "linear-gradient(180.0000deg, rgba(255,0,0,1) 0.0000%, rgba(0,0,255,1) 100.0000%)");
    // From the middle to the right edge: the first stop sits half way along the CSS line.
    EXPECT_EQ(css_gradient(Paint(LinearGradient{two, 0.5, 0.5, 1, 0.5}), 100, 50),
              "linear-gradient(90.0000deg, rgba(255,0,0,1) 50.0000%, rgba(0,0,255,1) 100.0000%)");
    // A gradient of no length is its last colour; one stop is that colour twice.
    EXPECT_EQ(css_gradient(Paint(LinearGradient{two, 0.3, 0.3, 0.3, 0.3}), 10, 10),
              "linear-gradient(rgba(0,0,255,1), rgba(0,0,255,1))");
    EXPECT_EQ(css_gradient(Paint(LinearGradient{{}, 0, 0, 1, 1}), 10, 10),
              "linear-gradient(rgba(0,0,0,0), rgba(0,0,0,0))");
    EXPECT_EQ(css_gradient(Paint(RadialGradient{{{0.25, Color::literal({0, 0, 0, 1})}}, 0.5, 0.5, -1}), 10, 10),
              "radial-gradient(ellipse 0.0000% 0.0000% at 50.0000% 50.0000%, rgba(0,0,0,1) 25.0000%)");
    EXPECT_EQ(css_gradient(Paint(RadialGradient{{}, 0.5, 0.5, 1}), 10, 10), "none");
}

TEST(SurfaceCss, FillEqualityIsExactPerStop) {
    const Paint stops(
        LinearGradient{{{0, Color::literal({1, 0, 0, 1})}, {1, Color::role(ThemeRole::Accent)}}, 0, 0, 1, 1});
    Paint changed = stops;
    std::get<LinearGradient>(changed.payload).stops[0].color = Color::literal({1, 0, 0, 0.9});
    EXPECT_TRUE(same_fill(stops, stops));
    EXPECT_FALSE(same_fill(stops, changed));
    EXPECT_TRUE(same_fill(std::nullopt, std::nullopt));
    EXPECT_FALSE(same_fill(stops, std::nullopt));
    const Paint nan(Color::literal({std::nan(""), 0, 0, 1}));
    EXPECT_FALSE(same_fill(nan, nan));
}

TEST(SurfaceCss, TintKeysTruncateAndTintRules) {
    EXPECT_EQ(hex_key({1, 0.5, 0, 1}), "ff7f00");
    EXPECT_EQ(hex_key({-1, 2, std::nan(""), 1}), "00ff00");
    EXPECT_EQ(tint_css("qel-tint-ff7f00", "ff7f00", "000000"),
              "button.qel-tint-ff7f00 { background-image: image(#ff7f00); color: #000000; }");
}

TEST(SurfaceCss, ThemeDependenceLooksAtFillShadowAndBorder) {
    ViewDecoration literal;
    literal.fill = Paint(Color::literal({1, 1, 1, 1}));
    EXPECT_FALSE(decoration_is_theme_dependent(literal));
    ViewDecoration themed_shadow = literal;
    themed_shadow.shadow = DecorationShadow{Color::role(ThemeRole::Text), 0, 0, 0};
    EXPECT_TRUE(decoration_is_theme_dependent(themed_shadow));
    ViewDecoration themed_border = literal;
    themed_border.border = DecorationBorder{Color::light_dark({0, 0, 0, 1}, {1, 1, 1, 1}), 1};
    EXPECT_TRUE(decoration_is_theme_dependent(themed_border));
}

TEST(LabelStyle, WeightsFollowCss) {
    struct Case {
        std::uint8_t font;
        std::uint8_t weight;
        int pango;
    };
    const Case cases[] = {
        {6, 255, 400}, {4, 255, 600}, {4, 6, 700}, {6, 0, 100}, {6, 1, 200}, {6, 7, 800}, {6, 8, 900},
    };
    for (const Case& c : cases) {
        qel_spec::TextStyle style;
        style.font = static_cast<qel_spec::TextStyleKind>(c.font);
        style.weight = static_cast<qel_draw::canvas::FontWeight>(c.weight);
        EXPECT_EQ(pango_weight_of(style), c.pango) << int(c.font) << "/" << int(c.weight);
    }
}

TEST(LabelStyle, SizesSpacingAndLineHeight) {
    qel_spec::TextStyle body;
    body.font = qel_spec::TextStyleKind::Body;
    EXPECT_DOUBLE_EQ(font_pixel_size(body, 144), 26);
    body.scale = 0;
    EXPECT_DOUBLE_EQ(base_font_size(body), 1);
    EXPECT_EQ(letter_spacing_units(0.00001, 13), std::nullopt);
    EXPECT_EQ(letter_spacing_units(0.1, 10), 1024);
    EXPECT_EQ(line_height_units(0.01, 10), 1024);
    EXPECT_EQ(line_height_units(std::nan(""), 10), std::nullopt);
}

TEST(LabelStyle, MarkupEscapesTheFamilyAndWritesColour) {
    LabelState state;
    state.style.font = qel_spec::TextStyleKind::CustomFamily;
    state.style.custom_size = 10;
    state.style.family = "Evil\" <b>Sans";
    state.colour = Color::literal({1, 0, 0, 0.5});
    const std::string markup = pango_markup_for_runs(StyledText{"a<b", {}}, state, 96);
    EXPECT_EQ(markup,
              "<span font_family=\"Evil&quot; &lt;b&gt;Sans\" size=\"10240\" weight=\"400\" foreground=\"#ff0000\" "
              "alpha=\"32768\">a&lt;b</span>");
    // The markup parses, so the label shows its text instead of going blank.
    EXPECT_TRUE(pango_parse_markup(markup.c_str(), -1, 0, nullptr, nullptr, nullptr, nullptr));
}

EntryOptions keyboard(qel_core::tree::ContentKind kind, bool secure = false) {
    EntryOptions options;
    options.keyboard = kind;
    options.secure = secure;
    return options;
}

TEST(EntryOptions, InputPurposesAndHints) {
    using qel_core::tree::ContentKind;
    EXPECT_EQ(input_kind_of(keyboard(ContentKind::Digits, true)),
              (InputKind{GTK_INPUT_PURPOSE_PIN, GtkInputHints(3074)}));
    EXPECT_EQ(input_kind_of(keyboard(ContentKind::Email, true)),
              (InputKind{GTK_INPUT_PURPOSE_PASSWORD, GtkInputHints(3074)}));
    EXPECT_EQ(input_kind_of(keyboard(ContentKind::Email)), (InputKind{GTK_INPUT_PURPOSE_EMAIL, GtkInputHints(1034)}));
    EXPECT_EQ(input_kind_of(keyboard(ContentKind::Name)), (InputKind{GTK_INPUT_PURPOSE_NAME, GtkInputHints(34)}));
    EXPECT_EQ(input_kind_of(keyboard(static_cast<ContentKind>(200))),
              (InputKind{GTK_INPUT_PURPOSE_FREE_FORM, GtkInputHints(0)}));
}

TEST(SmallRules, TextScaleFrameMovesAndWeightClasses) {
    EXPECT_DOUBLE_EQ(text_scale_from_xft_dpi(98304), 1.0);
    EXPECT_DOUBLE_EQ(text_scale_from_xft_dpi(147456), 1.5);
    EXPECT_DOUBLE_EQ(text_scale_from_xft_dpi(-1), 1.0);
    EXPECT_FALSE(frame_moves({0, 0, 10, 10}, {0.2, 0.2, 10.2, 9.8}));
    EXPECT_TRUE(frame_moves({0, 0, 10, 10}, {0.3, 0, 10, 10}));
    EXPECT_EQ(weight_class_of(PANGO_WEIGHT_BOOK), qel_draw::canvas::FontWeight::Normal);
    EXPECT_EQ(weight_class_of(PANGO_WEIGHT_ULTRAHEAVY), qel_draw::canvas::FontWeight::Black);
    EXPECT_EQ(weight_class_of(150), qel_draw::canvas::FontWeight::ExtraLight);
}

}  // namespace
}  // namespace qel_toolkit_gtk
