#include "qel_piece_tollivar/state.hpp"

#include <gtest/gtest.h>

#include "http_test_support.hpp"
#include "qel_test/fresh_thread.hpp"
#include "tollivar_test_support.hpp"

namespace qel_piece_tollivar::feed {
namespace {

SharedSnapshot snapshot_with_app(const std::string& token) {
    auto snapshot = std::make_shared<FeedSnapshot>();
    FeedApp app;
    app.token = token;
    app.name = {{"en", token}};
    app.page = "https://a.org";
    snapshot->feed.apps.push_back(app);
    return snapshot;
}

TEST(FeedState, ScriptedModeShowsOnlyTheShippedCopy) {
    testing::FeedSandbox sandbox;
    testing::put_file(sandbox.cache() / "apps.json",
                      R"({"schema": 1, "apps": [{"token": "cached", "name": {"en": "C"}, "page": "https://c.org"}]})");
    testing::put_file(sandbox.assets() / "apps.json",
                      R"({"schema": 1, "apps": [{"token": "shipped", "name": {"en": "S"}, "page": "https://s.org"}]})");
    sandbox.env.set("QEL_SCRIPT", "");
    EXPECT_FALSE(scripted_mode());
    qel_test::on_fresh_thread([] { EXPECT_EQ(feed_state()->feed.apps.at(0).token, "cached"); });
    sandbox.env.set("QEL_SCRIPT", "run.yaml");
    EXPECT_TRUE(scripted_mode());
    qel_test::on_fresh_thread([] {
        SharedSnapshot shown = feed_state();
        EXPECT_EQ(shown->feed.apps.at(0).token, "shipped");
        EXPECT_EQ(shown, scripted_snapshot());
        EXPECT_EQ(shown, load_cached_feed());
        maybe_refresh();
        // Nothing was made for the network side: the refresh record appears only now.
        EXPECT_FALSE(thread_feed_state().in_flight);
    });
}

TEST(FeedState, TheGateAllowsOneRefreshAtATimeAndWaitsNineHundredSeconds) {
    testing::FeedSandbox sandbox;
    qel_http_test::FutureDriver::shared();
    qel_test::on_fresh_thread([] {
        ASSERT_TRUE(refresh_due_at(10.0));
        EXPECT_FALSE(refresh_due_at(10.0)) << "a refresh is already running";
        // A failure clears the running mark only: due again at once.
        EXPECT_FALSE(publish_at(std::nullopt, 20.0));
        EXPECT_FALSE(thread_feed_state().last_refresh);
        ASSERT_TRUE(refresh_due_at(21.0));
        EXPECT_TRUE(publish_at(snapshot_with_app("a"), 100.0));
        EXPECT_FALSE(refresh_due_at(999.9));
        EXPECT_TRUE(refresh_due_at(1000.0));
    });
}

TEST(FeedState, PublishingReplacesTheSnapshotOnlyWhenTheContentChanged) {
    testing::FeedSandbox sandbox;
    qel_http_test::FutureDriver::shared();
    qel_test::on_fresh_thread([] {
        SharedSnapshot first = snapshot_with_app("a");
        ASSERT_TRUE(refresh_due_at(0.0));
        std::optional<qel_reactive::Signal<std::uint64_t>> revision = publish_at(first, 1.0);
        ASSERT_TRUE(revision);

        int runs = 0;
        SharedSnapshot seen;
        qel_reactive::with_owner(qel_reactive::root_owner(), [&] {
            qel_reactive::Effect effect([&] {
                seen = feed_state();
                ++runs;
            });
        });
        EXPECT_EQ(runs, 1);

        // Equal content with other validators: kept as it was, nothing to rebuild.
        auto equal = std::make_shared<FeedSnapshot>(*first);
        equal->validators.etag = "\"new\"";
        ASSERT_TRUE(refresh_due_at(1000.0));
        EXPECT_FALSE(publish_at(equal, 1001.0));
        EXPECT_EQ(thread_feed_state().last_refresh, 1001.0);
        EXPECT_EQ(feed_state(), first);
        EXPECT_FALSE(feed_state()->validators.etag);

        ASSERT_TRUE(refresh_due_at(2000.0));
        SharedSnapshot changed = snapshot_with_app("b");
        revision = publish_at(changed, 2001.0);
        ASSERT_TRUE(revision);
        revision->set(revision->get_untracked() + 1);
        qel_reactive::flush_now();
        EXPECT_EQ(runs, 2);
        EXPECT_EQ(seen, changed);
    });
}

}  // namespace
}  // namespace qel_piece_tollivar::feed
