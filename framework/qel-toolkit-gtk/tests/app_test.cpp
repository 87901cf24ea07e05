// The start-up services that need no display: environment, content size, dialog sizing, the
// navigation-state store and the window size hook.

#include "qel_toolkit_gtk/app.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "qel/testing/scoped_env.hpp"
#include "qel/testing/temp_dir.hpp"
#include "qel_part_preferences/file.hpp"
#include "qel_spec/platform.hpp"
#include "qel_test/fresh_thread.hpp"
#include "qel_toolkit_gtk/env.hpp"
#include "qel_toolkit_gtk/events.hpp"
#include "qel_toolkit_gtk/windows.hpp"

namespace qel_toolkit_gtk {
namespace {

TEST(EnvVar, UnsetAndNonUtf8ValuesAreAbsentAndAnEmptyValueIsEmpty) {
    qel::testing::ScopedEnv env;
    env.unset("QEL_TEST_ENV_PROBE");
    EXPECT_EQ(env_var("QEL_TEST_ENV_PROBE"), std::nullopt);
    env.set("QEL_TEST_ENV_PROBE", "");
    EXPECT_EQ(env_var("QEL_TEST_ENV_PROBE"), std::optional<std::string>(""));
    env.set("QEL_TEST_ENV_PROBE", "dark");
    EXPECT_EQ(env_var("QEL_TEST_ENV_PROBE"), std::optional<std::string>("dark"));
    env.set("QEL_TEST_ENV_PROBE", "caf\xE9");
    EXPECT_EQ(env_var("QEL_TEST_ENV_PROBE"), std::nullopt);
}

TEST(ContentSize, TheHookIsToldTheSizeBelowTheHeaderNeverNegative) {
    struct Case {
        double height;
        int header;
        bool capture;
        double expected;
    };
    const Case cases[] = {
        {780, 47, false, 733}, {30, 47, false, 0}, {780, 0, false, 780}, {780, 47, true, 780}, {780, 50, false, 733},
    };
    for (const Case& c : cases) {
        auto [width, height] = content_size_for(720, c.height, c.header, c.capture);
        EXPECT_EQ(width, 720);
        EXPECT_EQ(height, c.expected) << c.height << " " << c.header;
    }
}

TEST(DialogSize, TheWidthIsAtLeast640AndTheHeaderIsAddedToTheHeight) {
    EXPECT_EQ(shell::dialog_content_size(400, 300, 47), (std::pair{640, 347}));
    EXPECT_EQ(shell::dialog_content_size(800.4, 300.5, 47), (std::pair{800, 348}));
    EXPECT_EQ(shell::dialog_content_size(1e12, 1e12, 0),
              (std::pair{std::numeric_limits<int>::max(), std::numeric_limits<int>::max()}));
}

TEST(NavStore, ValuesLiveUnderTheirPrefixedPreferenceKeys) {
    qel::testing::TempDir dir;
    qel::testing::ScopedEnv env;
    env.set("QEL_PREFS_DIR", dir.path().string());
    env.set("QEL_APP_ID", "org.example.NavProbe");
    auto store = make_nav_store();
    EXPECT_EQ(store->load("sidebar"), std::nullopt);
    store->save("sidebar", "collapsed");
    EXPECT_EQ(store->load("sidebar"), std::optional<std::string>("collapsed"));
    EXPECT_EQ(qel_part_preferences::get("qel.nav.sidebar"), std::optional<std::string>("collapsed"));
    EXPECT_EQ(system_locale(), qel_spec::os_locales());
    // The store writes on a thread of its own: written before the folder goes, or its writer would
    // report the folder missing while a later test of this process runs.
    EXPECT_TRUE(qel_part_preferences::flush());
}

TEST(WindowSizeHook, EachNewPositiveSizeIsReportedOnce) {
    qel_test::on_fresh_thread([] {
        std::vector<std::pair<std::uint64_t, qel_core::event::Pair>> seen;
        set_event_sink([&](std::uint64_t target, qel_core::NativeEvent event) {
            if (const auto* size = event.as<qel_core::event::Pair>()) seen.emplace_back(target, *size);
        });
        CellAllocationCallback hook = shell::make_window_size_hook(9, false);
        (*hook)(0, 0);
        (*hook)(640, 0);
        (*hook)(640, 480);
        (*hook)(640, 480);
        (*hook)(800, 480);
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[0].first, 9u);
        EXPECT_EQ(seen[0].second, (qel_core::event::Pair{640, 480}));
        EXPECT_EQ(seen[1].second, (qel_core::event::Pair{800, 480}));
    });
}

}  // namespace
}  // namespace qel_toolkit_gtk
