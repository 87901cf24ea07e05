#include "qel_core/layout/stack.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "qel_test/layout_host.hpp"

namespace {

using namespace qel_test::fake_layout;
using qel_core::layout::CrossAlignment;
using qel_core::layout::StackLayout;

constexpr auto kStart = CrossAlignment::Start;
constexpr auto kCenter = CrossAlignment::Center;
constexpr auto kEnd = CrossAlignment::End;
constexpr auto kBaseline = CrossAlignment::Baseline;

struct StackPlaceCase {
    std::string name;
    StackLayout stack;
    std::vector<Child> children;
    Size bounds;
    // One frame per top-level child (transparent children are checked through their own rows).
    std::vector<Rect> frames;
    std::vector<double> overflows = {};
};

TEST(StackLayoutTest, PlacesChildrenByTheTable) {
    const Child text100 = {takes_width(100, 20)};
    const Child spacer2 = {fixed(99, 99), {.weight = 2, .spacer = true}};
    const Child spacer0 = {fixed(99, 99), {.weight = 0, .spacer = true}};
    const std::vector<StackPlaceCase> cases = {
        {"fixed children shrink from the back",
         {10, kStart, true},
         {text100, text100, text100},
         {250, 50},
         {{0, 0, 100, 20}, {110, 0, 100, 20}, {220, 0, 30, 20}}},
        {"children that refuse to shrink report the overflow",
         {10, kStart, true},
         {{fixed(100, 20)}, {fixed(100, 20)}, {fixed(100, 20)}},
         {250, 50},
         {{0, 0, 100, 20}, {110, 0, 100, 20}, {220, 0, 100, 20}},
         {320}},
        {"an overflow within half a unit is not reported",
         {0, kStart, true},
         {{fixed(100.4, 20)}},
         {100, 20},
         {{0, 0, 100.4, 20}}},
        {"a zero-sized stack reports no overflow", {0, kStart, true}, {{fixed(100, 20)}}, {0, 0}, {{0, 0, 100, 20}}},
        {"spacers share the free room by weight, weight 0 counting as 1",
         {0, kStart, true},
         {{fixed(10, 10)}, spacer2, spacer0},
         {100, 30},
         {{0, 0, 10, 10}, {10, 0, 60, 0}, {70, 0, 30, 0}}},
        {"a NaN weight counts as 1",
         {0, kStart, true},
         {{fixed(99, 99), {.weight = NAN, .spacer = true}}, {fixed(99, 99), {.weight = 1, .spacer = true}}},
         {100, 30},
         {{0, 0, 50, 0}, {50, 0, 50, 0}}},
        {"a fill child is measured with its share",
         {0, kStart, true},
         {{fixed(30, 10)}, {takes_offer(5, 5), {.fill_width = true}}},
         {100, 40},
         {{0, 0, 30, 10}, {30, 0, 70, 40}}},
        {"a rest child gets the height the fixed children leave",
         {0, kStart, false},
         {{fixed(50, 20)}, {takes_offer(50, 5), {.takes_rest = true}}, {fixed(50, 30)}},
         {50, 100},
         {{0, 0, 50, 20}, {0, 20, 50, 50}, {0, 70, 50, 30}}},
        {"center alignment", {0, kCenter, false}, {{fixed(40, 10)}}, {100, 10}, {{30, 0, 40, 10}}},
        {"end alignment", {0, kEnd, true}, {{fixed(10, 20)}}, {10, 50}, {{0, 30, 10, 20}}},
        {"baseline alignment acts as center in a vertical stack",
         {0, kBaseline, false},
         {{fixed(40, 10), {}, baseline_at(8)}},
         {100, 10},
         {{30, 0, 40, 10}}},
        {"a child larger than the cross extent starts at 0 when centred",
         {0, kCenter, true},
         {{fixed(10, 80)}},
         {10, 50},
         {{0, 0, 10, 80}}},
        {"a child larger than the cross extent starts at 0 when at the end",
         {0, kEnd, true},
         {{fixed(10, 80)}},
         {10, 50},
         {{0, 0, 10, 80}}},
        {"baselines line up; a child without one is centred",
         {0, kBaseline, true},
         {{fixed(10, 20), {}, baseline_at(15)}, {fixed(10, 40), {}, baseline_at(30)}, {fixed(10, 10)}},
         {30, 60},
         {{0, 15, 10, 20}, {10, 0, 10, 40}, {20, 25, 10, 10}}},
        {"a transparent child's children are spaced like direct children",
         {5, kStart, false},
         {{fixed(10, 10)},
          {fixed(0, 0), {.transparent = true}, {}, {{fixed(10, 10)}, {fixed(10, 10)}}},
          {fixed(10, 10)}},
         {10, 100},
         {{0, 0, 10, 10}, {NAN, NAN, NAN, NAN}, {0, 45, 10, 10}}},
        {"an empty transparent child takes no room and no gap",
         {5, kStart, false},
         {{fixed(10, 10)}, {fixed(0, 0), {.transparent = true}}, {fixed(10, 10)}},
         {10, 100},
         {{0, 0, 10, 10}, {NAN, NAN, NAN, NAN}, {0, 15, 10, 10}}},
        {"a NaN width leaves no room: fixed children shrink to 0",
         {0, kStart, true},
         {text100, text100},
         {NAN, 20},
         {{0, 0, 0, 20}, {0, 0, 0, 20}}},
    };
    for (const StackPlaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        FakeLayoutHost host;
        std::vector<NodeId> ids = build_all(host, c.children);
        StackLayout stack = c.stack;
        stack.place(host, ids, {0, 0, c.bounds.width, c.bounds.height});
        std::vector<Rect> frames = frames_of(host, ids);
        ASSERT_EQ(frames.size(), c.frames.size());
        for (std::size_t i = 0; i < frames.size(); ++i) {
            if (std::isnan(c.frames[i].x)) {
                EXPECT_FALSE(host.placed.contains(ids[i])) << "child " << i;
            } else {
                EXPECT_EQ(frames[i], c.frames[i]) << "child " << i;
            }
        }
        EXPECT_EQ(host.overflows, c.overflows);
    }
}

TEST(StackLayoutTest, TransparentGrandchildrenArePlacedInLine) {
    FakeLayoutHost host;
    NodeId a = host.add(fixed(10, 10));
    NodeId b = host.add(fixed(10, 10));
    NodeId c = host.add(fixed(10, 10));
    NodeId region = host.transparent({b, host.transparent({c})});
    StackLayout{5, kStart, true}.place(host, {a, region}, {0, 0, 100, 10});
    EXPECT_EQ(host.placed.at(b), (Rect{15, 0, 10, 10}));
    EXPECT_EQ(host.placed.at(c), (Rect{30, 0, 10, 10}));
    EXPECT_FALSE(host.placed.contains(region));
}

TEST(StackLayoutTest, RightToLeftPutsTheFirstChildAtTheRightEdge) {
    FakeLayoutHost host;
    host.rtl = true;
    host.node_width = 100;
    std::vector<NodeId> ids = {host.add(fixed(30, 10)), host.add(fixed(20, 10))};
    StackLayout{0, kStart, true}.place(host, ids, {0, 0, 100, 10});
    EXPECT_EQ(host.placed.at(ids[0]), (Rect{70, 0, 30, 10}));
    EXPECT_EQ(host.placed.at(ids[1]), (Rect{50, 0, 20, 10}));
}

struct StackMeasureCase {
    std::string name;
    StackLayout stack;
    std::vector<Child> children;
    SizeProposal proposal;
    Size expected;
};

TEST(StackLayoutTest, MeasuresByTheTable) {
    const std::vector<StackMeasureCase> cases = {
        {"no children", {10, kStart, true}, {}, {100, 100}, {0, 0}},
        {"only empty transparent children",
         {10, kStart, true},
         {{fixed(5, 5), {.transparent = true}}},
         {100, 100},
         {0, 0}},
        {"content without a filling child, even under a larger proposal",
         {10, kStart, true},
         {{fixed(30, 10)}, {fixed(30, 12)}},
         {200, 50},
         {70, 12}},
        {"a child filling the main axis takes at least the proposal",
         {0, kStart, true},
         {{fixed(30, 10), {.fill_width = true}}},
         {200, 50},
         {200, 10}},
        {"a spacer takes at least the proposal",
         {0, kStart, false},
         {{fixed(30, 10)}, {fixed(9, 9), {.spacer = true}}},
         {50, 200},
         {30, 200}},
        {"a spacer without a main proposal is empty",
         {0, kStart, false},
         {{fixed(30, 10)}, {fixed(9, 9), {.spacer = true}}},
         {50, std::nullopt},
         {30, 10}},
        {"a child filling the cross axis takes the proposal, even when smaller",
         {0, kStart, true},
         {{fixed(10, 30), {.fill_height = true}}},
         {std::nullopt, 20},
         {10, 20}},
        {"baseline alignment makes room for ascent and descent",
         {0, kBaseline, true},
         {{fixed(10, 20), {}, baseline_at(18)}, {fixed(10, 20), {}, baseline_at(4)}},
         {},
         {20, 34}},
        {"a NaN child size never replaces the largest cross size",
         {0, kStart, true},
         {{fixed(10, 30)}, {fixed(10, NAN)}},
         {},
         {20, 30}},
        {"a NaN proposal leaves no room", {0, kStart, true}, {{takes_width(40, 10)}}, {NAN, 10}, {0, 10}},
        {"zero spacing with zero-sized children", {0, kStart, false}, {{fixed(0, 0)}, {fixed(0, 0)}}, {0, 0}, {0, 0}},
    };
    for (const StackMeasureCase& c : cases) {
        SCOPED_TRACE(c.name);
        FakeLayoutHost host;
        std::vector<NodeId> ids = build_all(host, c.children);
        StackLayout stack = c.stack;
        EXPECT_EQ(stack.measure(host, ids, c.proposal), c.expected);
    }
}

TEST(StackLayoutTest, VerticalWithoutHeightMeasuresRestChildrenUnconstrained) {
    FakeLayoutHost host;
    NodeId fixed_child = host.add(fixed(40, 20));
    NodeId spacer = host.add(fixed(9, 9), {.spacer = true});
    NodeId rest = host.add(takes_offer(10, 33), {.takes_rest = true});
    Size size = StackLayout{0, kStart, false}.measure(host, {fixed_child, spacer, rest}, {100, std::nullopt});
    EXPECT_EQ(size, (Size{100, 53}));
    EXPECT_FALSE(host.proposals.contains(spacer));
    ASSERT_EQ(host.proposals.at(rest).size(), 1u);
    EXPECT_EQ(host.proposals.at(rest)[0], (SizeProposal{100, std::nullopt}));
}

TEST(StackLayoutTest, ShrinkingRemeasuresOnlyTheChildrenThatDoNotFit) {
    FakeLayoutHost host;
    std::vector<NodeId> ids = {host.add(takes_width(100, 20)), host.add(takes_width(100, 20)),
                               host.add(takes_width(100, 20))};
    StackLayout{10, kStart, true}.place(host, ids, {0, 0, 250, 50});
    EXPECT_EQ(host.proposals.at(ids[0]).size(), 1u);
    EXPECT_EQ(host.proposals.at(ids[1]).size(), 1u);
    ASSERT_EQ(host.proposals.at(ids[2]).size(), 2u);
    EXPECT_EQ(host.proposals.at(ids[2])[1], (SizeProposal{30, 50}));
}

struct BaselineCase {
    std::string name;
    StackLayout stack;
    std::vector<Child> children;
    Size size;
    std::optional<double> expected;
};

TEST(StackLayoutTest, BaselineByTheTable) {
    const Child label = {fixed(10, 20), {}, baseline_at(15)};
    const Child box = {fixed(10, 20)};
    const std::vector<BaselineCase> cases = {
        {"no children", {0, kStart, true}, {}, {10, 40}, std::nullopt},
        {"no child with a baseline", {0, kStart, true}, {box, box}, {20, 40}, std::nullopt},
        {"start: the first baseline", {0, kStart, true}, {box, label}, {20, 40}, 15},
        {"center: offset by half the free height", {0, kCenter, true}, {label}, {10, 40}, 25},
        {"end: offset by the free height", {0, kEnd, true}, {label}, {10, 40}, 35},
        {"baseline alignment: the largest",
         {0, kBaseline, true},
         {label, {fixed(10, 40), {}, baseline_at(31)}},
         {20, 40},
         31},
        {"vertical: the first baseline below the children before it", {5, kStart, false}, {box, label}, {10, 45}, 40},
    };
    for (const BaselineCase& c : cases) {
        SCOPED_TRACE(c.name);
        FakeLayoutHost host;
        std::vector<NodeId> ids = build_all(host, c.children);
        StackLayout stack = c.stack;
        EXPECT_EQ(stack.baseline(host, ids, c.size), c.expected);
    }
}

}  // namespace
