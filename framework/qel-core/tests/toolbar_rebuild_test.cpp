#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "qel/panic.hpp"
#include "qel/testing/capture_logger.hpp"
#include "qel_core/menu/menu.hpp"
#include "qel_core/toolbar/toolbar.hpp"
#include "qel_core/tree/tree.hpp"
#include "qel_core/windows/window_root.hpp"
#include "qel_reactive/reactive.hpp"
#include "qel_test/fresh_thread.hpp"
#include "qel_test/recording_tree.hpp"
#include "qel_test/with_tree.hpp"
#include "toolbar_fixture.hpp"

namespace {

using namespace toolbar_test;
using qel_core::NodeId;
namespace toolbar = qel_core::toolbar;
namespace tree = qel_core::tree;
namespace menu = qel_core::menu;
using U = ToolbarItemUpdate;

std::vector<ToolbarItem> buttons(const std::vector<std::string>& names) {
    std::vector<ToolbarItem> items;
    for (const std::string& name : names) items.push_back(button(name));
    return items;
}

menu::CommandId noop_command() {
    return menu::register_command(std::make_shared<const std::function<void()>>([] {}));
}

struct DiffCase {
    std::vector<std::string> old_ids;
    std::vector<std::string> new_ids;
    std::vector<std::string> ops;
};

TEST(ToolbarRebuild, ReordersMoveOnlyWhatLeavesTheLongestOrderedRun) {
    const std::vector<DiffCase> cases = {
        {{"a", "b", "c"}, {"c", "a", "b"}, {"-c", "+c@0"}},
        {{"a", "b"}, {"b", "a"}, {"-b", "+b@0"}},
        {{"a", "b", "c"}, {"a", "c"}, {"-b"}},
        {{"a", "c"}, {"a", "b", "c"}, {"+b@1"}},
        {{"a", "b", "c", "d"}, {"d", "c", "b", "a"}, {"-b", "-c", "-d", "+d@0", "+c@1", "+b@2"}},
        {{"a", "b", "c"}, {"x", "b", "y"}, {"-a", "-c", "+x@0", "+y@2"}},
        {{"a", "b", "c"}, {}, {"-a", "-b", "-c"}},
        {{}, {"a", "b"}, {"+a@0", "+b@1"}},
    };
    for (const DiffCase& c : cases) {
        qel_test::on_fresh_thread([&] {
            qel_test::RecordingTree& recording = qel_test::RecordingTree::install();
            NodeId main = recording.make_root();
            toolbar::ScopeId scope = toolbar::install_scope({}, buttons(c.old_ids));
            std::size_t calls = recording.header_item_calls.size();
            toolbar::replace_items(scope, buttons(c.new_ids));
            ASSERT_EQ(recording.header_item_calls.size(), calls + 1) << ::testing::PrintToString(c.new_ids);
            EXPECT_EQ(describe(recording.header_item_calls.back().second), c.ops)
                << ::testing::PrintToString(c.new_ids);
            EXPECT_TRUE(recording.toolbar_item_updates.empty());
            // The backend's copy, edited with the ops, is the merged bar exactly.
            EXPECT_EQ(recording.header_bars[main], toolbar::snapshot()) << ::testing::PrintToString(c.new_ids);
            EXPECT_EQ(ids(toolbar::snapshot()), c.new_ids);
        });
    }
}

TEST(ToolbarRebuild, MatchUsesTheFirstOldItemOfAnIdAndItsStructure) {
    std::vector<ToolbarItem> old_items{button("a"), toggle("t", false), button("a")};
    std::vector<ToolbarItem> new_items{toggle("t", true), button("a", 4), button("z")};
    std::vector<std::pair<bool, std::size_t>> expected{{true, 1}, {false, 0}, {false, 3}};
    EXPECT_EQ(toolbar::match_items(new_items, old_items), expected);
}

TEST(ToolbarRebuild, StateChangesGoOutAsUpdatesInAFixedOrder) {
    qel_test::on_fresh_thread([] {
        qel_test::RecordingTree& recording = qel_test::RecordingTree::install();
        NodeId main = recording.make_root();
        std::vector<ToolbarItem> before{toggle("t", false), search("s", "old"), segmented("g", {"x", "y"}, 0),
                                        button("b")};
        toolbar::ScopeId scope = toolbar::install_scope({}, before);
        ASSERT_EQ(recording.header_item_calls.size(), 1u);

        std::vector<ToolbarItem> after = before;
        after[0].kind.as<qel_core::toolbar::ToggleKind>()->on = true;
        auto* field = after[1].kind.as<qel_core::toolbar::SearchKind>();
        field->text = "new";
        field->suggestions = {"newer"};
        field->placeholder = "Search";
        after[1].label = "Find";
        after[2].kind.as<qel_core::toolbar::SegmentedKind>()->selected = 1;
        after[3].label = "Go";
        after[3].tooltip = "Go now";
        after[3].enabled = false;
        toolbar::replace_items(scope, after);

        EXPECT_EQ(recording.header_item_calls.size(), 1u);
        std::vector<U> expected{
            U{"t", U::SetOn{true}},
            U{"s", U::SetText{"new"}},
            U{"s", U::SetSuggestions{{"newer"}}},
            U{"s", U::SetPlaceholder{"Search"}},
            U{"s", U::SetLabel{"Find", std::nullopt}},
            U{"g", U::SetSelected{1}},
            U{"b", U::SetLabel{"Go", "Go now"}},
            U{"b", U::SetEnabled{false}},
        };
        std::vector<U> sent;
        for (const auto& [window, update] : recording.toolbar_item_updates) {
            EXPECT_EQ(window, main);
            sent.push_back(update);
        }
        EXPECT_EQ(sent, expected);
        EXPECT_EQ(recording.header_bars[main], toolbar::snapshot());

        // Only a tooltip going away still counts as a label change.
        after[3].tooltip.reset();
        toolbar::replace_items(scope, after);
        ASSERT_EQ(recording.toolbar_item_updates.size(), expected.size() + 1);
        EXPECT_EQ(recording.toolbar_item_updates.back().second, (U{"b", U::SetLabel{"Go", std::nullopt}}));

        // Nothing changed: no call at all.
        toolbar::replace_items(scope, after);
        EXPECT_EQ(recording.toolbar_item_updates.size(), expected.size() + 1);
        EXPECT_EQ(recording.header_item_calls.size(), 1u);
    });
}

TEST(ToolbarRebuild, AStructureChangeIsARemoveAndAnInsertWithoutUpdates) {
    qel_test::on_fresh_thread([] {
        qel_test::RecordingTree& recording = qel_test::RecordingTree::install();
        NodeId main = recording.make_root();
        toolbar::ScopeId scope = toolbar::install_scope({}, {button("a"), segmented("g", {"x", "y"}, 0)});
        toolbar::replace_items(scope, {button("a"), segmented("g", {"x", "y", "z"}, 2)});
        ASSERT_EQ(recording.header_item_calls.size(), 2u);
        EXPECT_EQ(describe(recording.header_item_calls[1].second), (std::vector<std::string>{"-g", "+g@1"}));
        EXPECT_TRUE(recording.toolbar_item_updates.empty());
        EXPECT_EQ(recording.header_bars[main], toolbar::snapshot());
    });
}

TEST(ToolbarRebuild, ScopesMergeInInstallOrderThenByPlacementAndTheFirstIdWins) {
    qel_test::on_fresh_thread([] {
        qel::testing::CaptureLogger* logs = qel::testing::CaptureLogger::install();
        ASSERT_NE(logs, nullptr);
        logs->clear();
        qel_test::RecordingTree& recording = qel_test::RecordingTree::install();
        NodeId main = recording.make_root();
        NodeId other = recording.make_root();
        qel_reactive::batch([&] {
            ToolbarItem dup_a = button("d\"q", 0, ToolbarPlacement::AfterDefault);
            dup_a.label = "from A";
            ToolbarItem dup_b = button("d\"q", 0, ToolbarPlacement::LeadingSecond);
            dup_b.label = "from B";
            toolbar::install_scope({}, {button("a0", 0, ToolbarPlacement::Default), dup_a,
                                        button("a-twice", 0, ToolbarPlacement::Trailing),
                                        button("a-twice", 0, ToolbarPlacement::Trailing)});
            toolbar::install_scope(
                {}, {button("b1", 0, ToolbarPlacement::Leading), button("b0", 0, ToolbarPlacement::Default), dup_b});
            // The same id in another window is no duplicate.
            tree::with_window_root(other, [] { toolbar::install_scope({}, {button("a0")}); });
        });
        EXPECT_EQ(ids(recording.header_bars[main]), (std::vector<std::string>{"b1", "d\"q", "a0", "b0", "a-twice"}));
        EXPECT_EQ(recording.header_bars[main][1].label, "from B");
        EXPECT_EQ(ids(recording.header_bars[other]), (std::vector<std::string>{"a0"}));
        EXPECT_EQ(logs->count(qel::log::Level::Warn, "appears twice"), 2u);
        EXPECT_EQ(logs->count(qel::log::Level::Warn,
                              "toolbar item id \"d\\\"q\" appears twice in one window's bar; only the first is shown "
                              "(docs/toolbars.md: ids are unique within a bar)"),
                  1u);
        EXPECT_EQ(logs->count(qel::log::Level::Warn, "toolbar item id \"a-twice\" appears twice"), 1u);
        logs->clear();
    });
}

TEST(ToolbarRebuild, AWindowWithoutABarGetsTheWholeBarOnceItHasOne) {
    qel_test::on_fresh_thread([] {
        qel_test::RecordingTree& recording = qel_test::RecordingTree::install();
        NodeId main = recording.make_root();
        toolbar::ScopeId scope = toolbar::install_scope({}, {button("a"), toggle("t", false)});
        ASSERT_EQ(recording.header_item_calls.size(), 1u);

        // The bar goes away: ops are refused and the updates of that pass are dropped.
        recording.windows_without_bar.insert(main);
        toolbar::replace_items(scope, {button("b"), toggle("t", true)});
        ASSERT_EQ(recording.header_item_calls.size(), 2u);
        EXPECT_TRUE(recording.toolbar_item_updates.empty());

        // Back: the pass diffs against the bar last accepted, so the same edits go out again.
        recording.windows_without_bar.clear();
        toolbar::mark_dirty();
        ASSERT_EQ(recording.header_item_calls.size(), 3u);
        EXPECT_EQ(recording.header_item_calls[2].second, recording.header_item_calls[1].second);
        EXPECT_EQ(describe(recording.header_item_calls[2].second), (std::vector<std::string>{"-a", "+b@0"}));
        ASSERT_EQ(recording.toolbar_item_updates.size(), 1u);
        EXPECT_EQ(recording.toolbar_item_updates[0].second, (U{"t", U::SetOn{true}}));
        EXPECT_EQ(recording.header_bars[main], toolbar::snapshot());

        // A window that never had a bar stores nothing and later gets everything as inserts.
        NodeId late = recording.make_root();
        recording.windows_without_bar.insert(late);
        tree::with_window_root(late, [] { toolbar::install_scope({}, {button("x"), button("y")}); });
        EXPECT_EQ(recording.header_item_calls.back().first, late);
        recording.windows_without_bar.clear();
        toolbar::mark_dirty();
        EXPECT_EQ(recording.header_item_calls.back().first, late);
        EXPECT_EQ(describe(recording.header_item_calls.back().second), (std::vector<std::string>{"+x@0", "+y@1"}));
        EXPECT_EQ(ids(recording.header_bars[late]), (std::vector<std::string>{"x", "y"}));
    });
}

// A tree whose first set_header_items call leaves a task behind for its epilogue.
class ReentrantTree : public qel_test::RecordingTree {
public:
    std::function<void()> during_call;
    bool set_header_items(NodeId window, std::vector<ToolbarOp> ops) override {
        if (during_call) tree::defer(std::exchange(during_call, nullptr));
        return RecordingTree::set_header_items(window, std::move(ops));
    }
};

TEST(ToolbarRebuild, ARebuildAskedForFromAnEpilogueIsOneMorePassNotANestedOne) {
    qel_test::with_tree<ReentrantTree>([](ReentrantTree& recording, NodeId main) {
        std::size_t calls_when_changed = 0;
        toolbar::ScopeId scope = 1;
        recording.during_call = [&] {
            toolbar::replace_items(scope, buttons({"a", "b"}));
            calls_when_changed = recording.header_item_calls.size();
        };
        EXPECT_EQ(toolbar::install_scope({}, buttons({"a"})), scope);
        EXPECT_EQ(calls_when_changed, 1u);
        ASSERT_EQ(recording.header_item_calls.size(), 2u);
        EXPECT_EQ(describe(recording.header_item_calls[1].second), (std::vector<std::string>{"+b@1"}));
        EXPECT_EQ(ids(recording.header_bars[main]), (std::vector<std::string>{"a", "b"}));

        // The flags are back at rest: the next mark starts a pass right away.
        toolbar::replace_items(scope, buttons({"b"}));
        EXPECT_EQ(recording.header_item_calls.size(), 3u);
    });
}

TEST(ToolbarRebuild, MenuEntriesGetStableHandlesKeyedByTheirPosition) {
    qel_test::on_fresh_thread([] {
        qel_test::RecordingTree& recording = qel_test::RecordingTree::install();
        recording.make_root();
        auto menu_item = [](menu::CommandId own, std::vector<menu::CommandId> entries) {
            std::vector<menu::MenuItem> items{
                menu::MenuAction{"Open", {}, {}, {}, entries[0]},
                menu::MenuSeparator{},
                menu::MenuSubmenu{
                    "More",
                    {menu::MenuAction{"One", {}, {}, {}, entries[1]}, menu::MenuAction{"Two", {}, {}, {}, entries[2]}},
                    menu::kNotStandardMenu},
            };
            return item_of("m", {qel_core::toolbar::MenuKind{std::move(items)}}, own);
        };
        auto handles_of = [](const ToolbarItem& item) {
            const auto& entries = item.kind.as<qel_core::toolbar::MenuKind>()->items;
            const auto& submenu = std::get<menu::MenuSubmenu>(entries[2].value).items;
            return std::vector<menu::CommandId>{item.action, std::get<menu::MenuAction>(entries[0].value).command,
                                                std::get<menu::MenuAction>(submenu[0].value).command,
                                                std::get<menu::MenuAction>(submenu[1].value).command};
        };
        std::vector<menu::CommandId> first{noop_command(), noop_command(), noop_command(), noop_command()};
        menu::CommandId mark = menu::next_id();
        toolbar::ScopeId scope = toolbar::install_scope({}, {menu_item(first[0], {first[1], first[2], first[3]})});
        EXPECT_EQ(menu::next_id(), mark + 5);  // four stable handles for m, m/0, m/2/0, m/2/1
        std::vector<menu::CommandId> stable = handles_of(toolbar::snapshot()[0]);
        for (std::size_t i = 0; i < stable.size(); ++i) {
            EXPECT_GT(stable[i], mark);
            EXPECT_EQ(toolbar::resolve_handle(stable[i]), first[i]);
        }
        EXPECT_EQ(recording.header_bars.begin()->second, toolbar::snapshot());

        // The piece rebuilds with fresh commands: the bar keeps its handles and the native side
        // hears nothing; the handles route to the new commands.
        std::size_t calls = recording.header_item_calls.size();
        std::vector<menu::CommandId> second{noop_command(), noop_command(), noop_command(), noop_command()};
        toolbar::replace_items(scope, {menu_item(second[0], {second[1], second[2], second[3]})});
        EXPECT_EQ(handles_of(toolbar::snapshot()[0]), stable);
        EXPECT_EQ(recording.header_item_calls.size(), calls);
        for (std::size_t i = 0; i < stable.size(); ++i) EXPECT_EQ(toolbar::resolve_handle(stable[i]), second[i]);

        // Without a command of its own the item keeps action 0 and only its entries get handles.
        mark = menu::next_id();
        tree::with_window_root(recording.make_root(), [&] {
            toolbar::install_scope({}, {menu_item(0, {second[1], second[2], second[3]})});
        });
        EXPECT_EQ(menu::next_id(), mark + 4);
        EXPECT_EQ(toolbar::snapshot()[1].action, 0u);

        // An entry that loses its command loses its route; its handle stands for itself again.
        toolbar::replace_items(scope, {menu_item(second[0], {second[1], second[2], 0})});
        EXPECT_EQ(toolbar::resolve_handle(stable[3]), stable[3]);
        EXPECT_EQ(toolbar::resolve_handle(stable[2]), second[2]);
    });
}

TEST(ToolbarRebuild, InactiveScopesLeaveTheBarAndComeBackWithTheirHandles) {
    qel_test::on_fresh_thread([] {
        qel_test::RecordingTree& recording = qel_test::RecordingTree::install();
        NodeId main = recording.make_root();
        qel_reactive::Signal<bool> active{true};
        auto predicate = std::make_shared<const std::function<bool()>>([active] { return active.get(); });
        menu::CommandId command = noop_command();
        toolbar::install_scope({}, {button("base")});
        toolbar::install_scope({}, {button("page", command)}, predicate);
        std::uint64_t stable = toolbar::snapshot()[1].action;
        ASSERT_EQ(ids(recording.header_bars[main]), (std::vector<std::string>{"base", "page"}));

        // Predicates are read untracked: a rebuild run by an effect does not subscribe it to them.
        int effect_runs = 0;
        qel_reactive::Effect effect([&] {
            ++effect_runs;
            toolbar::rebuild();
        });
        std::size_t calls = recording.header_item_calls.size();
        active.set(false);
        qel_reactive::flush();
        EXPECT_EQ(effect_runs, 1);
        EXPECT_EQ(recording.header_item_calls.size(), calls);  // the change alone starts no pass

        toolbar::mark_dirty();
        EXPECT_EQ(describe(recording.header_item_calls.back().second), (std::vector<std::string>{"-page"}));
        EXPECT_EQ(toolbar::resolve_handle(stable), stable);  // no route while it is out of the bar

        active.set(true);
        qel_reactive::flush();
        toolbar::mark_dirty();
        EXPECT_EQ(describe(recording.header_item_calls.back().second), (std::vector<std::string>{"+page@1"}));
        EXPECT_EQ(toolbar::snapshot()[1].action, stable);
        EXPECT_EQ(toolbar::resolve_handle(stable), command);
    });
}

TEST(ToolbarRebuild, APredicateThatChangesScopesIsFatalAndLaterPassesStillRun) {
    qel_test::on_fresh_thread([] {
        qel_test::RecordingTree& recording = qel_test::RecordingTree::install();
        NodeId main = recording.make_root();
        bool misbehave = false;
        auto predicate = std::make_shared<const std::function<bool()>>([&misbehave] {
            if (std::exchange(misbehave, false)) toolbar::install_scope({}, {button("sneaky")});
            return true;
        });
        toolbar::ScopeId scope = toolbar::install_scope({}, buttons({"a"}), predicate);
        misbehave = true;
        try {
            toolbar::replace_items(scope, buttons({"a", "b"}));
            ADD_FAILURE() << "expected a borrow conflict";
        } catch (const qel::Panic& panic) {
            EXPECT_STREQ(panic.what(), "qel: toolbar scopes already borrowed");
        }
        // The failed pass does not leave the rebuild stuck in its running state.
        toolbar::mark_dirty();
        EXPECT_EQ(ids(recording.header_bars[main]), (std::vector<std::string>{"a", "b"}));
    });
}

TEST(ToolbarRebuild, AWindowWhoseScopesAllWentAwayIsEmptiedAndKept) {
    qel_test::on_fresh_thread([] {
        qel_test::RecordingTree& recording = qel_test::RecordingTree::install();
        NodeId main = recording.make_root();
        toolbar::ScopeId scope = toolbar::install_scope({}, buttons({"a", "b"}));
        toolbar::remove_scope(scope);
        EXPECT_EQ(describe(recording.header_item_calls.back().second), (std::vector<std::string>{"-a", "-b"}));
        EXPECT_TRUE(recording.header_bars[main].empty());
        EXPECT_TRUE(toolbar::snapshot().empty());
        // Kept as an empty bar: later passes find nothing to send for it.
        std::size_t calls = recording.header_item_calls.size();
        toolbar::mark_dirty();
        EXPECT_EQ(recording.header_item_calls.size(), calls);
    });
}

}  // namespace
