#include "qel_core/tree/tree.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "qel/panic.hpp"
#include "qel/testing/capture_logger.hpp"
#include "qel_core/input/events.hpp"
#include "qel_core/menu/menu.hpp"
#include "qel_core/tree/frame.hpp"
#include "qel_core/tree/mount.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_reactive/reactive.hpp"
#include "qel_test/fresh_thread.hpp"
#include "qel_test/recording_tree.hpp"
#include "qel_test/with_tree.hpp"

namespace {

using qel_core::EventKind;
using qel_core::NativeEvent;
using qel_core::NodeId;
using qel_test::on_fresh_thread;
using qel_test::RecordingTree;
using qel_test::with_tree;
namespace tree = qel_core::tree;

std::string panic_message(const std::function<void()>& body) {
    try {
        body();
    } catch (const qel::Panic& panic) {
        return panic.what();
    }
    return "no panic";
}

TEST(TreeCall, WithoutTreeIsFatal) {
    on_fresh_thread([] {
        EXPECT_FALSE(tree::has_tree());
        EXPECT_EQ(panic_message([] { tree::contains(NodeId{1, 0}); }), "qel: no tree installed on this thread");
        EXPECT_EQ(panic_message([] {
                      tree::mount_element(NodeId{1, 0}, "qel.label", {}, {});
                  }),
                  "qel: no tree installed on this thread");
    });
}

TEST(TreeCall, ReentrantCallIsFatalAndReleasesTheTree) {
    with_tree([](RecordingTree&, NodeId root) {
        bool had_tree_inside = false;
        std::string message = panic_message([&] {
            tree::with_native_context([&](void*) {
                had_tree_inside = tree::has_tree();
                tree::contains(root);  // a tree call from inside a tree operation
            });
        });
        EXPECT_TRUE(had_tree_inside);
        EXPECT_NE(message.find("tree already borrowed"), std::string::npos) << message;
        EXPECT_TRUE(tree::contains(root));
    });
}

TEST(TreeCall, DeferInsideAnOperationRunsOnceTheTreeIsFree) {
    with_tree([](RecordingTree&, NodeId root) {
        std::vector<std::string> order;
        tree::defer([&] { order.push_back("outside"); });
        EXPECT_EQ(order, std::vector<std::string>{"outside"});
        order.clear();

        tree::with_native_context([&](void*) {
            tree::defer([&] {
                order.push_back("deferred");
                EXPECT_TRUE(tree::contains(root));  // a tree call, now allowed
            });
            order.push_back("operation");
        });
        order.push_back("returned");
        EXPECT_EQ(order, (std::vector<std::string>{"operation", "deferred", "returned"}));
    });
}

TEST(TreeCall, DispatchInsideAnOperationIsHandledByItsEpilogue) {
    with_tree([](RecordingTree& recording, NodeId root) {
        std::vector<std::string> order;
        tree::add_event_handler(root, tree::make_handler([&](const NativeEvent&) {
                                    order.push_back("handler");
                                    tree::set_tooltip(root, "handlers may call the tree");
                                }));
        tree::with_native_context([&](void*) {
            tree::dispatch_event(root, NativeEvent::simple(EventKind::ButtonPressed));
            order.push_back("operation");
        });
        order.push_back("returned");
        EXPECT_EQ(order, (std::vector<std::string>{"operation", "handler", "returned"}));
        EXPECT_EQ(recording.at(root).tooltip, "handlers may call the tree");

        // Outside any tree call the event is handled before dispatch returns.
        tree::dispatch_event(root, NativeEvent::simple(EventKind::ButtonPressed));
        EXPECT_EQ(order.back(), "handler");
    });
}

TEST(TreeCall, DeferredTasksChainAndFailuresAreContained) {
    on_fresh_thread([] {
        qel::testing::CaptureLogger* logs = qel::testing::CaptureLogger::install();
        ASSERT_NE(logs, nullptr);
        logs->clear();
        RecordingTree::install();
        std::vector<int> order;
        tree::with_native_context([&](void*) {
            tree::defer([&] {
                order.push_back(1);
                tree::defer([&] { order.push_back(3); });
            });
            tree::defer([] { qel::panic("boom"); });
            tree::defer([&] { order.push_back(2); });
        });
        EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
        EXPECT_EQ(logs->count(qel::log::Level::Warn, "panicked and was contained — the app continues"), 1u);
        EXPECT_EQ(logs->count(qel::log::Level::Warn, "Cause: boom"), 1u);
    });
}

TEST(Settle, EventsPostedDuringTheFlushAreHandledInAnotherCycle) {
    with_tree([](RecordingTree&, NodeId root) {
        int publications = 0;
        tree::settle_hooks().publish_route = [&] { ++publications; };
        qel_reactive::Signal<int> phase{0};
        std::vector<std::string> seen;
        tree::add_event_handler(root, tree::make_handler([&](const NativeEvent&) { seen.push_back("size"); }));
        // A service writes a signal outside any batch; the effect runs in the pass's flush and
        // dispatches an event of its own.
        tree::set_app_event_route(EventKind::Lifecycle, [&](std::uint64_t, NativeEvent event) {
            seen.push_back("phase");
            phase.set(*event.as<std::uint8_t>());
        });
        qel_reactive::Effect effect([&] {
            if (phase.get() > 0) {
                tree::dispatch_event(root, NativeEvent{EventKind::SizeChanged, qel_core::event::Pair{1, 2}});
            }
        });
        std::uint64_t before = tree::settle_count();
        int publications_before = publications;

        tree::dispatch_event(qel_core::kAppTarget, NativeEvent{EventKind::Lifecycle, std::uint8_t{2}});
        EXPECT_EQ(seen, (std::vector<std::string>{"phase", "size"}));
        EXPECT_EQ(tree::settle_count() - before, 2u);
        EXPECT_EQ(publications - publications_before, 4);  // start and end of each cycle
    });
}

TEST(Settle, DrainsEventsPostedByHandlersWithoutNesting) {
    with_tree([](RecordingTree& recording, NodeId root) {
        NodeId other = tree::mount_element(root, "qel.button", {}, {});
        std::vector<std::string> heard;
        tree::add_event_handler(root, tree::make_handler([&](const NativeEvent&) {
                                    heard.push_back("root");
                                    std::uint64_t count = tree::settle_count();
                                    tree::dispatch_event(other, NativeEvent::simple(EventKind::ButtonPressed));
                                    tree::settle();  // a pass is running: nothing is handled twice or out of order
                                    EXPECT_EQ(tree::settle_count(), count);
                                    heard.push_back("root done");
                                }));
        tree::add_event_handler(other, tree::make_handler([&](const NativeEvent&) { heard.push_back("other"); }));
        recording.dispatch(root, NativeEvent::simple(EventKind::ButtonPressed));
        EXPECT_EQ(heard, (std::vector<std::string>{"root", "root done", "other"}));
    });
}

TEST(Settle, ApplicationEventsGoToTheirServices) {
    on_fresh_thread([] {
        qel::testing::CaptureLogger* logs = qel::testing::CaptureLogger::install();
        ASSERT_NE(logs, nullptr);
        logs->clear();
        RecordingTree& recording = RecordingTree::install();
        NodeId root = recording.make_root();
        std::vector<std::string> seen;
        tree::add_event_handler(root, tree::make_handler([&](const NativeEvent& event) {
                                    seen.push_back("element " + std::to_string(qel_core::wire_number(event.kind)));
                                }));
        tree::set_app_event_route(EventKind::BackRequested,
                                  [&](std::uint64_t, NativeEvent) { seen.push_back("back"); });
        tree::set_app_event_route(EventKind::Lifecycle, [&](std::uint64_t, NativeEvent event) {
            seen.push_back("phase " + std::to_string(*event.as<std::uint8_t>()));
        });

        tree::dispatch_event(qel_core::kAppTarget, NativeEvent{EventKind::BackRequested, true});
        tree::dispatch_event(root, NativeEvent{EventKind::BackRequested, true});  // an element's back is input
        tree::dispatch_event(root, NativeEvent{EventKind::Lifecycle, std::uint8_t{7}});
        EXPECT_EQ(seen, (std::vector<std::string>{"back", "element 33", "phase 7"}));

        // The pointer kind signal is created by its first event and takes the event's value.
        tree::dispatch_event(qel_core::kAppTarget, NativeEvent{EventKind::PointerKind, std::uint32_t{2}});
        EXPECT_EQ(tree::pointer_kind_signal().get_untracked(), 2u);

        // Menu actions run the registered command; an unknown id is a warning.
        int runs = 0;
        std::uint64_t command =
            qel_core::menu::register_command(std::make_shared<const std::function<void()>>([&] { ++runs; }));
        std::uint64_t unknown = command + 1000;
        tree::dispatch_event(qel_core::kAppTarget, NativeEvent{EventKind::MenuAction, command});
        tree::dispatch_event(qel_core::kAppTarget, NativeEvent{EventKind::MenuAction, unknown});
        EXPECT_EQ(runs, 1);
        EXPECT_EQ(logs->count(qel::log::Level::Warn, "menu action " + std::to_string(unknown) + " has no handler"), 1u);
    });
}

TEST(Settle, AFailingHandlerIsContainedAndTheQueueGoesOn) {
    on_fresh_thread([] {
        qel::testing::CaptureLogger* logs = qel::testing::CaptureLogger::install();
        ASSERT_NE(logs, nullptr);
        logs->clear();
        RecordingTree& recording = RecordingTree::install();
        NodeId root = recording.make_root();
        NodeId thrower = tree::mount_element(root, "qel.button", {}, {});
        int later = 0;
        tree::add_event_handler(thrower, tree::make_handler([](const NativeEvent&) { qel::panic("handler failed"); }));
        tree::add_event_handler(root, tree::make_handler([&](const NativeEvent&) { ++later; }));
        tree::with_native_context([&](void*) {
            tree::dispatch_event(thrower, NativeEvent::simple(EventKind::ButtonPressed));
            tree::dispatch_event(root, NativeEvent::simple(EventKind::ButtonPressed));
        });
        EXPECT_EQ(later, 1);
        EXPECT_EQ(logs->count(qel::log::Level::Warn, "Cause: handler failed"), 1u);
        tree::dispatch_event(root, NativeEvent::simple(EventKind::ButtonPressed));  // not stuck "settling"
        EXPECT_EQ(later, 2);
    });
}

}  // namespace

namespace {

struct CounterPart {
    int value = 0;
};
struct OtherPart {
    std::string text = "fresh";
};

TEST(TreeStateParts, EachModuleGetsOneRecordPerThread) {
    auto& state = qel_core::tree::TreeState::get();
    state.part<CounterPart>().value = 5;
    EXPECT_EQ(state.part<CounterPart>().value, 5);
    EXPECT_EQ(state.part<OtherPart>().text, "fresh");
    std::thread other([] { EXPECT_EQ(qel_core::tree::TreeState::get().part<CounterPart>().value, 0); });
    other.join();
}

}  // namespace

// What the tree state holds may reach the state again as it goes: a frame request's release removes
// its frame source, one module's record releases through another's. It all goes while the state can
// still be reached, at the thread's end and at `tear_down` before it.
namespace {

int g_later_parts_released = 0;

struct LaterPart {
    ~LaterPart() { ++g_later_parts_released; }
};

// A module's record whose release builds another module's record and removes a frame source.
struct ReachingPart {
    std::uint64_t source = 0;
    ~ReachingPart() {
        (void)qel_core::tree::TreeState::get().part<LaterPart>();
        qel_core::frame::remove_source(source);
    }
};

void hold_a_reaching_part() {
    auto& part = qel_core::tree::TreeState::get().part<ReachingPart>();
    part.source = qel_core::frame::register_source([](qel_core::frame::FrameInfo) {});
}

TEST(TreeStateTeardown, WhatTheStateHoldsMayReachItAsTheThreadEnds) {
    EXPECT_EXIT(
        {
            g_later_parts_released = 0;
            std::thread ending(hold_a_reaching_part);
            ending.join();
            std::exit(g_later_parts_released == 1 ? 0 : 2);
        },
        testing::ExitedWithCode(0), "");
}

// Built before the tree state, so released after it at the thread's end.
struct EarlierRelease {
    std::uint64_t source = 0;
    ~EarlierRelease() { qel_core::frame::remove_source(source); }
};

TEST(TreeStateTeardown, AFrameSourceReleasedAfterTheStateWentIsLetGoQuietly) {
    EXPECT_EXIT(
        {
            std::thread ending([] {
                thread_local EarlierRelease release;
                release.source = qel_core::frame::register_source([](qel_core::frame::FrameInfo) {});
            });
            ending.join();
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
}

TEST(TreeStateTeardown, TearDownLetsGoOfTheTreeAndEveryPartAndTheStateStaysUsable) {
    with_tree([](RecordingTree&, NodeId) {
        g_later_parts_released = 0;
        hold_a_reaching_part();
        tree::TreeState::get().part<CounterPart>().value = 3;
        tree::tear_down();
        EXPECT_FALSE(tree::has_tree());
        // Built while the parts went, and gone as well.
        EXPECT_EQ(g_later_parts_released, 1);
        EXPECT_EQ(tree::TreeState::get().part<CounterPart>().value, 0);
        tree::tear_down();
        EXPECT_EQ(g_later_parts_released, 1);
    });
}

}  // namespace
