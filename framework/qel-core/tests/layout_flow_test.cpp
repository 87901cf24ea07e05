#include "qel_core/layout/flow.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "qel_test/layout_host.hpp"

namespace {

using namespace qel_test::fake_layout;
using qel_core::layout::CrossAlignment;
using qel_core::layout::FlowLayout;

struct FlowPlaceCase {
    std::string name;
    FlowLayout flow;
    std::vector<Child> items;
    Size bounds;
    std::vector<Rect> frames;
};

TEST(FlowLayoutTest, PlacesItemsByTheTable) {
    const Child word45 = {fixed(45, 20)};
    const Child tile60 = {takes_width(60, 20)};
    const Child tile40 = {takes_width(40, 20)};
    const Child fill_tile = {takes_width(40, 20), {.fill_width = true}};
    const std::vector<FlowPlaceCase> cases = {
        {"a line ending within half a unit of the width keeps the item",
         {10, 5, CrossAlignment::Start, false},
         {word45, word45, word45},
         {100, 100},
         {{0, 0, 45, 20}, {55, 0, 45, 20}, {0, 25, 45, 20}}},
        {"an item wider than the width gets a line of its own, unshrunk",
         {0, 0, CrossAlignment::Start, false},
         {{fixed(30, 10)}, {fixed(150, 10)}, {fixed(30, 10)}},
         {100, 100},
         {{0, 0, 30, 10}, {0, 10, 150, 10}, {0, 20, 30, 10}}},
        {"center alignment lowers the shorter item",
         {0, 0, CrossAlignment::Center, false},
         {{fixed(10, 20)}, {fixed(10, 40)}},
         {100, 100},
         {{0, 10, 10, 20}, {10, 0, 10, 40}}},
        {"end alignment",
         {0, 0, CrossAlignment::End, false},
         {{fixed(10, 20)}, {fixed(10, 40)}},
         {100, 100},
         {{0, 20, 10, 20}, {10, 0, 10, 40}}},
        {"baseline alignment centres in the line",
         {0, 0, CrossAlignment::Baseline, false},
         {{fixed(10, 20)}, {fixed(10, 40)}},
         {100, 100},
         {{0, 10, 10, 20}, {10, 0, 10, 40}}},
        {"fill items share the free room of their line by weight",
         {10, 0, CrossAlignment::Start, false},
         {{takes_width(20, 10), {.weight = 3, .fill_width = true}}, {takes_width(20, 10), {.fill_width = true}}},
         {100, 100},
         {{0, 0, 57.5, 10}, {67.5, 0, 32.5, 10}}},
        {"uniform: three per line at the widest natural width",
         {10, 0, CrossAlignment::Start, true},
         {tile60, tile40, tile40, tile40},
         {200, 100},
         {{0, 0, 60, 20}, {70, 0, 60, 20}, {140, 0, 60, 20}, {0, 20, 60, 20}}},
        {"uniform with a fill item: lines are filled",
         {10, 0, CrossAlignment::Start, true},
         {tile60, fill_tile, tile40},
         {230, 100},
         {{0, 0, 70, 20}, {80, 0, 70, 20}, {160, 0, 70, 20}}},
        {"uniform with a fill item that cannot grow keeps the widest width",
         {10, 0, CrossAlignment::Start, true},
         {tile60, fill_tile, tile40},
         {200, 100},
         {{0, 0, 60, 20}, {70, 0, 60, 20}, {140, 0, 60, 20}}},
        {"uniform in zero width: one item per line, no wider than the width",
         {10, 0, CrossAlignment::Start, true},
         {tile60, tile40},
         {0, 100},
         {{0, 0, 0, 20}, {0, 20, 0, 20}}},
        {"a NaN-wide item never breaks its line",
         {0, 0, CrossAlignment::Start, false},
         {{fixed(10, 10)}, {fixed(NAN, 10)}},
         {100, 100},
         {{0, 0, 10, 10}, {10, 0, NAN, 10}}},
    };
    for (const FlowPlaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        FakeLayoutHost host;
        std::vector<NodeId> ids = build_all(host, c.items);
        FlowLayout flow = c.flow;
        flow.place(host, ids, {0, 0, c.bounds.width, c.bounds.height});
        std::vector<Rect> frames = frames_of(host, ids);
        ASSERT_EQ(frames.size(), c.frames.size());
        for (std::size_t i = 0; i < frames.size(); ++i) {
            const Rect expected = c.frames[i];
            if (std::isnan(expected.width)) {
                EXPECT_TRUE(std::isnan(frames[i].width)) << "item " << i;
                EXPECT_EQ(frames[i].y, expected.y) << "item " << i;
            } else {
                EXPECT_EQ(frames[i], expected) << "item " << i;
            }
        }
    }
}

struct MeasureCase {
    std::string name;
    FlowLayout flow;
    std::vector<Child> items;
    SizeProposal proposal;
    Size expected;
};

TEST(FlowLayoutTest, MeasuresByTheTable) {
    const std::vector<MeasureCase> cases = {
        {"no items", {10, 10, CrossAlignment::Start, false}, {}, {100, 100}, {0, 0}},
        {"without a width: one line as wide as the items and gaps",
         {10, 5, CrossAlignment::Start, false},
         {{fixed(30, 10)}, {fixed(40, 25)}},
         {},
         {80, 25}},
        {"with a width: that width, and the lines with their gaps",
         {10, 5, CrossAlignment::Start, false},
         {{fixed(45, 20)}, {fixed(45, 10)}, {fixed(45, 30)}},
         {100, std::nullopt},
         {100, 55}},
        {"uniform without a width: one line of widest items",
         {10, 0, CrossAlignment::Start, true},
         {{takes_width(60, 20)}, {takes_width(20, 30)}},
         {},
         {130, 30}},
        {"zero-sized items", {0, 0, CrossAlignment::Start, false}, {{fixed(0, 0)}, {fixed(0, 0)}}, {}, {0, 0}},
    };
    for (const MeasureCase& c : cases) {
        SCOPED_TRACE(c.name);
        FakeLayoutHost host;
        std::vector<NodeId> ids = build_all(host, c.items);
        FlowLayout flow = c.flow;
        EXPECT_EQ(flow.measure(host, ids, c.proposal), c.expected);
    }
}

TEST(FlowLayoutTest, BreaksLinesAndWorksOnTheFlattenedItems) {
    FakeLayoutHost host;
    NodeId a = host.add(fixed(45, 20));
    NodeId b = host.add(fixed(45, 20));
    NodeId c = host.add(fixed(45, 20));
    auto broken = FlowLayout::break_lines(false, host, {a, b, c}, 10, 100);
    using qel_core::layout::FlowLine;
    EXPECT_EQ(broken.lines, (std::vector<FlowLine>{{0, 2, 20}, {2, 3, 20}}));

    FlowLayout flow{10, 0, CrossAlignment::Start, false};
    flow.place(host, {a, host.transparent({b, c})}, {0, 0, 100, 100});
    EXPECT_EQ(host.placed.at(b), (Rect{55, 0, 45, 20}));
    EXPECT_EQ(host.placed.at(c), (Rect{0, 20, 45, 20}));
}

TEST(FlowLayoutTest, FillWeightsSkipSpacersAndCountNonPositiveWeightsAsOne) {
    FakeLayoutHost host;
    std::vector<NodeId> items = {host.add(fixed(1, 1), {.weight = 2, .fill_width = true}),
                                 host.add(fixed(1, 1), {.weight = -1, .fill_width = true}),
                                 host.add(fixed(1, 1), {.fill_width = true, .spacer = true}), host.add(fixed(1, 1))};
    EXPECT_EQ(qel_core::layout::flow_fill_weights(host, items), (std::vector<double>{2, 1, 0, 0}));
}

}  // namespace
