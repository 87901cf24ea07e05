#include "qel_core/layout/layout.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "qel_test/layout_host.hpp"
#include "qel/panic.hpp"
#include "qel_test/fresh_thread.hpp"

namespace {

using namespace qel_test::fake_layout;
namespace layout = qel_core::layout;
using qel_test::on_fresh_thread;

TEST(LayoutTest, FlatteningReplacesTransparentChildrenByTheirChildrenInOrder) {
    FakeLayoutHost host;
    NodeId a = host.add(fixed(1, 1));
    NodeId b = host.add(fixed(1, 1));
    NodeId c = host.add(fixed(1, 1));
    NodeId d = host.add(fixed(1, 1));
    NodeId nested = host.transparent({host.transparent({b}), host.transparent({}), c});
    NodeId missing{3, 999};
    // A node that no longer exists reads as default hints: it is kept, not flattened.
    EXPECT_EQ(layout::flatten_children(host, {a, nested, missing, d}), (std::vector<NodeId>{a, b, c, missing, d}));
}

TEST(LayoutTest, PackedHintWordReplacesOnlyTheFieldsItCarries) {
    using layout::Alignment;
    using layout::CrossAlignment;
    struct Case {
        const char* what;
        std::uint64_t packed;
        std::uint16_t column_span;
        std::optional<Alignment> cell_alignment;
        std::optional<CrossAlignment> row_alignment;
        bool grid_row;
    };
    const Case cases[] = {
        {"255 and a zero span keep everything", 0xFFFF'0000ULL, 3, Alignment::Center, CrossAlignment::End, false},
        {"bit 32 makes the node a grid row", 0x1'FFFF'0000ULL, 3, Alignment::Center, CrossAlignment::End, true},
        {"a span replaces the span", 0xFFFF'0002ULL, 2, Alignment::Center, CrossAlignment::End, false},
        {"alignments in range replace the hints", 0x0008'0000ULL, 3, Alignment::BottomTrailing, CrossAlignment::Start,
         false},
        {"a row alignment past Baseline falls back to the grid's", 0x04FF'0000ULL, 3, Alignment::Center, std::nullopt,
         false},
        {"a cell alignment past 8 falls back to the grid's", 0xFF09'0000ULL, 3, std::nullopt, CrossAlignment::End,
         false},
    };
    for (const Case& c : cases) {
        layout::LayoutHints hints;
        hints.column_span = 3;
        hints.cell_alignment = Alignment::Center;
        hints.row_alignment = CrossAlignment::End;
        layout::apply_packed_hints(hints, c.packed);
        EXPECT_EQ(hints.column_span, c.column_span) << c.what;
        EXPECT_EQ(hints.cell_alignment, c.cell_alignment) << c.what;
        EXPECT_EQ(hints.row_alignment, c.row_alignment) << c.what;
        EXPECT_EQ(hints.grid_row, c.grid_row) << c.what;
    }
}

TEST(LayoutTest, ChildBaselinesStopAtTheShorterList) {
    FakeLayoutHost host;
    NodeId a = host.add(FakeNode{{}, {}, fixed(1, 1), [](Size s) { return std::optional<double>(s.height); }});
    NodeId b = host.add(fixed(1, 1));
    auto baselines = layout::child_baselines(host, {a, b}, {Size{5, 7}});
    EXPECT_EQ(baselines, (std::vector<std::optional<double>>{7}));
    EXPECT_EQ(layout::child_baselines(host, {a, b}, {Size{5, 7}, Size{1, 1}}),
              (std::vector<std::optional<double>>{7, std::nullopt}));
}

TEST(LayoutTest, DistributionGivesFlexibleChildrenTheirWeightedShareOfTheFreeExtent) {
    FakeLayoutHost host;
    NodeId fixed_child = host.add(fixed(10, 10));
    NodeId heavy = host.add(takes_offer(1, 1), {.weight = 2, .fill_width = true});
    NodeId light = host.add(takes_offer(1, 1), {.weight = 0, .fill_width = true});
    auto sizes = layout::distribute_main_axis(true, host, {fixed_child, heavy, light}, 5, {110, 20});
    // free = 110 - 10 - 2 * 5 = 90, shared 2 : 1.
    EXPECT_EQ(sizes, (std::vector<Size>{{10, 10}, {60, 20}, {30, 20}}));
    EXPECT_EQ(host.proposals.at(heavy).back(), (SizeProposal{60, 20}));
    EXPECT_TRUE(layout::distribute_main_axis(true, host, {}, 5, {110, 20}).empty());
}

class RecordingBuilder final : public layout::SizedPropsBuilder {
public:
    qel_core::AnyValue build(double width, double height) override { return std::min(width, height) / 2; }
};

TEST(LayoutTest, SizedPropsBuildersAreReplacedAndRemovedPerNode) {
    on_fresh_thread([] {
        NodeId node{1, 4};
        auto first = std::make_shared<RecordingBuilder>();
        std::weak_ptr<RecordingBuilder> first_alive = first;
        layout::set_sized_props(node, std::move(first));
        ASSERT_NE(layout::sized_props(node), nullptr);
        EXPECT_EQ(layout::sized_props(node)->build(40, 10).get<double>(), 5);

        auto second = std::make_shared<RecordingBuilder>();
        std::weak_ptr<RecordingBuilder> second_alive = second;
        layout::set_sized_props(node, std::move(second));
        EXPECT_TRUE(first_alive.expired());
        EXPECT_EQ(layout::sized_props(NodeId{1, 5}), nullptr);

        layout::remove_sized_props(node);
        EXPECT_TRUE(second_alive.expired());
        EXPECT_EQ(layout::sized_props(node), nullptr);
        layout::remove_sized_props(node);
    });
}

// A builder whose release registers another one: the release happens after the registry is free.
class ReentrantBuilder final : public layout::SizedPropsBuilder {
public:
    ~ReentrantBuilder() override { layout::set_sized_props(NodeId{1, 9}, std::make_shared<RecordingBuilder>()); }
    qel_core::AnyValue build(double, double) override { return {}; }
};

TEST(LayoutTest, ReleasingABuilderMayTouchTheRegistry) {
    on_fresh_thread([] {
        layout::set_sized_props(NodeId{1, 4}, std::make_shared<ReentrantBuilder>());
        EXPECT_NO_THROW(layout::remove_sized_props(NodeId{1, 4}));
        EXPECT_NE(layout::sized_props(NodeId{1, 9}), nullptr);
    });
}

}  // namespace
