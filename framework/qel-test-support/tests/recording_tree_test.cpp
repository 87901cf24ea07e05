#include "qel_test/recording_tree.hpp"
#include "qel_test/with_tree.hpp"

#include <gtest/gtest.h>

#include "qel/panic.hpp"
#include "qel_core/tree/mount.hpp"
#include "qel_core/tree/tree.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_test/fresh_thread.hpp"

namespace {

using qel_core::NodeId;
using qel_test::on_fresh_thread;
using qel_test::RecordingTree;
using qel_test::with_tree;
namespace tree = qel_core::tree;

struct LabelProps {
    std::string text;
};

TEST(RecordingTree, RemovedSubtreeLeavesStaleIdsEvenAfterSlotReuse) {
    with_tree([](RecordingTree& recording, NodeId root) {
        NodeId box = tree::mount_element(root, "qel.container", {}, {});
        NodeId label = tree::mount_element(box, "qel.label", LabelProps{"old"}, {});

        tree::remove_from_parent(box);
        // Both slots are reused by the next two elements, under new versions.
        NodeId first = tree::mount_element(root, "qel.label", LabelProps{"a"}, {});
        NodeId second = tree::mount_element(root, "qel.label", LabelProps{"b"}, {});
        EXPECT_TRUE((first.index == box.index || first.index == label.index));
        EXPECT_TRUE((second.index == box.index || second.index == label.index));

        for (NodeId stale : {box, label}) {
            EXPECT_FALSE(tree::contains(stale));
            EXPECT_EQ(tree::parent_of(stale), std::nullopt);
            EXPECT_EQ(tree::kind_of(stale), std::nullopt);
            EXPECT_TRUE(tree::event_handlers(stale).empty());
            tree::update_props(stale, LabelProps{"ignored"}, true);
        }
        EXPECT_EQ(recording.props_as<LabelProps>(first)->text, "a");
        EXPECT_EQ(recording.props_as<LabelProps>(second)->text, "b");
        EXPECT_EQ(recording.live_count(), 3u);
    });
}

TEST(RecordingTree, NodeIdRoundTripsThroughItsWideForm) {
    with_tree([](RecordingTree&, NodeId root) {
        NodeId child = tree::mount_element(root, "qel.label", {}, {});
        EXPECT_EQ(NodeId::from_u64(child.to_u64()), child);
        EXPECT_EQ(child.to_u64() >> 32, child.version);
        // An even version on the way back is turned into the live (odd) one.
        EXPECT_EQ(NodeId::from_u64(std::uint64_t{2} << 32 | 7), (NodeId{3, 7}));
    });
}

TEST(RecordingTree, AttachingToOrAttachingAStaleElementIsFatal) {
    with_tree([](RecordingTree&, NodeId root) {
        NodeId gone = tree::mount_element(root, "qel.label", {}, {});
        tree::remove_from_parent(gone);
        NodeId live = tree::mount_element(root, "qel.label", {}, {});
        NodeId other = tree::mount_element(root, "qel.label", {}, {});
        auto message_of = [](auto&& body) {
            try {
                body();
            } catch (const qel::Panic& panic) {
                return std::string(panic.what());
            }
            return std::string("no panic");
        };
        EXPECT_EQ(message_of([&] { tree::append_child(gone, live); }), "attach to missing parent");
        EXPECT_EQ(message_of([&] { tree::insert_child(live, gone, 0); }), "attach missing child");
        EXPECT_EQ(message_of([&] { tree::mount_element(gone, "qel.label", {}, {}); }), "attach to missing parent");
        tree::append_child(live, other);  // the borrow was released by the failures above
        EXPECT_EQ(tree::parent_of(other), live);
    });
}

TEST(RecordingTree, MoveElementRefusesRootsAndOwnDescendants) {
    with_tree([](RecordingTree&, NodeId root) {
        NodeId outer = tree::mount_element(root, "qel.container", {}, {});
        NodeId inner = tree::mount_element(outer, "qel.container", {}, {});
        NodeId sibling = tree::mount_element(root, "qel.container", {}, {});

        EXPECT_FALSE(tree::move_element(outer, inner));
        EXPECT_EQ(tree::parent_of(outer), root);
        EXPECT_FALSE(tree::move_element(root, sibling));
        EXPECT_TRUE(tree::move_element(inner, sibling));
        EXPECT_EQ(tree::parent_of(inner), sibling);
        EXPECT_TRUE(tree::move_element(inner, sibling));  // already there
        EXPECT_EQ(tree::child_count(outer), 0u);
    });
}

TEST(RecordingTree, FocusFieldFollowsTheLastFocusedElement) {
    with_tree([](RecordingTree&, NodeId root) {
        NodeId a = tree::mount_element(root, "qel.text_field", {}, {});
        NodeId b = tree::mount_element(root, "qel.text_field", {}, {});
        tree::set_focused(a, true);
        tree::set_focused(b, true);
        EXPECT_EQ(tree::focused_node(), b);
        tree::set_focused(a, false);
        EXPECT_EQ(tree::focused_node(), b);
        tree::set_focused(b, false);
        EXPECT_TRUE(tree::focused_node().is_none());
    });
}

TEST(RecordingTree, MountedIdsKeepDeclaredPartsOnce) {
    with_tree([](RecordingTree& recording, NodeId root) {
        NodeId a = tree::mount_element(root, "qel.button", {}, {});
        NodeId b = tree::mount_element(root, "qel.button", {}, {});
        tree::set_element_id(a, "stepper_increment:3");
        tree::set_element_id(b, "stepper_increment:4");
        qel_core::menu::MenuAction open;
        open.label = "Open";
        open.element_id = "file::open:recent";
        qel_core::menu::MenuSubmenu sub{"Sub", {qel_core::menu::MenuItem{open}}};
        qel_core::menu::MenuSubmenu file{"File", {qel_core::menu::MenuItem{sub}}};
        tree::set_menu_bar({qel_core::menu::MenuItem{file}});
        EXPECT_EQ(tree::mounted_ids(), (std::vector<std::string>{"stepper_increment", "file::open"}));
        EXPECT_EQ(tree::find_by_id("stepper_increment:4"), b);
        EXPECT_EQ(recording.at(a).accessibility.identifier, "stepper_increment:3");
    });
}

TEST(RecordingTree, LayoutMarksStopAtTheLayoutBoundary) {
    with_tree([](RecordingTree& recording, NodeId root) {
        NodeId outer = tree::mount_layout_node(root, std::make_shared<qel_core::layout::LeafLayout>(), {}, false);
        NodeId boundary = tree::mount_layout_node(outer, std::make_shared<qel_core::layout::LeafLayout>(), {}, true);
        NodeId middle = tree::mount_layout_node(boundary, std::make_shared<qel_core::layout::LeafLayout>(), {}, false);
        NodeId leaf = tree::mount_element(middle, "qel.label", {}, {});
        tree::run_layout();

        tree::mark_needs_layout(leaf);
        for (NodeId measured : {leaf, middle, boundary}) EXPECT_TRUE(recording.at(measured).needs_measuring);
        for (NodeId placed_only : {outer, root}) {
            EXPECT_FALSE(recording.at(placed_only).needs_measuring);
            EXPECT_TRUE(recording.at(placed_only).needs_placing);
        }
    });
}

TEST(RecordingTree, GestureTargetPrefersSelfThenForwardingThenAncestorsThenDescendants) {
    with_tree([](RecordingTree&, NodeId root) {
        NodeId button_like = tree::mount_element(root, "qel.container", {}, {});
        NodeId label = tree::mount_element(button_like, "qel.label", {}, {});
        NodeId outer = tree::mount_element(root, "qel.container", {}, {});
        constexpr auto kTap = qel_core::gesture::GestureKind::Tap;
        constexpr auto kDrag = qel_core::gesture::GestureKind::Drag;

        EXPECT_EQ(tree::gesture_target(label, kTap), std::nullopt);
        tree::enable_gesture(button_like, kTap, false);
        EXPECT_EQ(tree::gesture_target(label, kTap), button_like);
        tree::enable_gesture(label, kTap, false);
        EXPECT_EQ(tree::gesture_target(label, kTap), label);

        tree::enable_gesture(outer, kDrag, false);
        tree::forward_gestures(label, outer);
        EXPECT_EQ(tree::gesture_target(label, kDrag), outer);
        EXPECT_EQ(tree::gesture_target(root, kDrag), outer);  // first descendant that registered it
    });
}

}  // namespace
