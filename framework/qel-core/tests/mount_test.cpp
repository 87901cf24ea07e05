#include "qel_core/tree/mount.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qel/panic.hpp"
#include "qel_core/input/events.hpp"
#include "qel_core/tree/tree.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_reactive/reactive.hpp"
#include "qel_test/fresh_thread.hpp"
#include "qel_test/recording_tree.hpp"
#include "qel_test/with_tree.hpp"

namespace {

using qel_core::NodeId;
using qel_test::on_fresh_thread;
using qel_test::RecordingTree;
using qel_test::with_tree;
namespace tree = qel_core::tree;

struct LabelProps {
    std::string text;
};

TEST(Mount, ElementsGetTheirKindLayoutOwnerAndOrder) {
    with_tree([](RecordingTree& recording, NodeId root) {
        qel_reactive::OwnerKey owner = qel_reactive::create_child_owner();
        auto stack = std::make_shared<qel_core::layout::LeafLayout>();
        qel_core::layout::LayoutHints hints;
        hints.spacer = true;
        NodeId layout_node, first, second;
        qel_reactive::with_owner(owner, [&] {
            layout_node = tree::mount_layout_node(root, stack, {}, true, hints);
            first = tree::mount_element(layout_node, "qel.label", LabelProps{"one"}, {});
            qel_core::Accessibility accessibility;
            accessibility.label = "two";
            second = tree::mount_element_with_layout(layout_node, "qel.container", {}, stack, accessibility, false);
        });

        const auto& node = recording.at(layout_node);
        EXPECT_EQ(node.kind, "qel.layout");
        EXPECT_FALSE(node.native);
        EXPECT_TRUE(node.layout_boundary);
        EXPECT_TRUE(node.props.is<tree::EmptyProps>());
        EXPECT_EQ(node.layout, stack);
        EXPECT_TRUE(node.hints.spacer);
        EXPECT_EQ(recording.children_of(layout_node), (std::vector<NodeId>{first, second}));

        const auto& leaf = recording.at(first);
        EXPECT_TRUE(leaf.native);
        EXPECT_FALSE(leaf.layout_boundary);
        EXPECT_NE(dynamic_cast<qel_core::layout::LeafLayout*>(leaf.layout.get()), nullptr);
        EXPECT_EQ(leaf.props.get<LabelProps>().text, "one");
        EXPECT_EQ(leaf.owner, owner);
        EXPECT_EQ(recording.at(second).accessibility.label, "two");
    });
}

// A tree whose backend reports an event while it builds a widget.
class ReportingTree : public RecordingTree {
public:
    NodeId create_element(std::string kind, qel_core::AnyValue props, qel_core::layout::LayoutHandle layout,
                          qel_core::Accessibility accessibility, bool native, bool layout_boundary,
                          qel_reactive::OwnerKey owner, qel_core::layout::LayoutHints hints) override {
        NodeId created = RecordingTree::create_element(std::move(kind), std::move(props), std::move(layout),
                                                       std::move(accessibility), native, layout_boundary, owner, hints);
        if (report_to)
            tree::dispatch_event(*report_to, qel_core::NativeEvent::simple(qel_core::EventKind::WindowActive));
        return created;
    }
    std::optional<NodeId> report_to;
};

TEST(Mount, ASettleOwedByCreationRunsBeforeTheElementIsAttached) {
    with_tree<ReportingTree>([](ReportingTree& reporting, NodeId root) {
        std::vector<std::size_t> children_seen;
        tree::add_event_handler(root, tree::make_handler([&](const qel_core::NativeEvent&) {
                                    children_seen.push_back(tree::child_count(root));
                                }));
        reporting.report_to = root;
        tree::mount_element(root, "qel.label", {}, {});
        EXPECT_EQ(children_seen, std::vector<std::size_t>{0});
        EXPECT_EQ(tree::child_count(root), 1u);
    });
}

class RefusingTree : public RecordingTree {
public:
    NodeId create_element(std::string, qel_core::AnyValue, qel_core::layout::LayoutHandle, qel_core::Accessibility,
                          bool, bool, qel_reactive::OwnerKey, qel_core::layout::LayoutHints) override {
        return NodeId{};
    }
};

TEST(Mount, NoElementCreatedIsFatal) {
    with_tree<RefusingTree>(
        [](RefusingTree&, NodeId root) { EXPECT_THROW(tree::mount_element(root, "qel.label", {}, {}), qel::Panic); });
}

}  // namespace
