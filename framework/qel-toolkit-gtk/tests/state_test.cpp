// The event sink and the registries of the per-thread block that need no widgets.

#include "qel_toolkit_gtk/state.hpp"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "qel/panic.hpp"
#include "qel_test/fresh_thread.hpp"
#include "qel_toolkit_gtk/events.hpp"

namespace qel_toolkit_gtk {
namespace {

using qel_core::EventKind;
using qel_core::NativeEvent;

struct Seen {
    std::uint64_t target;
    EventKind kind;
};

TEST(EventSink, EventsBeforeTheSinkAreDroppedAndLaterOnesArriveInCallOrder) {
    qel_test::on_fresh_thread([] {
        emit_event(5, native_event::text_changed("lost"));  // no sink yet: nothing happens

        std::vector<Seen> seen;
        set_event_sink([&](std::uint64_t target, NativeEvent event) {
            seen.push_back({target, event.kind});
            // A sink may emit from inside its own call.
            if (event.kind == EventKind::ButtonPressed) emit_event(target + 1, native_event::toggle(true));
        });
        emit_event(1, native_event::click());
        emit_event(qel_core::kAppTarget, native_event::lifecycle(qel_core::lifecycle::Phase::DidBecomeActive));
        ASSERT_EQ(seen.size(), 3u);
        EXPECT_EQ(seen[0].target, 1u);
        EXPECT_EQ(seen[1].target, 2u);
        EXPECT_EQ(seen[1].kind, EventKind::SwitchFlipped);
        EXPECT_EQ(seen[2].target, qel_core::kAppTarget);
    });
}

TEST(EventSink, ASinkThatReplacesItselfFinishesItsCallAndLaterEventsGoToTheNewOne) {
    qel_test::on_fresh_thread([] {
        std::vector<std::string> calls;
        set_event_sink([&](std::uint64_t, NativeEvent) {
            calls.push_back("old");
            set_event_sink([&](std::uint64_t, NativeEvent) { calls.push_back("new"); });
            calls.push_back("old finished");
        });
        emit_event(1, native_event::click());
        emit_event(1, native_event::click());
        EXPECT_EQ(calls, (std::vector<std::string>{"old", "old finished", "new"}));
    });
}

TEST(EventSink, ReplacingTheSinkWhileAnEmissionReadsTheSlotIsFatal) {
    qel_test::on_fresh_thread([] {
        auto slot = toolkit_state().event_sink.borrow();
        EXPECT_THROW(set_event_sink([](std::uint64_t, NativeEvent) {}), qel::Panic);
    });
}

TEST(Presentations, CancellingCallsTheCallbackWithCodeThreeOnceAndClosesTheId) {
    qel_test::on_fresh_thread([] {
        ToolkitState& state = toolkit_state();
        std::vector<std::uint8_t> responses;
        state.presentation_callbacks.borrow_mut()->emplace(9,
                                                           std::make_shared<const std::function<void(std::uint8_t)>>(
                                                               [&](std::uint8_t code) { responses.push_back(code); }));
        state.open_presentations.borrow_mut()->insert(9);
        state.open_presentations.borrow_mut()->insert(10);

        cancel_timer(9);
        cancel_timer(9);
        EXPECT_EQ(responses, std::vector<std::uint8_t>{3});
        // No callback: nothing runs, but the id still leaves the open set.
        cancel_timer(10);
        EXPECT_TRUE(state.open_presentations.borrow()->empty());
        EXPECT_TRUE(state.presentation_callbacks.borrow()->empty());
    });
}

TEST(ImageTable, ACancelledIdLeavesNoEntry) {
    qel_test::on_fresh_thread([] {
        store_image(4, ImageEntry{{}, {}, 20, 10, 2, qel_spec::ImageFormat::Png, true});
        EXPECT_EQ(pending_load_state(4), (PendingLoadState{20, 10, 2, qel_spec::ImageFormat::Png, true}));
        cancel_pending_load(4);
        EXPECT_EQ(pending_load_state(4), std::nullopt);
        cancel_pending_load(4);
        EXPECT_EQ(pending_load_state(77), std::nullopt);
    });
}

// An image still held when its thread ends is let go after the backend's state, when the reactive
// runtime that holds it is torn down: that release finds the table gone with its images and does
// nothing, rather than reaching the state being destroyed.
TEST(ImageTable, AnImageReleasedAfterTheThreadsBackendStateWentIsNoFault) {
    struct ReleasedLate {
        ~ReleasedLate() { cancel_pending_load(9); }
    };
    bool released = false;
    std::thread([&released] {
        // Built before the backend's state, so torn down after it.
        thread_local ReleasedLate holder;
        (void)&holder;
        store_image(9, ImageEntry{{}, {}, 20, 10, 2, qel_spec::ImageFormat::Png, true});
        released = true;
    }).join();
    EXPECT_TRUE(released);
}

TEST(Covers, EscapeWithNoCoverLetsTheKeyPassAndEmitsNothing) {
    qel_test::on_fresh_thread([] {
        int events = 0;
        set_event_sink([&](std::uint64_t, NativeEvent) { ++events; });
        EXPECT_FALSE(dismiss_top_cover_on_escape());
        EXPECT_EQ(events, 0);
        // With no covers, laying them out touches nothing.
        layout_covers(800, 481);
        EXPECT_EQ(events, 0);
    });
}

TEST(ToolkitState, AThreadThatNeverTouchesTheBackendBuildsNothing) {
    qel_test::on_fresh_thread([] {
        EXPECT_FALSE(toolkit_state_alive());
        (void)toolkit_state();
        EXPECT_TRUE(toolkit_state_alive());
    });
}

}  // namespace
}  // namespace qel_toolkit_gtk
