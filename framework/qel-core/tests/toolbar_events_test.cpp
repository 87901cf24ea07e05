#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "qel/testing/capture_logger.hpp"
#include "qel_core/menu/menu.hpp"
#include "qel_core/input/native_event.hpp"
#include "qel_core/toolbar/toolbar.hpp"
#include "qel_core/tree/tree.hpp"
#include "qel_core/windows/window_root.hpp"
#include "qel_reactive/reactive.hpp"
#include "qel_test/fresh_thread.hpp"
#include "qel_test/recording_tree.hpp"
#include "toolbar_fixture.hpp"

namespace {

using namespace toolbar_test;
using qel_core::NodeId;
namespace toolbar = qel_core::toolbar;
namespace tree = qel_core::tree;
using Event = toolbar::ToolbarEvent;

// A handler that appends "<name>:<what it got>" to a shared log.
toolbar::Handler logging_handler(std::vector<std::string>& log, std::string name) {
    return std::make_shared<const std::function<void(const Event&)>>([&log, name](const Event& event) {
        std::string what;
        if (const auto* typed = std::get_if<Event::TextChanged>(&event.value)) what = "typed " + typed->text;
        if (const auto* submitted = std::get_if<Event::Submitted>(&event.value)) what = "submitted " + submitted->text;
        if (const auto* toggled = std::get_if<Event::Toggled>(&event.value)) what = toggled->on ? "on" : "off";
        if (const auto* selected = std::get_if<Event::Selected>(&event.value)) {
            what = "selected " + std::to_string(selected->index);
        }
        log.push_back(name + ":" + what);
    });
}

// The first item with the id in the bars; fails the test when there is none.
ToolbarItem bar_item(const std::string& id) {
    for (const ToolbarItem& item : toolbar::snapshot()) {
        if (item.id == id) return item;
    }
    ADD_FAILURE() << "no bar item " << id;
    return {};
}

TEST(ToolbarEvents, AStableHandleReachesTheHandlerOfTheRebuiltPiece) {
    qel_test::on_fresh_thread([] {
        qel_test::RecordingTree& recording = qel_test::RecordingTree::install();
        recording.make_root();
        std::vector<std::string> log;
        std::uint64_t first = toolbar::register_item(logging_handler(log, "first"));
        toolbar::ScopeId scope = toolbar::install_scope({}, {toggle("t", false, first)});
        std::uint64_t stable = bar_item("t").action;
        EXPECT_NE(stable, first);

        std::uint64_t second = toolbar::register_item(logging_handler(log, "second"));
        toolbar::replace_items(scope, {toggle("t", false, second)});
        EXPECT_EQ(bar_item("t").action, stable);
        EXPECT_FALSE(toolbar::lookup_handler(first).has_value());

        std::size_t calls = recording.header_item_calls.size() + recording.toolbar_item_updates.size();
        toolbar::handle_event(stable, Event{Event::Toggled{true}});
        EXPECT_EQ(log, (std::vector<std::string>{"second:on"}));
        // Every copy on this side now says on; the widget already did, so nothing is sent.
        EXPECT_TRUE(bar_item("t").kind.as<qel_core::toolbar::ToggleKind>()->on);
        toolbar::mark_dirty();
        EXPECT_EQ(recording.header_item_calls.size() + recording.toolbar_item_updates.size(), calls);

        // The same event arriving the way the backend reports it: queued app-level event 45.
        recording.dispatch_to_app(
            qel_core::NativeEvent{qel_core::EventKind::ToolbarItem,
                                  qel_core::event::Keyed{stable, qel_core::AnyValue(Event{Event::Toggled{false}})}});
        EXPECT_EQ(log, (std::vector<std::string>{"second:on", "second:off"}));
        EXPECT_FALSE(bar_item("t").kind.as<qel_core::toolbar::ToggleKind>()->on);
    });
}

TEST(ToolbarEvents, SubmissionsAndMisfittingEventsChangeNoCopyButReachTheHandler) {
    qel_test::on_fresh_thread([] {
        qel_test::RecordingTree& recording = qel_test::RecordingTree::install();
        recording.make_root();
        std::vector<std::string> log;
        std::uint64_t find = toolbar::register_item(logging_handler(log, "find"));
        std::uint64_t mode = toolbar::register_item(logging_handler(log, "mode"));
        toolbar::ScopeId scope =
            toolbar::install_scope({}, {search("s", "cat", find), segmented("g", {"a", "b"}, 0, mode)});
        std::vector<ToolbarItem> before = toolbar::snapshot();

        toolbar::handle_event(bar_item("s").action, Event{Event::Submitted{"dog"}});
        toolbar::handle_event(bar_item("g").action, Event{Event::Selected{2}});
        toolbar::handle_event(bar_item("g").action, Event{Event::TextChanged{"x"}});
        EXPECT_EQ(log, (std::vector<std::string>{"find:submitted dog", "mode:selected 2", "mode:typed x"}));
        EXPECT_EQ(toolbar::snapshot(), before);
        // Neither the scope nor the sent bar changed either: a pass finds nothing to send.
        std::size_t updates = recording.toolbar_item_updates.size();
        toolbar::mark_dirty();
        EXPECT_EQ(recording.toolbar_item_updates.size(), updates);

        // A typed change does reach the scope, so the piece's own list carries it into later passes.
        toolbar::handle_event(bar_item("s").action, Event{Event::TextChanged{"cow"}});
        toolbar::relabel_items(scope, {{"Search", std::nullopt}});
        EXPECT_EQ(bar_item("s").kind.as<qel_core::toolbar::SearchKind>()->text, "cow");
        ASSERT_EQ(recording.toolbar_item_updates.size(), updates + 1);  // only the relabel
        EXPECT_EQ(recording.toolbar_item_updates.back().second,
                  (ToolbarItemUpdate{"s", ToolbarItemUpdate::SetLabel{"Search", std::nullopt}}));
    });
}

TEST(ToolbarEvents, AutomationShowsTheTextBeforeTheHandlerRuns) {
    qel_test::on_fresh_thread([] {
        qel_test::RecordingTree& recording = qel_test::RecordingTree::install();
        NodeId main = recording.make_root();
        std::vector<std::string> log;
        std::size_t updates_seen = 0;
        auto handler = std::make_shared<const std::function<void(const Event&)>>([&](const Event& event) {
            updates_seen = recording.toolbar_item_updates.size();
            log.push_back(std::get<Event::TextChanged>(event.value).text);
        });
        toolbar::install_scope({}, {search("s", "", toolbar::register_item(handler))});
        std::uint64_t stable = bar_item("s").action;

        // Typed by the user: the field shows it already, so nothing is sent.
        toolbar::handle_event(stable, Event{Event::TextChanged{"typed"}});
        EXPECT_EQ(updates_seen, 0u);

        toolbar::apply_update_for_automation(stable, Event{Event::TextChanged{"auto"}});
        EXPECT_EQ(updates_seen, 1u);
        EXPECT_EQ(recording.toolbar_item_updates[0],
                  std::make_pair(main, ToolbarItemUpdate{"s", ToolbarItemUpdate::SetText{"auto"}}));
        EXPECT_EQ(log, (std::vector<std::string>{"typed", "auto"}));
        EXPECT_EQ(recording.header_bars[main], toolbar::snapshot());
        toolbar::mark_dirty();
        EXPECT_EQ(recording.toolbar_item_updates.size(), 1u);
    });
}

TEST(ToolbarEvents, AnEventForARemovedItemIsDroppedSilently) {
    qel_test::on_fresh_thread([] {
        qel::testing::CaptureLogger* logs = qel::testing::CaptureLogger::install();
        ASSERT_NE(logs, nullptr);
        logs->clear();
        qel_test::RecordingTree::install().make_root();
        std::vector<std::string> log;
        std::uint64_t handler = toolbar::register_item(logging_handler(log, "h"));
        toolbar::ScopeId scope = toolbar::install_scope({}, {toggle("old", false, handler)});
        std::uint64_t stable = bar_item("old").action;
        // The handler stays registered under another item, but the old item's route is gone.
        toolbar::replace_items(scope, {toggle("new", false, handler)});
        ASSERT_TRUE(toolbar::lookup_handler(handler).has_value());
        toolbar::handle_event(stable, Event{Event::Toggled{true}});
        EXPECT_TRUE(log.empty());
        EXPECT_FALSE(bar_item("new").kind.as<qel_core::toolbar::ToggleKind>()->on);
        EXPECT_EQ(logs->count(qel::log::Level::Warn, "") + logs->count(qel::log::Level::Error, ""), 0u);

        // A handle in no bar still reaches a handler registered under it.
        toolbar::handle_event(handler, Event{Event::Toggled{true}});
        EXPECT_EQ(log, (std::vector<std::string>{"h:on"}));
        // Handle 0 names no item, even though items without an action carry 0.
        toolbar::install_scope({}, {toggle("inert", false)});
        toolbar::handle_event(0, Event{Event::Toggled{true}});
        EXPECT_FALSE(bar_item("inert").kind.as<qel_core::toolbar::ToggleKind>()->on);
    });
}

TEST(ToolbarEvents, HandlersRunInOneBatch) {
    qel_test::on_fresh_thread([] {
        qel_test::RecordingTree& recording = qel_test::RecordingTree::install();
        recording.make_root();
        qel_reactive::Signal<int> value{0};
        std::vector<int> seen;
        qel_reactive::Effect effect([&] { seen.push_back(value.get()); });
        toolbar::ScopeId scope = 0;
        std::uint64_t id = 0;
        std::size_t calls_in_handler = 0;
        auto handler = std::make_shared<const std::function<void(const Event&)>>([&](const Event&) {
            value.set(1);
            value.set(2);
            toolbar::replace_items(scope, {toggle("t", true, id), button("extra")});
            calls_in_handler = recording.header_item_calls.size();
        });
        id = toolbar::register_item(handler);
        scope = toolbar::install_scope({}, {toggle("t", false, id)});
        toolbar::handle_event(bar_item("t").action, Event{Event::Toggled{true}});
        EXPECT_EQ(seen, (std::vector<int>{0, 2}));
        EXPECT_EQ(calls_in_handler, 1u);  // the rebuild waited for the handler to return
        EXPECT_EQ(recording.header_item_calls.size(), 2u);
    });
}

TEST(ToolbarEvents, TheSnapshotListsWindowsInTheOrderTheyGotABar) {
    qel_test::on_fresh_thread([] {
        qel_test::RecordingTree& recording = qel_test::RecordingTree::install();
        NodeId main = recording.make_root();
        NodeId second = recording.make_root();
        tree::with_window_root(second, [] {
            toolbar::install_scope({}, {button("s1"), button("s0", 0, ToolbarPlacement::Leading)});
        });
        toolbar::install_scope({}, {button("m")});
        EXPECT_EQ(ids(toolbar::snapshot()), (std::vector<std::string>{"s0", "s1", "m"}));
        toolbar::forget_window(second);
        EXPECT_EQ(ids(toolbar::snapshot()), (std::vector<std::string>{"m"}));
        (void)main;
    });
}

TEST(ToolbarEvents, ButtonHandlesActivateTheCurrentCommand) {
    qel_test::on_fresh_thread([] {
        qel_test::RecordingTree::install().make_root();
        std::vector<std::string> ran;
        auto command = [&](std::string name) {
            return qel_core::menu::register_command(
                std::make_shared<const std::function<void()>>([&ran, name] { ran.push_back(name); }));
        };
        toolbar::ScopeId scope = toolbar::install_scope({}, {button("go", command("first"))});
        std::uint64_t stable = bar_item("go").action;
        toolbar::replace_items(scope, {button("go", command("second"))});
        qel_core::menu::activate_item(stable);
        EXPECT_EQ(ran, (std::vector<std::string>{"second"}));
    });
}

}  // namespace
