#include "qel_spec/color.hpp"

#include "qel_spec/lower.hpp"

#include <cmath>
#include <thread>

#include <gtest/gtest.h>

namespace qel_spec {
namespace {

namespace canvas = qel_draw::canvas;

class EnvGuard {
public:
    explicit EnvGuard(const char* name) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
    }
    ~EnvGuard() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

Rgba rgb255(int r, int g, int b, double a) { return {r / 255.0, g / 255.0, b / 255.0, a}; }

TEST(Paint, LiteralsAreNotThemeDependentAndResolveToThemselves) {
    Paint literal(Rgba{0.1, 0.2, 0.3, 0.4});
    EXPECT_FALSE(literal.is_theme_dependent());
    EXPECT_EQ(literal.resolve(builtin_theme(true)), literal);
    EXPECT_TRUE(Paint(Color::role(ThemeRole::Accent)).is_theme_dependent());
    EXPECT_TRUE(Paint(Color::light_dark({}, {})).is_theme_dependent());
}

TEST(Paint, GradientsResolveEveryStopAndKeepTheirGeometry) {
    Theme light = builtin_theme(false);
    canvas::LinearGradient linear{
        {{0.2, Color::literal({1, 0, 0, 1})}, {0.8, Color::role(ThemeRole::Accent)}}, 1, 2, 3, 4};
    Paint paint(linear);
    EXPECT_TRUE(paint.is_theme_dependent());
    Paint resolved = paint.resolve(light);
    EXPECT_FALSE(resolved.is_theme_dependent());
    ASSERT_EQ(resolved.tag, Paint::Tag::Linear);
    const auto& g = std::get<canvas::LinearGradient>(resolved.payload);
    EXPECT_EQ(g.start_x, 1);
    EXPECT_EQ(g.end_y, 4);
    ASSERT_EQ(g.stops.size(), 2u);
    EXPECT_EQ(g.stops[0], linear.stops[0]);
    EXPECT_EQ(g.stops[1].offset, 0.8);
    EXPECT_EQ(g.stops[1].color, Color::literal(rgb255(10, 102, 255, 1)));

    // A gradient of literal stops does not depend on the theme, whatever its geometry.
    EXPECT_FALSE(Paint(canvas::ConicGradient{{{0, Color::literal({})}}, NAN, 0, 0}).is_theme_dependent());
    Paint radial(canvas::RadialGradient{{{0.5, Color::light_dark({1, 1, 1, 1}, {0, 0, 0, 1})}}, 1, 2, 3});
    EXPECT_EQ(std::get<canvas::RadialGradient>(radial.resolve(builtin_theme(true)).payload).stops[0].color,
              Color::literal({0, 0, 0, 1}));
}

TEST(Color, PairsPickByTheDarkFlagAndRolesTakeTheirAlphaOverride) {
    Color pair = Color::light_dark({1, 1, 1, 1}, {0, 0, 0, 1});
    Theme odd = builtin_theme(false);
    odd.dark = true;  // the flag decides, not the palette
    EXPECT_EQ(pair.resolve_in(odd), (Rgba{0, 0, 0, 1}));
    EXPECT_EQ(pair.resolve_in(builtin_theme(false)), (Rgba{1, 1, 1, 1}));

    EXPECT_EQ(Color::role(ThemeRole::Separator, 0.5).resolve_in(builtin_theme(false)), rgb255(60, 60, 67, 0.5));
    EXPECT_EQ(Color::role(ThemeRole::Separator).resolve_in(builtin_theme(false)), rgb255(60, 60, 67, 0.29));
    EXPECT_EQ(Color::role(ThemeRole::Warning, 0.4).resolve_in(builtin_theme(true)), rgb255(255, 159, 10, 0.4));
}

TEST(Color, WithAlphaClampsButKeepsNaN) {
    Color c = Color::literal({0.1, 0.2, 0.3, 0.5});
    EXPECT_EQ(c.with_alpha(1.7), Color::literal({0.1, 0.2, 0.3, 1}));
    EXPECT_EQ(c.with_alpha(-0.3), Color::literal({0.1, 0.2, 0.3, 0}));
    EXPECT_TRUE(std::isnan(std::get<Rgba>(c.with_alpha(NAN).payload).alpha));
    EXPECT_EQ(Color::role(ThemeRole::Text).with_alpha(0.25), Color::role(ThemeRole::Text, 0.25));
}

TEST(Theme, CurrentThemeFollowsQelThemeUntilAPaletteIsInstalled) {
    EnvGuard guard("QEL_THEME");
    std::thread([] {
        for (const char* value : {"light", "Dark", "", "dark ", "\xff"}) {
            ::setenv("QEL_THEME", value, 1);
            EXPECT_EQ(current_theme(), builtin_theme(false)) << value;
        }
        ::unsetenv("QEL_THEME");
        EXPECT_FALSE(current_theme().dark);
        ::setenv("QEL_THEME", "dark", 1);
        EXPECT_EQ(current_theme(), builtin_theme(true));
        EXPECT_TRUE(current_theme().dark);

        Theme installed = builtin_theme(false);
        installed.roles[0] = {0.5, 0.5, 0.5, 1};
        set_theme_palette(installed);
        EXPECT_EQ(current_theme(), installed);
        // Other threads still follow the variable.
        std::thread([] { EXPECT_EQ(current_theme(), builtin_theme(true)); }).join();
    }).join();
}

TEST(Color, ResolveUsesTheCallingThreadsTheme) {
    EnvGuard guard("QEL_THEME");
    std::thread([] {
        ::setenv("QEL_THEME", "dark", 1);
        Color accent = Color::role(ThemeRole::Accent);
        EXPECT_EQ(accent.resolve(), rgb255(63, 131, 255, 1));
        EXPECT_EQ(Color::light_dark({1, 1, 1, 1}, {0, 0, 0, 1}).resolve(), (Rgba{0, 0, 0, 1}));
        set_theme_palette(builtin_theme(false));
        EXPECT_EQ(accent.resolve(), rgb255(10, 102, 255, 1));
    }).join();
}

TEST(ContrastingTextColor, PicksByLuminanceIgnoringAlpha) {
    const Rgba black{0, 0, 0, 1};
    const Rgba white{1, 1, 1, 1};
    struct Case {
        const char* name;
        Rgba background;
        Rgba text;
    };
    const std::vector<Case> cases = {
        {"grey 118 is just light enough", rgb255(118, 118, 118, 1), black},
        {"grey 117 is just too dark", rgb255(117, 117, 117, 1), white},
        {"light accent", builtin_theme(false).role(ThemeRole::Accent), white},
        {"dark accent", builtin_theme(true).role(ThemeRole::Accent), black},
        {"transparent white", {1, 1, 1, 0}, black},
        {"transparent black", {0, 0, 0, 0}, white},
        {"out of range clamps", {2, 2, 2, 1}, black},
        {"negative clamps", {-1, -1, -1, 1}, white},
    };
    for (const Case& c : cases) EXPECT_EQ(contrasting_text_color(c.background), c.text) << c.name;
}

TEST(Rgba, HslConversion) {
    struct Case {
        const char* name;
        double hue, saturation, lightness;
        Rgba expected;
    };
    const std::vector<Case> cases = {
        {"red", 0, 1, 0.5, {1, 0, 0, 1}},         {"dark green", 120, 1, 0.25, {0, 0.5, 0, 1}},
        {"blue", 240, 1, 0.5, {0, 0, 1, 1}},      {"-30 is 330", -30, 1, 0.5, Rgba::hsl(330, 1, 0.5)},
        {"720 wraps", 720, 1, 0.5, {1, 0, 0, 1}}, {"saturation 2 is 1", 200, 2, 0.6, Rgba::hsl(200, 1, 0.6)},
        {"grey", 77, 0, 0.3, {0.3, 0.3, 0.3, 1}}, {"lightness clamps", 10, 0, 1.5, {1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        Rgba got = Rgba::hsl(c.hue, c.saturation, c.lightness);
        EXPECT_NEAR(got.red, c.expected.red, 1e-12) << c.name;
        EXPECT_NEAR(got.green, c.expected.green, 1e-12) << c.name;
        EXPECT_NEAR(got.blue, c.expected.blue, 1e-12) << c.name;
        EXPECT_EQ(got.alpha, 1) << c.name;
    }
    EXPECT_EQ(Rgba::hsla(0, 1, 0.5, 1.5).alpha, 1.5);  // alpha passes unclamped
}

TEST(Rgba, TextForms) {
    EXPECT_EQ((Rgba{1, 0.5, 0, 1}).fmt(), "1 0.5 0 1");
    EXPECT_EQ((Rgba{0.1, 1.0 / 3, 2, -0.25}).fmt(), "0.1 0.3333333333333333 2 -0.25");
    // The exact double comes back from the text.
    Rgba odd{10 / 255.0, 0, 0, 0.29};
    EXPECT_EQ(std::stod(odd.fmt().substr(0, odd.fmt().find(' '))), odd.red);

    EXPECT_EQ(gradient_stop_texts({{0.5, Color::literal({1, 0, 0, 1})}}), std::vector<std::string>{"0.5,ffff0000"});
    EXPECT_EQ(gradient_stop_texts({{1, Color::literal({1.2, -0.1, 0.5, 0})}}), std::vector<std::string>{"1,00ff007f"});
    EXPECT_EQ(number_texts({1, 0.25, -3}), (std::vector<std::string>{"1", "0.25", "-3"}));
}

}  // namespace
}  // namespace qel_spec
