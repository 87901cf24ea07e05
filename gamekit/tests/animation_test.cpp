#include "gamekit/animation.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "qel/panic.hpp"
#include "qel_core/tree/frame.hpp"
#include "qel_core/layout/decorators.hpp"
#include "qel_core/toolbar/toolbar.hpp"
#include "qel_pieces/leaves.hpp"
#include "qel_reactive/reactive.hpp"
#include "qel_test/framed_tree.hpp"
#include "qel_test/fresh_thread.hpp"
#include "qel_test/recording_tree.hpp"

namespace {

using qel_core::NodeId;
using qel_core::frame::Duration;
using qel_core::frame::FrameTick;
using qel_test::FramedTree;
using qel_test::on_fresh_thread;
using qel_test::RecordingTree;

// A screen with an animator whose condition reads `running` and `wake`, and whose tick records
// every frame and answers stop while `stop` is set.
struct Screen {
    FramedTree& tree = RecordingTree::install_as<FramedTree>();
    NodeId root = tree.make_root();
    qel_reactive::Signal<bool> running;
    qel_reactive::Trigger wake = qel_reactive::create_trigger();
    std::shared_ptr<std::vector<FrameTick>> ticks = std::make_shared<std::vector<FrameTick>>();
    std::shared_ptr<bool> stop = std::make_shared<bool>(false);
    // Lives as long as the tick does.
    std::shared_ptr<int> tick_token = std::make_shared<int>(0);
    std::shared_ptr<int> condition_runs = std::make_shared<int>(0);
    qel_reactive::OwnerKey owner = qel_reactive::create_child_owner();
    NodeId placeholder;

    explicit Screen(bool initially) : running(initially) {
        qel_core::frame::set_frame_host(std::make_shared<qel_core::frame::TreeFrameHost>());
        placeholder = qel_reactive::with_owner(owner, [&] { return qel_pieces::build(make_animator(), root); });
    }

    qel_pieces::BoxedPiece make_animator() {
        auto running_signal = running;
        auto wake_trigger = wake;
        auto runs = condition_runs;
        return gamekit::animation::animator(
            [running_signal, wake_trigger, runs] {
                ++*runs;
                qel_reactive::track(wake_trigger);
                return running_signal.get();
            },
            [ticks = ticks, stop = stop, token = tick_token](const FrameTick& tick) {
                ticks->push_back(tick);
                return *stop;
            });
    }

    void set_running(bool value) {
        running.set(value);
        qel_reactive::flush_now();
    }
    void notify_wake() {
        qel_reactive::notify(wake);
        qel_reactive::flush_now();
    }
};

Duration seconds(std::uint64_t whole, std::uint32_t nanos = 0) { return Duration{whole, nanos}; }

TEST(Animator, TicksOnlyWhileTheConditionHoldsAndResumesWithDeltaZero) {
    on_fresh_thread([] {
        Screen screen(false);
        // False at setup: nothing subscribed, no frame asked for.
        EXPECT_TRUE(screen.tree.open_requests().empty());
        screen.tree.frame(0.5);
        EXPECT_TRUE(screen.ticks->empty());

        screen.set_running(true);
        // The frame clock is that of the scope node current while the screen was built.
        EXPECT_EQ(screen.tree.open_requests(), std::vector<NodeId>{qel_core::toolbar::current_scope()});
        screen.tree.frame(1.0);
        screen.tree.frame(1.5);
        ASSERT_EQ(screen.ticks->size(), 2u);
        EXPECT_EQ((*screen.ticks)[0].delta, seconds(0));
        EXPECT_EQ((*screen.ticks)[1].time, seconds(1, 500'000'000));
        EXPECT_EQ((*screen.ticks)[1].delta, seconds(0, 500'000'000));

        screen.set_running(false);
        EXPECT_TRUE(screen.tree.open_requests().empty());
        screen.tree.frame(2.0);
        EXPECT_EQ(screen.ticks->size(), 2u);

        // Resumed after a long pause: the same subscription (a second one would have found its tick
        // given away and panicked), and the pause does not show up as a delta.
        screen.set_running(true);
        screen.tree.frame(60.0);
        screen.tree.frame(60.25);
        ASSERT_EQ(screen.ticks->size(), 4u);
        EXPECT_EQ((*screen.ticks)[2].delta, seconds(0));
        EXPECT_EQ((*screen.ticks)[3].delta, seconds(0, 250'000'000));

        // A change that leaves the condition true neither restarts the delta nor doubles the ticks.
        screen.notify_wake();
        screen.tree.frame(60.5);
        ASSERT_EQ(screen.ticks->size(), 5u);
        EXPECT_EQ((*screen.ticks)[4].delta, seconds(0, 250'000'000));
    });
}

TEST(Animator, AStoppedTickWaitsForAChangeThatLeavesTheConditionTrue) {
    on_fresh_thread([] {
        Screen screen(true);
        screen.tree.frame(1.0);
        *screen.stop = true;
        screen.tree.frame(1.1);
        ASSERT_EQ(screen.ticks->size(), 2u);
        *screen.stop = false;
        // Paused although the condition still holds: no frame asked for, none delivered.
        EXPECT_TRUE(screen.tree.open_requests().empty());
        screen.tree.frame(1.2);
        EXPECT_EQ(screen.ticks->size(), 2u);

        // A change that leaves the condition false keeps it paused.
        screen.set_running(false);
        screen.notify_wake();
        screen.tree.frame(1.3);
        EXPECT_EQ(screen.ticks->size(), 2u);

        screen.set_running(true);
        screen.tree.frame(4.0);
        ASSERT_EQ(screen.ticks->size(), 3u);
        EXPECT_EQ((*screen.ticks)[2].delta, seconds(0));

        // Stopped again, then woken by a trigger the condition reads while it stays true.
        *screen.stop = true;
        screen.tree.frame(4.5);
        *screen.stop = false;
        screen.tree.frame(4.6);
        EXPECT_EQ(screen.ticks->size(), 4u);
        screen.notify_wake();
        screen.tree.frame(5.0);
        ASSERT_EQ(screen.ticks->size(), 5u);
        EXPECT_EQ((*screen.ticks)[4].delta, seconds(0));
    });
}

TEST(Animator, EndsWithItsOwnerScope) {
    struct Case {
        std::string name;
        bool paused_at_end;
    };
    for (const Case& c : {Case{"running", false}, Case{"paused", true}}) {
        on_fresh_thread([&] {
            Screen screen(true);
            screen.tree.frame(1.0);
            if (c.paused_at_end) screen.set_running(false);
            std::weak_ptr<int> tick_alive = screen.tick_token;
            screen.tick_token.reset();
            int runs_before = *screen.condition_runs;

            qel_reactive::dispose_owner(screen.owner);
            EXPECT_TRUE(tick_alive.expired()) << c.name << ": the frame clock let go of the tick";
            EXPECT_TRUE(screen.tree.open_requests().empty()) << c.name;

            screen.set_running(true);
            screen.notify_wake();
            screen.tree.frame(2.0);
            EXPECT_EQ(screen.ticks->size(), 1u) << c.name;
            EXPECT_EQ(*screen.condition_runs, runs_before) << c.name << ": the effect ended too";
        });
    }
}

TEST(Animator, MountsAnEmptyZeroSizedLabelAndSetsUpOnFirstMountOnly) {
    on_fresh_thread([] {
        Screen screen(true);
        const auto& placeholder = screen.tree.at(screen.placeholder);
        auto frame = std::dynamic_pointer_cast<qel_core::layout::FrameLayout>(placeholder.layout);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->width, 0.0);
        EXPECT_EQ(frame->height, 0.0);
        std::vector<NodeId> children = screen.tree.children_of(screen.placeholder);
        ASSERT_EQ(children.size(), 1u);
        EXPECT_EQ(screen.tree.at(children[0]).kind, "qel.label");
        const auto* label = screen.tree.props_as<qel_pieces::leaves::LabelProps>(children[0]);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text, "");

        // Mounting the same piece twice subscribes once: one tick per frame.
        qel_pieces::BoxedPiece piece = screen.make_animator();
        qel_reactive::with_owner(screen.owner, [&] {
            piece->build(screen.root);
            piece->build(screen.root);
        });
        screen.ticks->clear();
        screen.tree.frame(1.0);
        EXPECT_EQ(screen.ticks->size(), 2u);  // the first animator and this one, each once
    });
}

TEST(Animator, ASecondSubscriptionOfOneSetupIsAProgrammingError) {
    on_fresh_thread([] {
        RecordingTree::install().make_root();
        auto subscription = std::make_shared<std::optional<std::uint64_t>>();
        auto tick = std::make_shared<std::optional<gamekit::animation::Tick>>(
            gamekit::animation::Tick([](const FrameTick&) { return false; }));
        gamekit::animation::Condition always = [] { return true; };
        NodeId host = qel_core::toolbar::current_scope();
        gamekit::animation::subscribe(always, subscription, host, tick);
        ASSERT_TRUE(subscription->has_value());
        // The cell lost its id (released) while the effect still runs: the tick is gone for good.
        gamekit::animation::release(subscription);
        EXPECT_FALSE(subscription->has_value());
        try {
            gamekit::animation::subscribe(always, subscription, host, tick);
            FAIL() << "expected a panic";
        } catch (const qel::Panic& panic) {
            EXPECT_NE(std::string(panic.what()).find("one subscription per scope"), std::string::npos);
        }
    });
}

}  // namespace
