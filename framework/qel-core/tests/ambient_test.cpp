#include "qel_core/environment/ambient.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <vector>

#include "qel/panic.hpp"
#include "qel_core/tree/tree.hpp"
#include "qel_reactive/reactive.hpp"
#include "qel_test/fresh_thread.hpp"
#include "qel_test/recording_tree.hpp"

namespace {

using qel_test::on_fresh_thread;
using qel_test::RecordingTree;

TEST(Ambient, LocaleDirection) {
    struct Case {
        const char* locale;
        bool rtl;
    } cases[] = {
        {"he_IL", true}, {"AR", true},   {"fa-IR", true},   {"ku", true}, {"en-US", false},
        {"-ar", false},  {"arb", false}, {"ckb_IQ", false}, {"", false},  {"_", false},
    };
    for (const Case& c : cases) EXPECT_EQ(qel_core::locale_is_rtl(c.locale), c.rtl) << c.locale;
}

TEST(Ambient, DirectionFromEnvironmentUntilSetExplicitly) {
    on_fresh_thread([] {
        ::setenv("QEL_LOCALE", "he_IL.UTF-8", 1);
        EXPECT_TRUE(qel_core::layout_is_rtl());
        ::setenv("QEL_LOCALE", "en", 1);
        EXPECT_TRUE(qel_core::layout_is_rtl());  // decided once
        qel_core::set_layout_rtl(false);
        EXPECT_FALSE(qel_core::layout_is_rtl());
        ::unsetenv("QEL_LOCALE");
    });
}

TEST(Ambient, MotionOverrideNeedsExactlyOne) {
    // The override is read once per process, so each value is checked in a child process.
    EXPECT_EXIT(
        {
            ::setenv("QEL_REDUCE_MOTION", "1", 1);
            std::exit(qel_core::motion_override() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
    EXPECT_EXIT(
        {
            ::setenv("QEL_REDUCE_MOTION", "true", 1);
            ::unsetenv("QEL_TEST_FAST");
            std::exit(qel_core::motion_override() ? 0 : 1);
        },
        testing::ExitedWithCode(1), "");
}

TEST(Ambient, WithoutATreeRefreshesChangeNothing) {
    on_fresh_thread([] {
        qel_core::refresh_appearance();
        qel_core::refresh_reduce_motion();
        EXPECT_DOUBLE_EQ(qel_core::text_scale(qel_core::TextStyle{}), 1.0);
        EXPECT_FALSE(qel_core::tree::TreeState::get().ambient.dark_signal.has_value());
        EXPECT_THROW(qel_core::is_dark(), qel::Panic);
        // The theme falls back to the installed palette.
        qel_core::Theme palette;
        palette.roles[3] = qel_core::Rgba{0.5, 0.5, 0.5, 1};
        qel_spec::set_theme_palette(palette);
        EXPECT_EQ(qel_core::theme(), palette);
    });
}

TEST(Ambient, AppearanceFollowsTheTree) {
    on_fresh_thread([] {
        RecordingTree& recording = RecordingTree::install();
        std::vector<bool> seen;
        qel_reactive::Effect effect([&] { seen.push_back(qel_core::is_dark()); });
        EXPECT_FALSE(qel_core::theme().dark);

        recording.dark = true;
        qel_core::apply_color_scheme(qel_core::ColorScheme::Dark);
        qel_reactive::flush_now();
        EXPECT_EQ(recording.color_scheme, qel_core::ColorScheme::Dark);
        EXPECT_EQ(seen, (std::vector<bool>{false, true}));
        EXPECT_TRUE(qel_core::theme().dark);
        EXPECT_EQ(qel_core::theme().roles[0], recording.role_color(qel_core::ThemeRole::Accent));
        EXPECT_EQ(qel_spec::current_theme(), qel_core::theme());
    });
}

TEST(Ambient, TextScaleIsReadAgainWhenTheSystemChangesIt) {
    on_fresh_thread([] {
        RecordingTree& recording = RecordingTree::install();
        recording.scale_factor = 1.5;
        std::vector<double> seen;
        qel_reactive::Effect effect([&] { seen.push_back(qel_core::text_scale(qel_core::TextStyle{})); });
        recording.scale_factor = -2;  // not a positive number: the tree answers 1
        std::size_t runs = recording.layout_runs;
        qel_core::text_scale_changed();
        qel_reactive::flush_now();
        EXPECT_EQ(seen, (std::vector<double>{1.5, 1.0}));
        EXPECT_EQ(recording.layout_runs, runs + 1);
    });
}

TEST(Ambient, TheDisplayScaleIsTheBackendsLastReportAndOneForAnUnusableReport) {
    on_fresh_thread([] {
        RecordingTree::install();
        qel_core::set_display_scale(2);
        std::vector<double> seen;
        qel_reactive::Effect effect([&] { seen.push_back(qel_core::display_scale()); });
        for (double reported : {3.0, 0.5, std::numeric_limits<double>::quiet_NaN(), 2.0}) {
            qel_core::set_display_scale(reported);
            qel_reactive::flush_now();
        }
        EXPECT_EQ(seen, (std::vector<double>{2, 3, 1, 2}));
    });
}

TEST(Ambient, ReducedMotionFollowsTheSystemUnlessOverridden) {
    on_fresh_thread([] {
        if (qel_core::motion_override()) GTEST_SKIP() << "the environment forces reduced motion";
        RecordingTree& recording = RecordingTree::install();
        EXPECT_FALSE(qel_core::reduce_motion());
        recording.reduced_motion = true;
        qel_core::refresh_reduce_motion();
        EXPECT_TRUE(qel_core::reduce_motion_now());
        EXPECT_TRUE(qel_reactive::untrack([] { return qel_core::reduce_motion(); }));
    });
}

}  // namespace
