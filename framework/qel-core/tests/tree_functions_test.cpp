#include "qel_core/tree/functions.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qel_core/diagnostics/conformance.hpp"
#include "qel_core/input/events.hpp"
#include "qel_core/tree/mount.hpp"
#include "qel_core/tree/tree.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_test/fresh_thread.hpp"
#include "qel_test/recording_tree.hpp"
#include "qel_test/with_tree.hpp"

namespace {

using qel_core::NativeEvent;
using qel_core::NodeId;
using qel_test::on_fresh_thread;
using qel_test::RecordingTree;
using qel_test::with_tree;
namespace tree = qel_core::tree;

TEST(TreeFunctions, SetElementTextUpdatesFieldsAndSynthesizesInputElsewhere) {
    with_tree([](RecordingTree& recording, NodeId root) {
        NodeId field = tree::mount_element(root, "qel.text_field", {}, {});
        NodeId area = tree::mount_element(root, "qel.text_area", {}, {});
        NodeId label = tree::mount_element(root, "qel.label", {}, {});
        std::vector<qel_core::event::TextInput> inputs;
        tree::add_event_handler(label, tree::make_handler([&](const NativeEvent& event) {
                                    if (const auto* input = event.as<qel_core::event::TextInput>())
                                        inputs.push_back(*input);
                                }));

        tree::set_element_text(field, "typed");
        tree::set_element_text(area, "lines");
        tree::set_element_text(label, "synthesized");
        EXPECT_EQ(recording.at(field).updates.back().get<tree::TextFieldTextUpdate>().text, "typed");
        EXPECT_EQ(recording.at(area).updates.back().get<tree::TextAreaTextUpdate>().text, "lines");
        ASSERT_EQ(inputs.size(), 1u);
        EXPECT_EQ(inputs[0].text, "synthesized");
        EXPECT_EQ(inputs[0].origin, "qel:synthesized-text");
        EXPECT_TRUE(recording.at(label).updates.empty());
    });
}

TEST(TreeFunctions, CapabilityAnswers) {
    on_fresh_thread([] {
        RecordingTree& recording = RecordingTree::install();
        recording.support_table = {{30, qel_core::tree::Support::Native},
                                   {47, qel_core::tree::Support::NotOffered},
                                   {1, qel_core::tree::Support::NotOffered}};
        EXPECT_EQ(qel_core::supports(30), qel_core::tree::Support::Native);
        EXPECT_EQ(qel_core::supports(47), qel_core::tree::Support::NotOffered);
        EXPECT_EQ(qel_core::supports(200), qel_core::tree::Support::NotOffered);
        EXPECT_EQ(tree::support_probe(), qel_core::tree::Support::NotOffered);

        // A "not offered" feature status for codes 1 to 4 reads as "partly".
        struct StatusTree : RecordingTree {
            qel_core::tree::Support feature_status(std::uint8_t) override {
                return qel_core::tree::Support::NotOffered;
            }
        };
        RecordingTree::install_as<StatusTree>();
        EXPECT_EQ(tree::feature_status(1), qel_core::tree::Support::Partly);
        EXPECT_EQ(tree::feature_status(4), qel_core::tree::Support::Partly);
        EXPECT_EQ(tree::feature_status(5), qel_core::tree::Support::NotOffered);

        for (std::uint8_t code = 0; code <= 8; ++code) {
            EXPECT_EQ(tree::lifecycle_request_allowed(static_cast<qel_core::lifecycle::Phase>(code)),
                      code < 4 || code > 6)
                << int(code);
        }
    });
}

TEST(TreeFunctions, CapturedUrisAreNotOpened) {
    on_fresh_thread([] {
        RecordingTree& recording = RecordingTree::install();
        qel_core::conformance::set_capture(true);
        qel_core::open_uri("capture:one");
        qel_core::conformance::set_capture(false);
        qel_core::open_uri("https://example.invalid/");
        EXPECT_EQ(recording.opened_uris, std::vector<std::string>{"https://example.invalid/"});
    });
}

TEST(TreeFunctions, TentativeQuestionsAnswerNoneWhileTheTreeIsBusy) {
    on_fresh_thread([] {
        EXPECT_EQ(tree::node_element_id(NodeId{1, 0}), std::nullopt);  // no tree
        RecordingTree& recording = RecordingTree::install();
        NodeId root = recording.make_root();
        tree::set_element_id(root, "home");
        qel_core::Accessibility accessibility;
        accessibility.label = "Home";
        tree::set_accessibility(root, accessibility);
        EXPECT_EQ(tree::node_element_id(root), "home");
        EXPECT_EQ(tree::element_description(root)->accessibility->label, "Home");

        std::optional<std::string> inside = std::string("unset");
        tree::with_native_context([&](void*) { inside = tree::node_element_id(root); });
        EXPECT_EQ(inside, std::nullopt);
    });
}

TEST(TreeFunctions, RootsAndFrames) {
    on_fresh_thread([] {
        RecordingTree& recording = RecordingTree::install();
        NodeId root = recording.make_root(400, 300);
        NodeId child = tree::mount_element(root, "qel.label", {}, {});
        recording.set_frame(root, {0, 0, 400, 300});
        recording.set_frame(child, {10, 20, 30, 40});
        EXPECT_EQ(tree::root_frame(), (qel_core::layout::Rect{0, 0, 400, 300}));
        EXPECT_EQ(tree::first_child_frame(root), (qel_core::layout::Rect{10, 20, 30, 40}));

        tree::run_layout();
        tree::resize_root(root, 400, 300);  // same size: nothing to measure
        EXPECT_FALSE(recording.at(root).needs_measuring);
        tree::resize_root(root, 500, 300);
        EXPECT_EQ(recording.layout_runs, 3u);

        tree::add_root(child, 1, 1);
        tree::add_root(child, 1, 1);
        tree::close_root(child);
        EXPECT_FALSE(tree::contains(child));
        EXPECT_EQ(tree::root_node(), root);
    });
}

}  // namespace
