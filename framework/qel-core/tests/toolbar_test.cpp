#include "qel_core/toolbar/toolbar.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "qel_core/menu/menu.hpp"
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
using U = ToolbarItemUpdate;

toolbar::Handler recording_handler(std::vector<toolbar::ToolbarEvent>& into) {
    return std::make_shared<const std::function<void(const toolbar::ToolbarEvent&)>>(
        [&into](const toolbar::ToolbarEvent& event) { into.push_back(event); });
}

qel_core::menu::CommandId command_counting(int& runs) {
    return qel_core::menu::register_command(std::make_shared<const std::function<void()>>([&runs] { ++runs; }));
}

TEST(ToolbarScopeStack, FallsBackToTheWindowBeingBuiltThenTheRoot) {
    qel_test::on_fresh_thread([] {
        // Without a tree the queries still answer, with the empty id.
        EXPECT_EQ(toolbar::current_scope(), NodeId{});
        EXPECT_EQ(toolbar::scope_stack_top(), std::make_pair(false, NodeId{}));
        EXPECT_EQ(toolbar::owner_node(), NodeId{});
        EXPECT_EQ(toolbar::scope_style(), toolbar::ToolbarPlacement::Default);
        EXPECT_EQ(toolbar::scope_predicate(), nullptr);

        qel_test::RecordingTree& recording = qel_test::RecordingTree::install();
        NodeId main = recording.make_root();
        NodeId second = recording.make_root();
        EXPECT_EQ(toolbar::current_scope(), main);
        EXPECT_EQ(toolbar::owner_node(), main);

        tree::with_window_root(second, [&] {
            EXPECT_EQ(toolbar::current_scope(), second);
            EXPECT_EQ(toolbar::scope_stack_top(), std::make_pair(false, second));
            EXPECT_EQ(toolbar::scope_style(), toolbar::ToolbarPlacement::Default);

            NodeId anchor{3, 40};
            NodeId pane{5, 41};
            auto predicate = std::make_shared<const std::function<bool()>>([] { return true; });
            toolbar::with_frame(
                toolbar::ScopeFrame{anchor, pane, predicate, toolbar::ToolbarPlacement::AfterDefault}, [&] {
                    EXPECT_EQ(toolbar::current_scope(), pane);
                    EXPECT_EQ(toolbar::scope_stack_top(), std::make_pair(true, anchor));
                    EXPECT_EQ(toolbar::scope_predicate(), predicate);
                    EXPECT_EQ(toolbar::scope_style(), toolbar::ToolbarPlacement::AfterDefault);
                    EXPECT_EQ(toolbar::owner_node(), second);  // owners follow the window, not the frame

                    toolbar::ScopeFrame captured = toolbar::capture_frame();
                    EXPECT_EQ(captured.anchor, anchor);
                    EXPECT_EQ(captured.scope_node, pane);
                    EXPECT_EQ(captured.active, predicate);
                    EXPECT_EQ(captured.style, toolbar::ToolbarPlacement::AfterDefault);

                    toolbar::with_frame(
                        toolbar::ScopeFrame{NodeId{7, 50}, NodeId{7, 51}, nullptr, toolbar::ToolbarPlacement::Default},
                        [&] {
                            EXPECT_EQ(toolbar::current_scope(), (NodeId{7, 51}));
                            EXPECT_EQ(toolbar::scope_predicate(), nullptr);
                        });
                    EXPECT_EQ(toolbar::current_scope(), pane);
                });
            // Captured outside any frame: the values of the window being built.
            toolbar::ScopeFrame captured = toolbar::capture_frame();
            EXPECT_EQ(captured.anchor, second);
            EXPECT_EQ(captured.scope_node, second);
            EXPECT_EQ(captured.active, nullptr);
        });

        // A builder that throws still pops its frame; popping an empty stack does nothing.
        auto failing = [&] {
            toolbar::with_frame(toolbar::ScopeFrame{main, NodeId{9, 9}, nullptr, toolbar::ToolbarPlacement::Leading},
                                [] { throw std::runtime_error("builder failed"); });
        };
        EXPECT_THROW(failing(), std::runtime_error);
        EXPECT_EQ(toolbar::current_scope(), main);
        toolbar::pop_frame();
        EXPECT_EQ(toolbar::current_scope(), main);
    });
}

TEST(ToolbarScopes, ScopesBelongToTheFrameOrWindowCurrentAtInstall) {
    qel_test::on_fresh_thread([] {
        qel_test::RecordingTree& recording = qel_test::RecordingTree::install();
        NodeId main = recording.make_root();
        NodeId second = recording.make_root();
        NodeId third = recording.make_root();

        EXPECT_EQ(toolbar::install_scope({}, {button("on-main")}), 1u);
        tree::with_window_root(second, [&] {
            EXPECT_EQ(toolbar::install_scope({}, {button("on-second")}), 2u);
            // A pushed frame wins over the window being built.
            toolbar::with_frame(toolbar::ScopeFrame{second, third, nullptr, toolbar::ToolbarPlacement::Default}, [&] {
                toolbar::install_scope({}, {button("framed-a")});
                toolbar::install_scope({}, {button("framed-b")});
            });
        });
        EXPECT_EQ(ids(recording.header_bars[main]), (std::vector<std::string>{"on-main"}));
        EXPECT_EQ(ids(recording.header_bars[second]), (std::vector<std::string>{"on-second"}));
        EXPECT_EQ(ids(recording.header_bars[third]), (std::vector<std::string>{"framed-a", "framed-b"}));
    });
}

TEST(ToolbarScopes, ReleasingHandlesKeepsWhatAnotherScopeStillUses) {
    qel_test::on_fresh_thread([] {
        qel_test::RecordingTree::install().make_root();
        int runs = 0;
        qel_core::menu::CommandId shared = command_counting(runs);
        qel_core::menu::CommandId own = command_counting(runs);
        std::vector<toolbar::ToolbarEvent> events;
        std::uint64_t handler = toolbar::register_item(recording_handler(events));
        std::uint64_t unshared_handler = toolbar::register_item(recording_handler(events));

        toolbar::ScopeId first =
            toolbar::install_scope({}, {button("a", shared), button("b", own), toggle("t", false, handler)});
        toolbar::ScopeId second = toolbar::install_scope({}, {button("a2", shared), toggle("t2", true, handler)});

        // The first scope drops everything: its own command goes, the shared ones stay.
        toolbar::replace_items(first, {toggle("u", false, unshared_handler)});
        EXPECT_FALSE(qel_core::menu::lookup_command(own).has_value());
        EXPECT_TRUE(qel_core::menu::lookup_command(shared).has_value());
        EXPECT_TRUE(toolbar::lookup_handler(handler).has_value());

        toolbar::remove_scope(second);
        EXPECT_FALSE(qel_core::menu::lookup_command(shared).has_value());
        EXPECT_FALSE(toolbar::lookup_handler(handler).has_value());
        EXPECT_TRUE(toolbar::lookup_handler(unshared_handler).has_value());

        // A handler id is never unregistered as a command, and a command id is never dropped as a
        // handler: only the item's kind decides.
        qel_core::menu::CommandId plain = command_counting(runs);
        toolbar::ScopeId third = toolbar::install_scope({}, {toggle("odd", false, plain)});
        toolbar::remove_scope(third);
        EXPECT_TRUE(qel_core::menu::lookup_command(plain).has_value());

        // Unknown scope ids change nothing.
        toolbar::replace_items(99, {button("ghost")});
        toolbar::relabel_items(99, {{"x", std::nullopt}});
        toolbar::remove_scope(99);
        EXPECT_TRUE(toolbar::lookup_handler(unshared_handler).has_value());
        EXPECT_EQ(ids(toolbar::snapshot()), (std::vector<std::string>{"u"}));
    });
}

TEST(ToolbarScopes, RelabelChangesAsManyItemsAsThereArePairs) {
    qel_test::on_fresh_thread([] {
        qel_test::RecordingTree::install().make_root();
        auto labels_of = [] {
            std::vector<std::string> out;
            for (const ToolbarItem& item : toolbar::snapshot())
                out.push_back(item.label + (item.tooltip ? "|" + *item.tooltip : ""));
            return out;
        };
        ToolbarItem tipped = button("c");
        tipped.tooltip = "old tip";
        toolbar::ScopeId five =
            toolbar::install_scope({}, {button("a"), button("b"), tipped, button("d"), button("e")});
        toolbar::relabel_items(five, {{"A", std::nullopt}, {"B", "tip"}, {"C", std::nullopt}});
        EXPECT_EQ(labels_of(), (std::vector<std::string>{"A", "B|tip", "C", "d", "e"}));
        toolbar::remove_scope(five);

        toolbar::ScopeId three = toolbar::install_scope({}, {button("a"), button("b"), button("c")});
        toolbar::relabel_items(
            three,
            {{"1", std::nullopt}, {"2", std::nullopt}, {"3", std::nullopt}, {"4", std::nullopt}, {"5", std::nullopt}});
        EXPECT_EQ(labels_of(), (std::vector<std::string>{"1", "2", "3"}));
    });
}

TEST(ToolbarDirty, MarksInsideOneBatchRebuildOnceAtTheEndOfTheTurn) {
    qel_test::on_fresh_thread([] {
        qel_test::RecordingTree& recording = qel_test::RecordingTree::install();
        NodeId main = recording.make_root();
        qel_reactive::batch([&] {
            toolbar::install_scope({}, {button("a")});
            toolbar::install_scope({}, {button("b")});
            toolbar::mark_dirty();
            EXPECT_TRUE(recording.header_item_calls.empty());
        });
        ASSERT_EQ(recording.header_item_calls.size(), 1u);
        EXPECT_EQ(describe(recording.header_item_calls[0].second), (std::vector<std::string>{"+a@0", "+b@1"}));
        EXPECT_EQ(ids(recording.header_bars[main]), (std::vector<std::string>{"a", "b"}));

        // Marks from an effect (inside a flush) also wait for the turn's end.
        qel_reactive::Signal<int> trigger{0};
        std::size_t calls_seen_in_effect = 0;
        toolbar::ScopeId scope = 1;
        qel_reactive::Effect effect([&] {
            if (trigger.get() == 0) return;
            toolbar::replace_items(scope, {button("a"), button("c")});
            toolbar::mark_dirty();
            calls_seen_in_effect = recording.header_item_calls.size();
        });
        trigger.set(1);
        qel_reactive::flush();
        EXPECT_EQ(calls_seen_in_effect, 1u);
        ASSERT_EQ(recording.header_item_calls.size(), 2u);
        EXPECT_EQ(ids(recording.header_bars[main]), (std::vector<std::string>{"a", "c", "b"}));
    });
}

TEST(ToolbarScopes, OwnedItemUpdatesReachEveryCopyTheNativeSideAccepted) {
    qel_test::on_fresh_thread([] {
        qel_test::RecordingTree& recording = qel_test::RecordingTree::install();
        NodeId main = recording.make_root();
        toolbar::ToolbarOwner owner{7, main};
        recording.windows_without_bar.insert(main);

        // Before the window has a bar: the scope changes and the native side is asked anyway.
        qel_reactive::batch([&] {
            toolbar::install_scope(owner, {toggle("t", false)});
            toolbar::update_owned_item(owner, U{"t", U::SetOn{true}});
        });
        ASSERT_EQ(recording.toolbar_item_updates.size(), 1u);
        ASSERT_EQ(recording.header_item_calls.size(), 1u);  // refused: nothing stored as sent
        EXPECT_TRUE(toolbar::snapshot()[0].kind.as<qel_core::toolbar::ToggleKind>()->on);

        // Once the bar exists, the whole bar goes over as inserts, with the updated state.
        recording.windows_without_bar.clear();
        toolbar::mark_dirty();
        ASSERT_EQ(recording.header_item_calls.size(), 2u);
        EXPECT_EQ(describe(recording.header_item_calls[1].second), (std::vector<std::string>{"+t@0"}));
        EXPECT_TRUE(recording.header_bars[main][0].kind.as<qel_core::toolbar::ToggleKind>()->on);

        // Accepted: the sent bar follows, so the next pass has nothing to send.
        toolbar::update_owned_item(owner, U{"t", U::SetOn{false}});
        EXPECT_FALSE(toolbar::snapshot()[0].kind.as<qel_core::toolbar::ToggleKind>()->on);
        toolbar::mark_dirty();
        EXPECT_EQ(recording.header_item_calls.size(), 2u);
        EXPECT_EQ(recording.toolbar_item_updates.size(), 2u);

        // Refused: the sent bar keeps the old state, and the next pass sends the change again.
        recording.windows_without_bar.insert(main);
        toolbar::update_owned_item(owner, U{"t", U::SetOn{true}});
        recording.windows_without_bar.clear();
        toolbar::mark_dirty();
        ASSERT_EQ(recording.toolbar_item_updates.size(), 4u);
        EXPECT_EQ(recording.toolbar_item_updates[3].second, (U{"t", U::SetOn{true}}));
        EXPECT_EQ(recording.header_item_calls.size(), 2u);

        // An owner with no scope: nothing at all.
        toolbar::update_owned_item(toolbar::ToolbarOwner{8, main}, U{"t", U::SetOn{false}});
        EXPECT_EQ(recording.toolbar_item_updates.size(), 4u);
    });
}

TEST(ToolbarScopes, ForgettingAWindowDropsItsScopesHandlesAndBars) {
    qel_test::on_fresh_thread([] {
        qel_test::RecordingTree& recording = qel_test::RecordingTree::install();
        NodeId main = recording.make_root();
        NodeId other = recording.make_root();
        int runs = 0;
        qel_core::menu::CommandId command = command_counting(runs);
        std::vector<toolbar::ToolbarEvent> events;
        std::uint64_t handler = toolbar::register_item(recording_handler(events));

        tree::with_window_root(other, [&] {
            toolbar::install_scope({}, {button("b", command), toggle("t", false, handler)});
        });
        toolbar::install_scope({}, {button("kept")});
        std::vector<ToolbarItem> before = toolbar::snapshot();
        ASSERT_EQ(ids(before), (std::vector<std::string>{"b", "t", "kept"}));
        std::uint64_t old_stable = before[0].action;
        EXPECT_EQ(toolbar::resolve_handle(old_stable), command);

        std::size_t calls = recording.header_item_calls.size();
        toolbar::forget_window(other);
        EXPECT_EQ(ids(toolbar::snapshot()), (std::vector<std::string>{"kept"}));
        EXPECT_FALSE(qel_core::menu::lookup_command(command).has_value());
        EXPECT_FALSE(toolbar::lookup_handler(handler).has_value());
        EXPECT_EQ(toolbar::resolve_handle(old_stable), old_stable);
        EXPECT_EQ(recording.header_item_calls.size(), calls);  // no rebuild of its own
        toolbar::mark_dirty();
        EXPECT_EQ(recording.header_item_calls.size(), calls);  // the window is gone from the passes

        // The same window id comes back: its items get new stable handles and a full bar.
        qel_core::menu::CommandId again = command_counting(runs);
        tree::with_window_root(other, [&] { toolbar::install_scope({}, {button("b", again)}); });
        std::vector<ToolbarItem> after = toolbar::snapshot();
        ASSERT_EQ(ids(after), (std::vector<std::string>{"kept", "b"}));
        EXPECT_NE(after[1].action, old_stable);
        EXPECT_EQ(toolbar::resolve_handle(after[1].action), again);
        EXPECT_EQ(describe(recording.header_item_calls.back().second), (std::vector<std::string>{"+b@0"}));
        EXPECT_EQ(recording.header_item_calls.back().first, other);
        (void)main;
    });
}

}  // namespace
