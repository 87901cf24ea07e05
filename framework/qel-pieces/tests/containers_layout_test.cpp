#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

#include "qel_pieces/containers_layout.hpp"
#include "qel_test/layout_host.hpp"

namespace {

using qel_core::NodeId;
using qel_core::layout::Rect;
using qel_core::layout::Size;
using qel_core::layout::SizeProposal;

NodeId node(std::uint32_t index) { return NodeId{1, index}; }

TEST(FullWidthLayout, TakesTheWiderOfProposalAndChild) {
    struct Case {
        std::optional<double> proposed;
        double child_width;
        Size expected;
    };
    const Case cases[] = {{320, 200, {320, 40}}, {320, 400, {400, 40}}, {std::nullopt, 200, {200, 40}}};
    for (const Case& c : cases) {
        qel_test::FakeLayoutHost host;
        host.baseline = 12.0;
        host.size_of = [&](NodeId, SizeProposal) { return Size{c.child_width, 40}; };
        qel_pieces::FullWidthLayout layout;
        EXPECT_EQ(layout.measure(host, {node(1)}, {c.proposed, 500}), c.expected);
        EXPECT_EQ(host.proposal_log.at(0), (SizeProposal{c.proposed, std::nullopt}));
    }
    qel_test::FakeLayoutHost host;
    host.baseline = 12.0;
    qel_pieces::FullWidthLayout layout;
    EXPECT_EQ(layout.measure(host, {}, {-5, 10}), (Size{0, 0}));
    host.size_of = [](NodeId, SizeProposal) { return Size{10, 30}; };
    layout.place(host, {node(1), node(2)}, Rect{5, 5, 300, 100});
    EXPECT_EQ(host.placed.at(node(1)), (Rect{0, 0, 300, 30}));
    EXPECT_EQ(host.placed.count(node(2)), 0u);
}

TEST(FirstChildLayout, OnlyTheFirstChildGetsSpace) {
    qel_test::FakeLayoutHost host;
    host.baseline = 12.0;
    host.size_of = [](NodeId, SizeProposal) { return Size{70, 20}; };
    qel_pieces::FirstChildLayout layout;
    EXPECT_EQ(layout.measure(host, {}, {100, 100}), (Size{0, 0}));
    EXPECT_EQ(layout.measure(host, {node(1), node(2), node(3)}, {100, 100}), (Size{70, 20}));
    layout.place(host, {node(1), node(2), node(3)}, Rect{0, 0, 90, 60});
    EXPECT_EQ(host.placed.at(node(1)), (Rect{0, 0, 90, 60}));
    EXPECT_EQ(host.placed.at(node(2)), Rect{});
    EXPECT_EQ(host.placed.at(node(3)), Rect{});
    EXPECT_EQ(layout.baseline(host, {}, {}), std::nullopt);
    EXPECT_EQ(layout.baseline(host, {node(1)}, {90, 60}), 12.0);
}

TEST(FrameLayoutEntryPoints, FixedWidthOverTheChild) {
    qel_test::FakeLayoutHost host;
    host.baseline = 12.0;
    host.size_of = [](NodeId, SizeProposal proposal) { return Size{proposal.width == 100.0 ? 50.0 : 0.0, 30}; };
    qel_core::layout::FrameLayout frame(100, std::nullopt);
    EXPECT_EQ(qel_pieces::FrameLayout::measure(frame, host, {node(1)}, {300, 300}), (Size{100, 30}));
}

}  // namespace
