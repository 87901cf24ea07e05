#include "qel_spec/color.hpp"

#include <cmath>
#include <thread>

#include <gtest/gtest.h>

namespace qel_spec {
namespace {

namespace canvas = qel_pieces::canvas;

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
    canvas::LinearGradient linear{{{0.2, Color::literal({1, 0, 0, 1})}, {0.8, Color::role(ThemeRole::Accent)}}, 1, 2, 3, 4};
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
        for (const char* value : {"light", "Dark", ""}) {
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

}  // namespace
}  // namespace qel_spec
