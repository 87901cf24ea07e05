#include "qel_core/layout/panel.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "qel_test/layout_host.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_reactive/reactive.hpp"
#include "qel_test/fresh_thread.hpp"
#include "qel_test/recording_tree.hpp"

namespace {

using namespace qel_test::fake_layout;
namespace panel = qel_core::panel;
using qel_draw::decorators::ContainerProps;

constexpr Rect kNotPlaced = {NAN, NAN, NAN, NAN};

bool same_frames(const std::vector<Rect>& a, const std::vector<Rect>& b) {
    if (a.size() != b.size()) return false;
    auto same = [](double x, double y) { return x == y || (std::isnan(x) && std::isnan(y)); };
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!same(a[i].x, b[i].x) || !same(a[i].y, b[i].y) || !same(a[i].width, b[i].width) ||
            !same(a[i].height, b[i].height)) {
            return false;
        }
    }
    return true;
}

TEST(CenteredPanelLayout, ThePanelIsClampedAndCentredOverTheDimmingLayer) {
    struct Case {
        std::string name;
        bool wide;
        Size bounds;
        Rect panel;
    };
    const std::vector<Case> cases = {
        {"capped at the maximum", false, {1000, 900}, {180, 140, 640, 620}},
        {"bounds less the margins", false, {500, 500}, {20, 40, 460, 420}},
        {"minima, then limited to the bounds", false, {300, 250}, {0, 0, 300, 250}},
        {"minima inside the bounds", false, {340, 330}, {10, 15, 320, 300}},
        {"wide maximum", true, {1600, 1200}, {280, 160, 1040, 880}},
        {"wide below its maximum", true, {1000, 900}, {20, 40, 960, 820}},
        {"odd differences are floored", false, {1001, 901}, {180, 140, 640, 620}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeLayoutHost host;
        std::vector<NodeId> children = build_all(host, {{}, {}});
        panel::CenteredPanelLayout layout(c.wide);
        layout.place(host, children, Rect{0, 0, c.bounds.width, c.bounds.height});
        EXPECT_EQ(frames_of(host, children), (std::vector<Rect>{{0, 0, c.bounds.width, c.bounds.height}, c.panel}));
    }
}

TEST(CenteredPanelLayout, PlacesOnlyTheFirstTwoChildren) {
    FakeLayoutHost host;
    panel::CenteredPanelLayout layout(false);

    std::vector<NodeId> alone = build_all(host, {{}});
    layout.place(host, alone, Rect{0, 0, 800, 700});
    EXPECT_EQ(frames_of(host, alone), (std::vector<Rect>{{0, 0, 800, 700}}));

    std::vector<NodeId> three = build_all(host, {{}, {}, {}});
    layout.place(host, three, Rect{0, 0, 800, 700});
    EXPECT_TRUE(same_frames(frames_of(host, three), {{0, 0, 800, 700}, {80, 40, 640, 620}, kNotPlaced}));

    layout.place(host, {}, Rect{0, 0, 800, 700});  // nothing to place, nothing breaks

    // Bounds that are not a number impose no limit: the clamped size stays.
    FakeLayoutHost unsized;
    std::vector<NodeId> pair = build_all(unsized, {{}, {}});
    layout.place(unsized, pair, Rect{0, 0, NAN, 500});
    EXPECT_EQ(unsized.placed[pair[1]].width, 320);
    EXPECT_EQ(unsized.placed[pair[1]].height, 420);
}

TEST(StretchLayout, EveryChildFillsTheNodeAndTheProposalIsTheSize) {
    FakeLayoutHost host;
    std::vector<NodeId> children = build_all(host, {{fixed(10, 10)}, {fixed(20, 20)}});
    panel::StretchLayout stretch;
    stretch.place(host, children, Rect{5, 7, 300, 200});
    EXPECT_EQ(frames_of(host, children), (std::vector<Rect>{{0, 0, 300, 200}, {0, 0, 300, 200}}));
    EXPECT_EQ(stretch.measure(host, children, SizeProposal{std::nullopt, 50}), (Size{0, 50}));
    EXPECT_EQ(stretch.baseline(host, children, Size{300, 200}), std::nullopt);

    panel::CenteredPanelLayout centred(true);
    EXPECT_EQ(centred.measure(host, children, SizeProposal{640, std::nullopt}), (Size{640, 0}));
    EXPECT_EQ(centred.baseline(host, children, Size{300, 200}), std::nullopt);
    EXPECT_TRUE(host.proposals.empty());
}

// Logs creations and attachments in the order the tree receives them.
class OrderTree : public qel_test::RecordingTree {
public:
    std::vector<std::string> calls;
    NodeId create_element(std::string kind, qel_core::AnyValue props, qel_core::layout::LayoutHandle layout,
                          qel_core::Accessibility accessibility, bool native, bool layout_boundary,
                          qel_reactive::OwnerKey owner, qel_core::layout::LayoutHints hints) override {
        calls.push_back("create " + kind);
        return RecordingTree::create_element(std::move(kind), std::move(props), std::move(layout),
                                             std::move(accessibility), native, layout_boundary, owner, hints);
    }
    void append_child(NodeId parent, NodeId child) override {
        calls.push_back("append");
        RecordingTree::append_child(parent, child);
    }
};

TEST(MountCenteredPanel, BuildsOuterDimmingAndPanelThenTheContentInThePanel) {
    qel_test::on_fresh_thread([] {
        auto& tree = qel_test::RecordingTree::install_as<OrderTree>();
        NodeId root = tree.make_root(800, 700);
        tree.calls.clear();
        qel_reactive::OwnerKey owner = qel_reactive::create_child_owner_of(qel_reactive::root_owner());

        std::vector<NodeId> built_under;
        NodeId outer;
        qel_reactive::with_owner(owner, [&] {
            outer = panel::mount_centered_panel(
                [&](NodeId parent) {
                    built_under.push_back(parent);
                    NodeId child = qel_core::tree::create_element("qel.label", {}, nullptr, {}, true, false,
                                                                  qel_reactive::current_owner(), {});
                    qel_core::tree::append_child(parent, child);
                },
                true, root);
        });
        EXPECT_EQ(tree.calls,
                  (std::vector<std::string>{"create qel.container", "append", "create qel.container", "append",
                                            "create qel.container", "append", "create qel.label", "append"}));

        EXPECT_EQ(tree.children_of(root), std::vector<NodeId>{outer});
        std::vector<NodeId> layers = tree.children_of(outer);
        ASSERT_EQ(layers.size(), 2u);
        const NodeId dimming = layers[0];
        const NodeId content_panel = layers[1];
        EXPECT_EQ(built_under, std::vector<NodeId>{content_panel});
        EXPECT_EQ(tree.children_of(content_panel).size(), 1u);

        struct Expected {
            NodeId node;
            bool native;
            ContainerProps props;
        };
        ContainerProps dimming_props;
        dimming_props.background = qel_draw::canvas::Paint(qel_core::Rgba{0, 0, 0, 0.32});
        dimming_props.reserved = qel_draw::decorators::ContainerStyle::Dimming;
        ContainerProps panel_props;
        panel_props.corner_radius = 12;
        panel_props.reserved = qel_draw::decorators::ContainerStyle::Panel;
        panel_props.clip = true;
        const std::vector<Expected> expected = {
            {outer, true, {}},
            {dimming, false, dimming_props},
            {content_panel, true, panel_props},
        };
        for (const Expected& e : expected) {
            const qel_test::RecordedElement& element = tree.at(e.node);
            EXPECT_EQ(element.kind, "qel.container");
            EXPECT_EQ(element.native, e.native);
            EXPECT_EQ(element.owner, owner);
            ASSERT_NE(tree.props_as<ContainerProps>(e.node), nullptr);
            EXPECT_EQ(*tree.props_as<ContainerProps>(e.node), e.props);
        }
        auto* centred = dynamic_cast<panel::CenteredPanelLayout*>(tree.at(outer).layout.get());
        ASSERT_NE(centred, nullptr);
        EXPECT_TRUE(centred->wide);
        EXPECT_NE(dynamic_cast<panel::StretchLayout*>(tree.at(dimming).layout.get()), nullptr);
        EXPECT_NE(dynamic_cast<panel::StretchLayout*>(tree.at(content_panel).layout.get()), nullptr);
    });
}

}  // namespace
