#include "qel_spec/platform.hpp"

#include <cmath>

#include <gtest/gtest.h>

#include "env_guard.hpp"
#include "qel_spec/animation.hpp"
#include "qel_spec/app.hpp"
#include "qel_spec/dirs.hpp"

namespace qel_spec {
namespace {

using Tags = std::vector<std::string>;

TEST(OsLocales, ReadsTheFourVariablesInOrder) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> vars;  // unset when the value is null
        Tags tags;
    };
    const std::vector<Case> cases = {
        {"LANGUAGE list then LANG", {{"LANGUAGE", "pt_BR:pt"}, {"LANG", "pt_BR.UTF-8"}}, {"pt-BR", "pt"}},
        {"C alone", {{"LANG", "C.UTF-8"}}, {}},
        {"modifier kept", {{"LANG", "de_DE@euro"}}, {"de-DE@euro"}},
        {"empty LC_ALL, same tag twice",
         {{"LC_ALL", ""}, {"LC_MESSAGES", "en_GB.UTF-8"}, {"LANG", "en_GB.UTF-8"}},
         {"en-GB"}},
        {"POSIX and empty pieces", {{"LANGUAGE", "::POSIX:fr"}, {"LC_ALL", "C"}}, {"fr"}},
        {"not UTF-8 skipped", {{"LANGUAGE", "\xff"}, {"LANG", "it_IT"}}, {"it-IT"}},
    };
    for (const Case& c : cases) {
        test::ScopedEnv env;
        for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) env.unset(name);
        for (const auto& [name, value] : c.vars) env.set(name, value);
        EXPECT_EQ(os_locales(), c.tags) << c.name;
    }
}

TEST(CaptureScale, AcceptsOnlyFiniteDecimalsFromHalfToFour) {
    struct Case {
        std::optional<const char*> value;
        std::optional<double> scale;
    };
    for (const Case& c : std::vector<Case>{{" 2 ", 2.0},
                                           {"0.5", 0.5},
                                           {"4", 4.0},
                                           {"1.25\n", 1.25},
                                           {"0.4", std::nullopt},
                                           {"4.5", std::nullopt},
                                           {"inf", std::nullopt},
                                           {"", std::nullopt},
                                           {"0x2", std::nullopt},
                                           {"2x", std::nullopt},
                                           {std::nullopt, std::nullopt}}) {
        test::ScopedEnv env;
        if (c.value) {
            env.set("QEL_CAPTURE_SCALE", *c.value);
        } else {
            env.unset("QEL_CAPTURE_SCALE");
        }
        EXPECT_EQ(capture_scale_from_env(), c.scale) << c.value.value_or("(unset)");
    }
}

TEST(SmallFunctions, UrlSchemeClockAndPixelSizes) {
    EXPECT_EQ(split_url_scheme("quindle://games/2048"), "games/2048");
    EXPECT_EQ(split_url_scheme("no separator"), "no separator");
    EXPECT_EQ(split_url_scheme("://x://y"), "x://y");

    double a = monotonic_seconds();
    double b = monotonic_seconds();
    EXPECT_GE(a, 0);
    EXPECT_GE(b, a);

    EXPECT_EQ(scaled_pixel_size(10.2, 10, 2), std::make_pair(21u, 20u));
    EXPECT_EQ(scaled_pixel_size(-3, NAN, 1), std::make_pair(0u, 0u));
    EXPECT_EQ(scaled_pixel_size(1e12, 0.1, 1), std::make_pair(4294967295u, 1u));
}

TEST(SniffImageFormat, ChecksInOrder) {
    using namespace std::string_view_literals;
    struct Case {
        std::string_view bytes;
        ImageFormat format;
    };
    for (const Case& c : std::vector<Case>{
             {"\x89PNG\r\n\x1a\n..."sv, ImageFormat::Png},
             {"\x89PNG\r\n\x1a"sv, ImageFormat::Unknown},
             {"BM"sv, ImageFormat::Bmp},
             {"B"sv, ImageFormat::Unknown},
             {""sv, ImageFormat::Unknown},
             {"\xff\xd8\xff"sv, ImageFormat::Jpeg},
             {"GIF89a"sv, ImageFormat::Gif},
             {"GIF87"sv, ImageFormat::Unknown},
             {"BMxx"sv, ImageFormat::Bmp},
             {"II*\0"sv, ImageFormat::Tiff},
             {"MM\0*"sv, ImageFormat::Tiff},
             {"RIFF\0\0\0\0WEBP"sv, ImageFormat::WebP},
             {"RIFF\0\0\0\0WAVE"sv, ImageFormat::Unknown},
             {"\0\0\0\x18"
              "ftypheic"sv,
              ImageFormat::Heif},
             {"\0\0\0\x18"
              "ftypmp42"sv,
              ImageFormat::Unknown},
         }) {
        EXPECT_EQ(sniff_image_format(c.bytes), c.format) << c.bytes.size();
    }
}

TEST(Animation, EasingCurves) {
    Animation a;
    a.duration_ms = 1000;
    for (auto [curve, p, value] : std::vector<std::tuple<Animation::Curve, double, double>>{
             {Animation::Curve::Linear, 0.25, 0.25},
             {Animation::Curve::EaseIn, 0.5, 0.25},
             {Animation::Curve::EaseOut, 0.5, 0.75},
             {Animation::Curve::EaseInOut, 0.25, 0.15625},
         }) {
        a.curve = curve;
        EXPECT_DOUBLE_EQ(a.ease(p, 1), value);
    }
    a.curve = Animation::Curve::Linear;
    EXPECT_EQ(a.ease(0.3, 0), 1);

    Animation spring;
    spring.curve = Animation::Curve::Spring;
    spring.period = 0.5;
    spring.damping = 0.3;
    EXPECT_EQ(spring.ease(0, 1), 0);
    double peak = 0;
    for (double t = 0; t < 2; t += 0.01) peak = std::max(peak, spring.ease(t, 1));
    EXPECT_GT(peak, 1);  // an under-damped spring overshoots
    EXPECT_NEAR(spring.ease(10, 1), 1, 1e-6);
    spring.damping = 1;
    EXPECT_NEAR(spring.ease(0.5, 1), 1 - (1 + 2 * M_PI) * std::exp(-2 * M_PI), 1e-12);
    spring.damping = 2;
    EXPECT_LT(spring.ease(0.5, 1), 1);
    spring.period = 0;
    EXPECT_EQ(spring.ease(0.5, 1), 1);
}

TEST(Animation, ProgressOverIterations) {
    Animation a;
    a.duration_ms = 1000;
    a.repeat = 1;
    a.autoreverse = true;
    auto at = [&](double now) { return a.progress(now); };
    EXPECT_DOUBLE_EQ(at(0.25).value, 0.25);
    EXPECT_FALSE(at(0.25).finished);
    EXPECT_DOUBLE_EQ(at(1.25).value, 0.75);
    EXPECT_EQ(at(2.5).value, 0);
    EXPECT_TRUE(at(2.5).finished);
    a.autoreverse = false;
    EXPECT_EQ(at(2.5).value, 1);

    a.delay_ms = 500;
    EXPECT_EQ(at(0.4).value, 0);
    EXPECT_FALSE(at(0.4).finished);
    EXPECT_EQ(at(0.5).value, 0);
    EXPECT_FALSE(at(INFINITY).finished);
    EXPECT_FALSE(at(NAN).finished);

    a.repeat = Animation::kForever;
    EXPECT_FALSE(at(1e6).finished);
    a.duration_ms = 0;
    EXPECT_TRUE(at(1).finished);
    EXPECT_EQ(at(1).value, 1);
}

// A value is read after the label, as a labelled range is; alone without a label, and an empty one
// adds nothing.
TEST(Accessibility, TheNameReadOutCarriesTheValueAfterTheLabel) {
    using Text = std::optional<std::string>;
    struct Case {
        Text label;
        Text value;
        Text name;
    };
    const Case cases[] = {
        {"Score", "2048", "Score 2048"},
        {"Time", "1:00:00", "Time 1:00:00"},
        {"Score", std::nullopt, "Score"},
        {"Score", "", "Score"},
        {std::nullopt, "12", "12"},
        {"", "12", "12"},
        {std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label.value_or("(none)") + " / " + c.value.value_or("(none)"));
        EXPECT_EQ(qel_spec::accessible_name(c.label, c.value), c.name);
    }
}

TEST(Accessibility, MergeReplacesPresentPartsOnly) {
    Accessibility node;
    node.label = "Play";
    node.hint = "Starts";
    node.role_kind = AccessibleRole::Button;
    node.role_level = 2;
    node.flags[0] = 1;
    node.selected = true;

    Accessibility override_record;
    override_record.value = "3";
    override_record.flags[1] = 1;
    node.merge(override_record);
    EXPECT_EQ(node.label, "Play");
    EXPECT_EQ(node.value, "3");
    EXPECT_EQ(node.role_kind, AccessibleRole::Button);
    EXPECT_EQ(node.role_level, 2);
    EXPECT_EQ(node.flags[0], 1);
    EXPECT_EQ(node.flags[1], 1);
    EXPECT_EQ(node.selected, std::optional<bool>(true));

    override_record = {};
    override_record.role_kind = AccessibleRole::Heading;
    override_record.role_level = 0;
    override_record.identifier = "play-button";
    override_record.selected = false;
    node.merge(override_record);
    EXPECT_EQ(node.role_kind, AccessibleRole::Heading);
    EXPECT_EQ(node.role_level, 0);
    EXPECT_EQ(node.identifier, "play-button");
    EXPECT_EQ(node.selected, std::optional<bool>(false));
    EXPECT_EQ(node.flags[0], 1);  // never cleared
}

TEST(AppDescription, FrameworkDefaults) {
    AppDescription d = AppDescription::new_description();
    EXPECT_EQ(d.name, "Qel");
    EXPECT_EQ(d.window_size, (WindowSize{480, 640}));
    EXPECT_FALSE(d.min_window_size);
    EXPECT_TRUE(d.decorated);
    EXPECT_TRUE(d.resizable);
    EXPECT_EQ(d.background, qel_spec::WindowBackground::Ordinary);
    EXPECT_FALSE(d.version || d.default_locale || d.frame_key || d.window_id || d.display_name || d.title);
    EXPECT_TRUE(d.catalogs.empty());
    EXPECT_EQ(d.set_version("3.0.3").version, "3.0.3");
}

TEST(AppDirs, NamesAndBaseDirectories) {
    test::ScopedEnv env;
    for (const char* name :
         {"QEL_APP_ID", "QEL_DATA_DIR", "QEL_CACHE_DIR", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"}) {
        env.unset(name);
    }
    env.set("HOME", "/home/u");
    EXPECT_EQ(app_dir_name(), builtin_app_id());
    EXPECT_EQ(config_dir(), "/home/u/.config/" + std::string(builtin_app_id()));
    EXPECT_EQ(cache_dir(), "/home/u/.cache/" + std::string(builtin_app_id()));

    env.set("QEL_APP_ID", "  My:App/1  ");
    EXPECT_EQ(app_dir_name(), "My_App_1");
    EXPECT_EQ(sanitize_dir_name(".."), "qel-app");
    EXPECT_EQ(sanitize_dir_name("   "), "qel-app");
    EXPECT_EQ(sanitize_dir_name("a\tb "), "a_b");
    EXPECT_EQ(sanitize_dir_name("a\xc2\x85"
                                "b|\xc3\xa9 x"),
              "a_b_\xc3\xa9 x");  // U+0085 is a control
    env.set("QEL_APP_ID", "");
    EXPECT_EQ(app_dir_name(), builtin_app_id());
    env.set("QEL_APP_ID", "bad\xff");
    EXPECT_EQ(app_dir_name(), builtin_app_id());

    env.set("XDG_CONFIG_HOME", "relative/dir");
    EXPECT_EQ(config_dir(), "/home/u/.config/" + std::string(builtin_app_id()));
    env.set("XDG_CONFIG_HOME", "/xdg");
    EXPECT_EQ(config_dir(), "/xdg/" + std::string(builtin_app_id()));
    env.set("QEL_DATA_DIR", "/d");
    EXPECT_EQ(config_dir(), "/d/config");
    EXPECT_EQ(cache_dir(), "/d/cache");
    env.set("QEL_CACHE_DIR", "relative/c");
    EXPECT_EQ(cache_dir(), "/d/cache");
    env.set("QEL_CACHE_DIR", "/tmp/c");
    EXPECT_EQ(cache_dir(), "/tmp/c");
    EXPECT_EQ(app_dir(AppDirKind::Data, "ignored"), "/d");

    for (const char* name : {"QEL_DATA_DIR", "XDG_CONFIG_HOME", "HOME"}) env.unset(name);
    EXPECT_FALSE(config_dir());
}

}  // namespace
}  // namespace qel_spec
