// The game cover and the route: a route opens the game's page on the cover, back closes it.

#include <gtest/gtest.h>

#include <memory>

#include "qel/testing/scoped_env.hpp"
#include "qel/testing/temp_dir.hpp"
#include "qel_pieces/nav.hpp"
#include "qel_reactive/runtime.hpp"
#include "qel_test/post_queue.hpp"
#include "qel_test/with_tree.hpp"
#include "quindle/app.hpp"

namespace quindle {
namespace {

TEST(QuindleCover, TheRouteOpensAGamePageAndBackReturnsHome) {
    qel::testing::TempDir prefs;
    qel::testing::ScopedEnv env;
    env.set("QEL_PREFS_DIR", prefs.path().string());
    // A game's page posts work to the main loop (its saves, its sounds): the test's queue takes it.
    qel_test::PostQueue& posted = qel_test::PostQueue::get();
    qel_test::with_tree([&posted](qel_test::RecordingTree& tree, qel_core::NodeId root) {
        auto state = std::make_shared<AppState>(AppState{
            .route = qel_reactive::Signal<std::uint8_t>(kHomeRoute),
            .filter = qel_reactive::Signal<bool>(false),
            .count = qel_reactive::Signal<std::size_t>(1),
            .visibility = qel_reactive::Signal<std::array<double, kGameCount>>(visibility_targets(false, 1)),
        });
        (void)mount_game_cover(state, root);
        qel_reactive::flush_now();
        const std::size_t closed = tree.live_count();
        // Nothing to go back from on the home screen.
        EXPECT_FALSE(qel_pieces::nav::go_back());

        state->route.set(static_cast<std::uint8_t>(GameKind::tictactoe));
        qel_reactive::flush_now();
        EXPECT_GT(tree.live_count(), closed);  // the page is built on the cover

        EXPECT_TRUE(qel_pieces::nav::go_back());
        qel_reactive::flush_now();
        EXPECT_EQ(state->route.get_untracked(), kHomeRoute);
        EXPECT_FALSE(qel_pieces::nav::go_back());
        posted.run();
    });
}

}  // namespace
}  // namespace quindle
