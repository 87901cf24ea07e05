#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "qel_core/input/events.hpp"
#include "qel_core/tree/mount.hpp"
#include "qel_core/tree/tree.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_pieces/piece.hpp"
#include "qel_reactive/reactive.hpp"
#include "qel_test/fresh_thread.hpp"
#include "qel_test/recording_tree.hpp"
#include "qel_test/with_tree.hpp"

namespace {

using qel_core::NodeId;
using qel_pieces::Text;
using qel_test::on_fresh_thread;
using qel_test::RecordingTree;
using qel_test::with_tree;
namespace tree = qel_core::tree;

struct TitleUpdate {
    std::string title;
};
struct ValueUpdate {
    double value;
};

TEST(PieceText, ClonesShareFunctionsAndCopyStrings) {
    on_fresh_thread([] {
        int calls = 0;
        Text dynamic = Text::dynamic([&] { return "call " + std::to_string(++calls); });
        Text copy = qel_pieces::text_clone(dynamic);
        EXPECT_EQ(*dynamic.function(), *copy.function());
        EXPECT_EQ(qel_pieces::text_get(dynamic), "call 1");
        EXPECT_EQ(qel_pieces::text_get(copy), "call 2");

        Text owned = qel_pieces::text_from_str("fixed");
        Text owned_copy = qel_pieces::text_clone(owned);
        EXPECT_NE(owned.owned(), owned_copy.owned());
        EXPECT_EQ(qel_pieces::text_get(owned_copy), "fixed");
        EXPECT_EQ(qel_pieces::text_get(qel_pieces::text_from_str("")), "");
    });
}

TEST(PieceText, UntrackedReadsSubscribeNothing) {
    on_fresh_thread([] {
        qel_reactive::Signal<std::string> word{std::string("a")};
        Text text = Text::dynamic([word] { return word.get(); });
        int tracked_runs = 0;
        int untracked_runs = 0;
        qel_reactive::Effect tracked([&] {
            qel_pieces::text_get(text);
            ++tracked_runs;
        });
        qel_reactive::Effect untracked([&] {
            qel_pieces::text_get_untracked(text);
            ++untracked_runs;
        });
        word.set("b");
        qel_reactive::flush_now();
        EXPECT_EQ(tracked_runs, 2);
        EXPECT_EQ(untracked_runs, 1);
    });
}

TEST(PieceSources, DynamicTextSendsOnlyChanges) {
    with_tree([](RecordingTree& recording, NodeId root) {
        NodeId button = tree::mount_element(root, "qel.button", TitleUpdate{"Play"}, {});
        qel_reactive::Signal<int> count{0};
        Text title = Text::dynamic([count] { return count.get() < 2 ? std::string("Play") : std::string("Again"); });
        auto effect = qel_pieces::sources::bind_text(std::move(title), button, true,
                                                     [](std::string text) { return TitleUpdate{std::move(text)}; });
        ASSERT_TRUE(effect.has_value());
        EXPECT_TRUE(recording.at(button).updates.empty());  // the first run only subscribes

        count.set(1);
        qel_reactive::flush_now();
        EXPECT_TRUE(recording.at(button).updates.empty());  // same string
        count.set(2);
        qel_reactive::flush_now();
        ASSERT_EQ(recording.at(button).updates.size(), 1u);
        EXPECT_EQ(recording.at(button).updates[0].get<TitleUpdate>().title, "Again");
        EXPECT_TRUE(recording.at(button).needs_measuring);  // sent with needs layout

        EXPECT_FALSE(qel_pieces::sources::bind_text(qel_pieces::text_from_str("fixed"), button, true,
                                                    [](std::string text) { return TitleUpdate{std::move(text)}; }));
    });
}

TEST(PieceSources, NaNIsSentAgainOnEveryRun) {
    with_tree([](RecordingTree& recording, NodeId root) {
        NodeId progress = tree::mount_element(root, "qel.progress", {}, {});
        qel_reactive::Signal<double> value{0.5};
        auto source = qel_pieces::Source<double>::from_fn([value] { return value.get(); });
        qel_pieces::bind_source(source, progress, false, [](double v) { return ValueUpdate{v}; });
        value.set(0.5);
        qel_reactive::flush_now();
        EXPECT_TRUE(recording.at(progress).updates.empty());
        value.set(std::numeric_limits<double>::quiet_NaN());
        qel_reactive::flush_now();
        value.set(std::numeric_limits<double>::quiet_NaN());
        qel_reactive::flush_now();
        EXPECT_EQ(recording.at(progress).updates.size(), 2u);
    });
}

TEST(PieceHandlers, RunUnderTheirOwnerAndStopWhenItIsDisposed) {
    with_tree([](RecordingTree& recording, NodeId root) {
        qel_reactive::OwnerKey owner = qel_reactive::create_child_owner();
        NodeId button;
        std::vector<bool> ran_under_owner;
        qel_reactive::with_owner(owner, [&] {
            button = tree::mount_element(root, "qel.button", {}, {});
            qel_pieces::attach_handler(button, [&](const qel_core::NativeEvent& event) {
                if (event.kind != qel_core::EventKind::ButtonPressed) return;
                ran_under_owner.push_back(qel_reactive::current_owner() == owner);
            });
        });
        EXPECT_EQ(recording.at(button).owner, owner);
        tree::dispatch_event(button, qel_core::NativeEvent::simple(qel_core::EventKind::ButtonPressed));
        qel_reactive::dispose_owner(owner);
        tree::dispatch_event(button, qel_core::NativeEvent::simple(qel_core::EventKind::ButtonPressed));
        EXPECT_EQ(ran_under_owner, std::vector<bool>{true});
    });
}

TEST(PieceModifiers, WrappersForwardGesturesAndHooksSeeTheirNodes) {
    with_tree([](RecordingTree& recording, NodeId root) {
        auto label_piece = [] {
            return qel_pieces::make_piece(
                [](const NodeId& parent) { return tree::mount_element(parent, "qel.label", {}, {}); });
        };
        auto frame = [](qel_pieces::BoxedPiece inner) {
            return qel_pieces::make_piece([inner = std::move(inner)](const NodeId& parent) mutable {
                NodeId node =
                    tree::mount_layout_node(parent, std::make_shared<qel_core::layout::LeafLayout>(), {}, false);
                qel_pieces::build(std::move(inner), node);
                return node;
            });
        };

        // Without wrappers: no forwarding, and the outer hook sees the inner node.
        std::vector<NodeId> seen;
        qel_pieces::WrappedPiece plain;
        plain.inner = label_piece();
        plain.inner_hooks.push_back([&](NodeId node) { seen.push_back(node); });
        plain.outer_hooks.push_back([&](NodeId node) { seen.push_back(node); });
        NodeId plain_node = qel_pieces::build_with_modifiers(std::move(plain), root);
        EXPECT_EQ(seen, (std::vector<NodeId>{plain_node, plain_node}));
        EXPECT_FALSE(recording.at(plain_node).gesture_forward.has_value());

        // With two wrappers: the inner label forwards its gestures to the outermost frame.
        seen.clear();
        qel_pieces::WrappedPiece wrapped;
        wrapped.inner = label_piece();
        wrapped.wrappers.push_back(frame);
        wrapped.wrappers.push_back(frame);
        wrapped.inner_hooks.push_back([&](NodeId node) { seen.push_back(node); });
        wrapped.outer_hooks.push_back([&](NodeId node) { seen.push_back(node); });
        NodeId outer = qel_pieces::build_with_modifiers(std::move(wrapped), root);
        ASSERT_EQ(seen.size(), 2u);
        NodeId inner = seen[0];
        EXPECT_EQ(seen[1], outer);
        EXPECT_EQ(recording.at(inner).kind, "qel.label");
        EXPECT_EQ(recording.at(inner).gesture_forward, outer);
        EXPECT_EQ(tree::parent_of(*tree::parent_of(inner)), outer);
    });
}

TEST(PieceChildren, ChildBuilderRunsOnce) {
    with_tree([](RecordingTree&, NodeId root) {
        qel_pieces::ChildBuilder child(qel_pieces::make_piece(
            [](const NodeId& parent) { return tree::mount_element(parent, "qel.divider", {}, {}); }));
        NodeId built = child(root);
        EXPECT_EQ(tree::kind_of(built), "qel.divider");
        EXPECT_THROW(child(root), qel::Panic);
        EXPECT_EQ(tree::child_count(root), 1u);
    });
}

TEST(PieceAccessibility, OwnedAndDynamicStrings) {
    on_fresh_thread([] {
        qel_reactive::Signal<std::string> hint{std::string("Double tap to open")};
        qel_pieces::AccessibilitySpec spec;
        spec.base.role_kind = qel_spec::AccessibleRole::Slider;
        spec.base.label = "replaced";
        spec.label = qel_pieces::text_from_str("Settings");
        spec.hint = Text::dynamic([hint] { return hint.get(); });
        spec.state = qel_pieces::Source<bool>::from_fn([] { return true; });

        qel_pieces::AccessibilityProps props = qel_pieces::accessibility_props(std::move(spec));
        EXPECT_EQ(props.record.label, "Settings");
        EXPECT_EQ(props.record.hint, "Double tap to open");
        EXPECT_EQ(props.record.role_kind, qel_spec::AccessibleRole::Slider);
        EXPECT_EQ(props.record.selected, std::optional<bool>(true));
        EXPECT_TRUE(props.state_function != nullptr);
        ASSERT_EQ(props.bindings.size(), 1u);
        qel_core::Accessibility override_record = props.bindings[0].make_override("Opens the settings");
        EXPECT_EQ(override_record.hint, "Opens the settings");
        EXPECT_FALSE(override_record.label.has_value());
        EXPECT_FALSE(override_record.selected.has_value());
        EXPECT_EQ(override_record.role_kind, qel_spec::AccessibleRole::None);
    });
}

}  // namespace
