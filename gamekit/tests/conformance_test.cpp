#include "gamekit/conformance.hpp"

#include <gtest/gtest.h>

#include <utility>

#include "gamekit/screen_hooks.hpp"
#include "piece_fixture.hpp"
#include "qel_core/diagnostics/conformance.hpp"
#include "qel_pieces/structure.hpp"
#include "qel_reactive/runtime.hpp"
#include "qel_test/fresh_thread.hpp"

namespace gamekit {
namespace {

using qel_core::NodeId;
using qel_test::on_fresh_thread;
using testing::Screen;
namespace cases = qel_core::conformance;

// A piece that counts how often it is built.
std::function<qel_pieces::BoxedPiece()> counted(int& builds) {
    return [&builds] {
        ++builds;
        return qel_pieces::make_piece([](const NodeId& parent) { return qel_pieces::structure::mount_group(parent); });
    };
}

cases::TestCase case_showing(Rgba accent, int& opens) {
    cases::TestCase test;
    conformance::show_screen(test, accent, counted(opens));
    return test;
}

TEST(TestHost, ShowsEachCasesScreenInPlaceOfTheAppAndTheAppAgainWhenTheCaseEnds) {
    on_fresh_thread([] {
        Screen screen;
        int app_builds = 0;
        int first_opens = 0;
        int second_opens = 0;
        const NodeId anchor = screen.mount(conformance::test_host(counted(app_builds)));
        EXPECT_EQ(app_builds, 1);
        EXPECT_EQ(screen.children(anchor).size(), 1u);

        // A light page: the chrome draws black on it.
        ASSERT_TRUE(cases::show_case(case_showing(Rgba{0.98, 0.97, 0.94, 1}, first_opens)));
        qel_reactive::flush();
        EXPECT_EQ(first_opens, 1);
        EXPECT_EQ(app_builds, 1);
        EXPECT_EQ(screen.children(anchor).size(), 1u) << "the app is replaced, not covered";
        EXPECT_EQ(contrast_color(1).red, 0.0);

        // Straight on to the next case: its screen is opened fresh.
        ASSERT_TRUE(cases::show_case(case_showing(Rgba{0.08, 0.08, 0.18, 1}, second_opens)));
        qel_reactive::flush();
        EXPECT_EQ(second_opens, 1);
        EXPECT_EQ(first_opens, 1);
        EXPECT_EQ(contrast_color(1).red, 1.0);

        // Closing the game leaves the case for the app.
        close_game();
        qel_reactive::flush();
        EXPECT_FALSE(cases::current_case());
        EXPECT_EQ(app_builds, 2);
        EXPECT_EQ(screen.children(anchor).size(), 1u);

        // A case with nothing to show keeps the app.
        ASSERT_TRUE(cases::show_case(cases::TestCase{}));
        qel_reactive::flush();
        EXPECT_EQ(app_builds, 3);
        cases::hide_case();
        qel_reactive::flush();
        EXPECT_EQ(app_builds, 4);
        EXPECT_EQ(second_opens, 1);
    });
}

}  // namespace
}  // namespace gamekit
