#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "qel_core/tree/mount.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_pieces/modifiers.hpp"
#include "qel_reactive/reactive.hpp"
#include "qel_test/fresh_thread.hpp"
#include "qel_test/recording_tree.hpp"
#include "qel_test/with_tree.hpp"

namespace {

using qel_core::NodeId;
using qel_pieces::ElementId;
using qel_pieces::Source;
using qel_pieces::WrappedPiece;
using qel_test::on_fresh_thread;
using qel_test::RecordingTree;
using qel_test::with_tree;
namespace tree = qel_core::tree;

struct OpacityTree : RecordingTree {
    std::vector<std::pair<NodeId, double>> opacities;
    void animate_opacity(NodeId element, double opacity) override { opacities.emplace_back(element, opacity); }
};

struct TransformTree : RecordingTree {
    std::vector<std::pair<NodeId, tree::ViewTransform>> transforms;
    void animate_position(NodeId element, tree::ViewTransform target) override {
        transforms.emplace_back(element, target);
    }
};

WrappedPiece label_piece(NodeId* built) {
    WrappedPiece piece;
    piece.inner = qel_pieces::make_piece([built](const NodeId& parent) {
        *built = tree::mount_element(parent, "qel.label", {}, {});
        return *built;
    });
    return piece;
}

TEST(ElementIdModifier, ReachesTheElementOrItsLivePartnerAndIsFoundByLookup) {
    with_tree([](RecordingTree& recording, NodeId root) {
        NodeId plain;
        NodeId built = qel_pieces::build_with_modifiers(
            qel_pieces::with_element_id(label_piece(&plain), ElementId::from_static("home.play")), root);
        EXPECT_EQ(built, plain);
        EXPECT_EQ(recording.at(plain).element_id, "home.play");
        EXPECT_EQ(tree::find_by_id("home.play"), plain);

        // The partner is created as the inner piece is built, before the hooks run.
        NodeId paired;
        NodeId partner;
        WrappedPiece piece;
        piece.inner = qel_pieces::make_piece([&](const NodeId& parent) {
            paired = tree::mount_element(parent, "qel.label", {}, {});
            partner = tree::mount_element(parent, "qel.label", {}, {});
            tree::pair_elements(paired, partner);
            return paired;
        });
        // Hooks run in the order appended: the later id wins.
        piece = qel_pieces::with_element_id(std::move(piece), ElementId(std::string("first")));
        piece = qel_pieces::with_element_id(std::move(piece), ElementId(std::string("second")));
        qel_pieces::build_with_modifiers(std::move(piece), root);
        EXPECT_EQ(recording.at(partner).element_id, "second");
        EXPECT_FALSE(recording.at(paired).element_id.has_value());
        EXPECT_EQ(tree::find_by_id("second"), partner);
    });
}

TEST(OpacityModifier, FixedValueIsAppliedOnceUnclampedAndNestsInOrder) {
    with_tree<OpacityTree>([](OpacityTree& recording, NodeId root) {
        for (double value : {0.45, 1.5, -1.0}) {
            recording.opacities.clear();
            qel_reactive::Signal<int> unrelated{0};
            NodeId label;
            NodeId container = qel_pieces::build_with_modifiers(
                qel_pieces::decorators::opacity(label_piece(&label), Source<double>(value)), root);
            EXPECT_EQ(recording.at(container).kind, "qel.container");
            EXPECT_EQ(recording.children_of(container), std::vector<NodeId>{label});
            unrelated.set(1);
            qel_reactive::flush_now();
            EXPECT_EQ(recording.opacities, (std::vector<std::pair<NodeId, double>>{{container, value}}));
        }

        recording.opacities.clear();
        NodeId label;
        WrappedPiece piece = qel_pieces::decorators::opacity(label_piece(&label), Source<double>(0.2));
        piece = qel_pieces::decorators::opacity(std::move(piece), Source<double>(0.8));
        NodeId outer = qel_pieces::build_with_modifiers(std::move(piece), root);
        ASSERT_EQ(recording.children_of(outer).size(), 1u);
        NodeId inner = recording.children_of(outer)[0];
        EXPECT_EQ(recording.children_of(inner), std::vector<NodeId>{label});
        EXPECT_EQ(recording.opacities, (std::vector<std::pair<NodeId, double>>{{inner, 0.2}, {outer, 0.8}}));
    });
}

TEST(OpacityModifier, FunctionSendsChangesAndEveryNaN) {
    with_tree<OpacityTree>([](OpacityTree& recording, NodeId root) {
        qel_reactive::Signal<double> value{0.5};
        qel_reactive::Signal<int> tick{0};
        NodeId label;
        NodeId container = qel_pieces::build_with_modifiers(
            qel_pieces::decorators::opacity(label_piece(&label), Source<double>::from_fn([value, tick] {
                                                tick.get();
                                                return value.get();
                                            })),
            root);
        auto sent = [&] {
            std::vector<double> values;
            for (const auto& [node, opacity] : recording.opacities) {
                EXPECT_EQ(node, container);
                values.push_back(opacity);
            }
            return values;
        };
        EXPECT_EQ(sent(), std::vector<double>{0.5});
        tick.set(1);
        qel_reactive::flush_now();
        EXPECT_EQ(sent(), std::vector<double>{0.5});  // same value: nothing
        value.set(0.7);
        qel_reactive::flush_now();
        EXPECT_EQ(sent(), (std::vector<double>{0.5, 0.7}));

        value.set(std::numeric_limits<double>::quiet_NaN());
        qel_reactive::flush_now();
        tick.set(2);
        qel_reactive::flush_now();
        ASSERT_EQ(recording.opacities.size(), 4u);
        EXPECT_TRUE(std::isnan(recording.opacities[2].second));
        EXPECT_TRUE(std::isnan(recording.opacities[3].second));
    });
}

TEST(TransformModifier, WrapsThePieceAndSendsEachChangedTransformToItsContainer) {
    with_tree<TransformTree>([](TransformTree& recording, NodeId root) {
        qel_reactive::Signal<double> scale{0.94};
        qel_reactive::Signal<int> tick{0};
        NodeId label;
        WrappedPiece piece = qel_pieces::decorators::opacity(label_piece(&label), Source<double>(1.0));
        piece = qel_pieces::decorators::transform(std::move(piece), Source<tree::ViewTransform>::from_fn([scale, tick] {
                                                      tick.get();
                                                      tree::ViewTransform transform;
                                                      transform.sx = scale.get();
                                                      transform.sy = scale.get();
                                                      return transform;
                                                  }));
        NodeId outer = qel_pieces::build_with_modifiers(std::move(piece), root);
        // Applied in order: the transform's container is outermost, around the opacity's.
        EXPECT_EQ(recording.at(outer).kind, "qel.container");
        ASSERT_EQ(recording.children_of(outer).size(), 1u);
        EXPECT_EQ(recording.children_of(recording.children_of(outer)[0]), std::vector<NodeId>{label});
        auto scales = [&] {
            std::vector<double> values;
            for (const auto& [node, transform] : recording.transforms) {
                EXPECT_EQ(node, outer);
                EXPECT_EQ(transform.ax, 0.5);
                EXPECT_EQ(transform.ay, 0.5);
                EXPECT_EQ(transform.sx, transform.sy);
                values.push_back(transform.sx);
            }
            return values;
        };
        EXPECT_EQ(scales(), std::vector<double>{0.94});
        tick.set(1);
        qel_reactive::flush_now();
        EXPECT_EQ(scales(), std::vector<double>{0.94});  // same transform: nothing sent
        scale.set(1.0);
        qel_reactive::flush_now();
        EXPECT_EQ(scales(), (std::vector<double>{0.94, 1.0}));
    });
}

}  // namespace
