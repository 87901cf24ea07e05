#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "qel_core/tree/mount.hpp"
#include "qel_core/toolbar/toolbar.hpp"
#include "qel_pieces/nav_support.hpp"
#include "qel_reactive/reactive.hpp"
#include "qel_test/fresh_thread.hpp"
#include "qel_test/layout_host.hpp"
#include "qel_test/recording_tree.hpp"
#include "qel_test/with_tree.hpp"

namespace {

using qel_core::NodeId;
using qel_test::on_fresh_thread;
using qel_test::RecordingTree;
using qel_test::with_tree;
namespace nav = qel_pieces::nav;
namespace layout = qel_core::layout;

nav::Predicate always(bool answer) {
    return std::make_shared<const std::function<bool()>>([answer] { return answer; });
}

TEST(ToolbarScopeCapture, ReadsTheInnermostFrameAndGatesByItsVisibility) {
    with_tree([](RecordingTree&, NodeId root) {
        // No frame: the root is the scope and a condition passes through untouched.
        nav::ToolbarScopeCapture outside = nav::capture_toolbar_scope();
        EXPECT_EQ(outside.scope_node, root);
        EXPECT_FALSE(outside.scope_visibility.has_value());
        EXPECT_EQ(outside.stack_top, std::make_pair(false, root));
        EXPECT_EQ(outside.scope_placement, qel_core::toolbar::ToolbarPlacement::Default);
        nav::Predicate page = always(true);
        EXPECT_EQ(nav::gate_with_scope_visibility(page), page);

        NodeId anchor = qel_core::tree::mount_element(root, "qel.container", {}, {});
        NodeId pane = qel_core::tree::mount_element(root, "qel.container", {}, {});
        bool visible = false;
        auto visibility = std::make_shared<const std::function<bool()>>([&] { return visible; });
        int page_asked = 0;
        nav::Predicate counted = std::make_shared<const std::function<bool()>>([&] {
            ++page_asked;
            return true;
        });
        nav::ToolbarScopeCapture inside;
        nav::Predicate gated;
        qel_core::toolbar::with_frame(
            qel_core::toolbar::ScopeFrame{anchor, pane, visibility, qel_core::toolbar::ToolbarPlacement::AfterDefault},
            [&] {
                inside = nav::capture_toolbar_scope();
                gated = nav::gate_with_scope_visibility(counted);
            });
        EXPECT_EQ(inside.scope_node, pane);
        ASSERT_TRUE(inside.scope_visibility.has_value());
        EXPECT_EQ(*inside.scope_visibility, visibility);
        EXPECT_EQ(inside.stack_top, std::make_pair(true, anchor));
        EXPECT_EQ(inside.scope_placement, qel_core::toolbar::ToolbarPlacement::AfterDefault);
        // The frame is gone again, and the capture brings it back around a later builder.
        EXPECT_EQ(qel_core::toolbar::current_scope(), root);
        qel_core::toolbar::with_frame(inside.frame(), [&] { EXPECT_EQ(qel_core::toolbar::current_scope(), pane); });

        // The scope's predicate is asked first; the page's only while the scope is visible.
        EXPECT_FALSE((*gated)());
        EXPECT_EQ(page_asked, 0);
        visible = true;
        EXPECT_TRUE((*gated)());
        EXPECT_EQ(page_asked, 1);
    });
}

TEST(NavCondition, EnabledModeAndVetoCombine) {
    on_fresh_thread([] {
        using Veto = std::optional<nav::Predicate>;
        struct Case {
            std::optional<bool> enabled;
            std::optional<std::optional<bool>> mode;
            std::optional<Veto> veto;
            bool answer;
        };
        const Case cases[] = {
            {std::nullopt, std::nullopt, std::nullopt, true},
            {false, std::optional<bool>(false), Veto(always(false)), false},
            {true, std::optional<bool>(false), Veto(always(true)), true},  // mode false skips the veto
            {true, std::optional<bool>(true), Veto(always(true)), false},
            {true, std::optional<bool>(), Veto(always(true)), false},
            {true, std::optional<bool>(), Veto(always(false)), true},
            {true, std::optional<bool>(true), Veto(), true},
        };
        for (const Case& c : cases) {
            auto enabled = c.enabled ? std::optional(qel_reactive::Signal<bool>{*c.enabled}) : std::nullopt;
            auto mode = c.mode ? std::optional(qel_reactive::Signal<std::optional<bool>>{*c.mode}) : std::nullopt;
            auto veto = c.veto ? std::optional(qel_reactive::Signal<Veto>{*c.veto}) : std::nullopt;
            EXPECT_EQ((*nav::condition(enabled, veto, mode))(), c.answer);
        }

        // Reads are tracked: an effect follows the sources.
        qel_reactive::Signal<bool> enabled{true};
        nav::Predicate predicate = nav::condition(enabled, std::nullopt, std::nullopt);
        std::vector<bool> seen;
        qel_reactive::create_render_effect([&] { seen.push_back((*predicate)()); });
        enabled.set(false);
        qel_reactive::flush_now();
        EXPECT_EQ(seen, (std::vector<bool>{true, false}));
    });
}

TEST(NavBusy, OnlyTransitionsReachTheTree) {
    with_tree([](RecordingTree& recording, NodeId root) {
        nav::BusyNode busy{qel_core::tree::mount_element(root, "qel.nav", {}, {})};
        nav::busy_change(busy, false);
        EXPECT_EQ(*busy.count, 0u);
        EXPECT_TRUE(recording.at(busy.node).updates.empty());
        nav::busy_change(busy, true);
        nav::busy_change(busy, true);
        nav::busy_change(busy, false);
        ASSERT_EQ(recording.at(busy.node).updates.size(), 1u);
        EXPECT_EQ(recording.at(busy.node).updates[0].get<nav::BusyUpdate>().busy, 1);
        nav::busy_change(busy, false);
        ASSERT_EQ(recording.at(busy.node).updates.size(), 2u);
        EXPECT_EQ(recording.at(busy.node).updates[1].get<nav::BusyUpdate>().busy, 0);
    });
}

TEST(LeadingOffsetLayout, LeavesTheSharedWidthFreeAtEveryPass) {
    with_tree([](RecordingTree& recording, NodeId root) {
        auto width = std::make_shared<double>(100);
        NodeId child;
        NodeId container = nav::offset_container(
            width, 0.5,
            [&](const NodeId& parent) {
                child = qel_core::tree::mount_element(parent, "qel.label", {}, {});
                return child;
            },
            root);
        EXPECT_EQ(recording.at(container).kind, "qel.container");
        EXPECT_EQ(recording.children_of(container), std::vector<NodeId>{child});

        nav::LeadingOffsetLayout offset(width, 0.5);
        qel_test::FakeLayoutHost host;
        host.size_of = [](NodeId, layout::SizeProposal proposal) {
            return layout::Size{proposal.width.value_or(30), 20};
        };
        EXPECT_EQ(offset.measure(host, {}, {400.0, 300.0}).width, 50);
        layout::Size size = offset.measure(host, {child}, {400.0, std::nullopt});
        EXPECT_EQ(size.width, 400);
        EXPECT_EQ(host.proposal_log.back().width, 350);
        EXPECT_FALSE(host.proposal_log.back().height.has_value());
        offset.measure(host, {child}, {20.0, 10.0});
        EXPECT_EQ(host.proposal_log.back().width, 0);

        *width = 60;
        offset.place(host, {child}, {0, 0, 200, 80});
        ASSERT_EQ(host.placements.size(), 1u);
        EXPECT_EQ(host.placements[0].x, 30);
        EXPECT_EQ(host.placements[0].width, 170);
        *width = 1000;
        offset.place(host, {child}, {0, 0, 200, 80});
        EXPECT_EQ(host.placements[1].x, 200);  // limited to the bounds
        EXPECT_EQ(host.placements[1].width, 0);
    });
}

TEST(ScopedBuilder, BuildsEachRowInItsOwnScope) {
    with_tree([](RecordingTree& recording, NodeId root) {
        int cleanups = 0;
        nav::ScopedBuilder builder = nav::scoped_builder(
            std::make_shared<const std::function<qel_pieces::ChildBuilder()>>([&]() -> qel_pieces::ChildBuilder {
                return [&](const NodeId& parent) {
                    qel_reactive::on_cleanup(qel_reactive::current_owner(), [&] { ++cleanups; });
                    return qel_core::tree::mount_element(parent, "qel.label", {}, {});
                };
            }));
        nav::RowScope first = (*builder)(root);
        nav::RowScope second = (*builder)(root);
        EXPECT_EQ(recording.children_of(root).size(), 2u);
        EXPECT_NE(first.owner, second.owner);
        qel_reactive::dispose_owner(first.owner);
        EXPECT_EQ(cleanups, 1);
        EXPECT_TRUE(qel_reactive::owner_alive(second.owner));
    });
}

}  // namespace
