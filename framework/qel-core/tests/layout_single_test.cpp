#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "qel_test/layout_host.hpp"
#include "qel_core/layout/content.hpp"
#include "qel_core/layout/decorators.hpp"
#include "qel_core/layout/list.hpp"

namespace {

using namespace qel_test::fake_layout;
namespace layout = qel_core::layout;
using layout::EdgeInsets;
using layout::LayoutHandle;

// A baseline that tells at which size it was asked: width * 1000 + height.
const BaselineRule kTellsSize = [](Size s) { return std::optional<double>(s.width * 1000 + s.height); };

struct Case {
    std::string name;
    LayoutHandle layout;
    std::vector<Child> children;
    SizeProposal proposal;
    Size measured;
    Size bounds;
    std::vector<Rect> frames;  // of the children in order; NaN for a child not placed
    Size baseline_size = {};
    std::optional<double> baseline = std::nullopt;
};

template <class L, class... Args>
LayoutHandle make(Args&&... args) {
    return std::make_shared<L>(std::forward<Args>(args)...);
}

constexpr Rect kNotPlaced = {NAN, NAN, NAN, NAN};

// Equal, with NaN equal to NaN.
bool same_frame(const Rect& a, const Rect& b) {
    auto same = [](double x, double y) { return x == y || (std::isnan(x) && std::isnan(y)); };
    return same(a.x, b.x) && same(a.y, b.y) && same(a.width, b.width) && same(a.height, b.height);
}

TEST(SingleChildLayoutTest, MeasuresPlacesAndFindsBaselinesByTheTable) {
    const Child sized = {fixed(30, 20), {}, kTellsSize};
    const EdgeInsets padding = {10, 20, 10, 20};
    const std::vector<Case> cases = {
        {"fill: the child's size, all of the bounds",
         make<layout::FillLayout>(),
         {sized},
         {100, std::nullopt},
         {30, 20},
         {80, 50},
         {{0, 0, 80, 50}},
         {80, 50},
         80050},
        {"fill without a child", make<layout::FillLayout>(), {}, {100, 100}, {0, 0}, {80, 50}, {}, {80, 50}},
        {"natural: the child at its measured size, no baseline",
         make<layout::NaturalLayout>(),
         {sized},
         {},
         {30, 20},
         {80, 50},
         {{0, 0, 30, 20}},
         {80, 50}},
        {"aspect places every child over the bounds",
         make<layout::AspectLayout>(2.0),
         {sized, sized},
         {100, 100},
         {100, 50},
         {80, 40},
         {{0, 0, 80, 40}, {0, 0, 80, 40}},
         {80, 40},
         80040},
        {"padding without a child measures its insets",
         make<layout::PaddingLayout>(padding),
         {},
         {100, 100},
         {40, 20},
         {100, 100},
         {}},
        {"padding adds its insets and places the child unstretched",
         make<layout::PaddingLayout>(padding),
         {sized},
         {},
         {70, 40},
         {100, 100},
         {{20, 10, 30, 20}},
         {100, 60},
         10 + 60040},
        {"expand raises the filled extent to the proposal",
         make<layout::ExpandLayout>(true, false),
         {sized},
         {100, 100},
         {100, 20},
         {80, 50},
         {{0, 0, 80, 20}},
         {80, 50},
         80020},
        {"expand never lowers",
         make<layout::ExpandLayout>(true, true),
         {{fixed(300, 300)}},
         {100, 100},
         {300, 300},
         {80, 50},
         {{0, 0, 80, 50}}},
        {"max width offers its limit without a proposal",
         make<layout::MaxWidthLayout>(300.0),
         {{takes_width(500, 10)}},
         {},
         {300, 10},
         {400, 50},
         {{0, 0, 300, 10}}},
        {"max width passes the baseline through at the measured size",
         make<layout::MaxWidthLayout>(300.0),
         {{fixed(30, 20), {}, kTellsSize}},
         {},
         {30, 20},
         {400, 50},
         {{0, 0, 30, 20}},
         {400, 50},
         30020},
        {"a NaN max width imposes no limit",
         make<layout::MaxWidthLayout>(double(NAN)),
         {{takes_width(500, 10)}},
         {},
         {500, 10},
         {400, 50},
         {{0, 0, 400, 10}}},
        {"max height",
         make<layout::MaxHeightLayout>(50.0),
         {{takes_offer(10, 80)}},
         {},
         {10, 50},
         {100, 30},
         {{0, 0, 100, 30}}},
        {"min width gives the child its minimum, wider than the bounds",
         make<layout::MinWidthLayout>(100.0),
         {{fixed(10, 10)}},
         {50, std::nullopt},
         {100, 10},
         {80, 20},
         {{0, 0, 100, 10}}},
        {"min width without a child", make<layout::MinWidthLayout>(100.0), {}, {}, {100, 0}, {80, 20}, {}},
        {"a NaN min width without a child", make<layout::MinWidthLayout>(double(NAN)), {}, {}, {0, 0}, {80, 20}, {}},
        {"min height",
         make<layout::MinHeightLayout>(40.0),
         {{fixed(10, 10), {}, kTellsSize}},
         {},
         {10, 40},
         {50, 20},
         {{0, 0, 10, 40}},
         {50, 20},
         10040},
        {"min height without a child", make<layout::MinHeightLayout>(40.0), {}, {}, {0, 40}, {50, 20}, {}},
        {"frame: its height whatever the child says",
         make<layout::FrameLayout>(std::nullopt, 30.0),
         {{fixed(25, 99), {}, kTellsSize}},
         {70, 100},
         {25, 30},
         {80, 50},
         {{0, 0, 80, 50}},
         {80, 50},
         80050},
        {"frame without a child", make<layout::FrameLayout>(std::nullopt, 30.0), {}, {70, 100}, {0, 30}, {80, 50}, {}},
        {"overlay with first_sizes measures only the first child",
         make<layout::OverlayLayout>(true, layout::Alignment::Center),
         {{fixed(10, 10)}, {fixed(50, 50)}},
         {},
         {10, 10},
         {30, 30},
         {{10, 10, 10, 10}, {-10, -10, 50, 50}}},
        {"overlay measures the largest extents, ignoring NaN",
         make<layout::OverlayLayout>(false, layout::Alignment::BottomTrailing),
         {{fixed(NAN, 5)}, {fixed(10, NAN)}, {fixed(4, 4)}},
         {},
         {10, 5},
         {30, 30},
         {{NAN, 25, NAN, 5}, {20, NAN, 10, NAN}, {26, 26, 4, 4}}},
        {"overlay without children",
         make<layout::OverlayLayout>(true, layout::Alignment::TopLeading),
         {},
         {},
         {0, 0},
         {30, 30},
         {}},
        {"stored size before a size is stored",
         make<layout::StoredSizeLayout>(),
         {sized},
         {100, 100},
         {0, 0},
         {100, 100},
         {kNotPlaced}},
        {"stored size places every child at the stored size",
         make<layout::StoredSizeLayout>(std::make_shared<std::optional<Size>>(Size{40, 30})),
         {sized, sized},
         {100, 100},
         {0, 0},
         {100, 100},
         {{0, 0, 40, 30}, {0, 0, 40, 30}}},
        {"native measure asks the node's own view and places nothing",
         make<layout::NativeMeasureLayout>(),
         {sized},
         {100, 100},
         {64, 32},
         {100, 100},
         {kNotPlaced}},
        {"cell center centres the content vertically",
         make<layout::CellCenterLayout>(),
         {sized},
         {},
         {30, 20},
         {100, 50},
         {{0, 15, 30, 20}},
         {100, 50},
         30020},
        {"cell center cuts taller content to the cell",
         make<layout::CellCenterLayout>(),
         {{fixed(30, 80)}},
         {},
         {30, 80},
         {100, 50},
         {{0, 0, 30, 50}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeLayoutHost host;
        host.self_measure = fixed(64, 32);
        std::vector<NodeId> ids = build_all(host, c.children);
        EXPECT_EQ(c.layout->measure(host, ids, c.proposal), c.measured);
        c.layout->place(host, ids, {0, 0, c.bounds.width, c.bounds.height});
        std::vector<Rect> frames = frames_of(host, ids);
        ASSERT_EQ(frames.size(), c.frames.size());
        for (std::size_t i = 0; i < frames.size(); ++i) {
            if (same_frame(c.frames[i], kNotPlaced)) {
                EXPECT_FALSE(host.placed.contains(ids[i])) << "child " << i;
            } else {
                EXPECT_PRED2(same_frame, frames[i], c.frames[i]) << "child " << i;
            }
        }
        EXPECT_EQ(c.layout->baseline(host, ids, c.baseline_size), c.baseline);
    }
}

TEST(SingleChildLayoutTest, AspectFitsTheRatioIntoTheProposal) {
    struct Row {
        SizeProposal proposal;
        Size expected;
    };
    const std::vector<Row> rows = {
        {{100, 100}, {100, 50}},
        {{300, 100}, {200, 100}},
        {{100, std::nullopt}, {100, 50}},
        {{std::nullopt, 100}, {200, 100}},
        {{std::nullopt, std::nullopt}, {64, 32}},
        {{0, 0}, {0, 0}},
    };
    layout::AspectLayout aspect(2.0);
    for (const Row& row : rows) {
        FakeLayoutHost host;
        host.self_measure = fixed(64, 32);
        EXPECT_EQ(aspect.measure(host, {}, row.proposal), row.expected);
    }
}

TEST(SingleChildLayoutTest, PaddingNeverOffersANegativeExtent) {
    FakeLayoutHost host;
    NodeId child = host.add(takes_width(99, 10));
    layout::PaddingLayout padding({10, 20, 10, 20});
    EXPECT_EQ(padding.measure(host, {child}, {30, std::nullopt}), (Size{40, 30}));
    EXPECT_EQ(host.proposals.at(child).back(), (SizeProposal{0, std::nullopt}));
}

TEST(SingleChildLayoutTest, FrameOffersTheProposalWhereItSetsNothing) {
    FakeLayoutHost host;
    NodeId child = host.add(fixed(25, 99));
    layout::FrameLayout frame(std::nullopt, 30.0);
    frame.measure(host, {child}, {70, 100});
    EXPECT_EQ(host.proposals.at(child).back(), (SizeProposal{70, 30}));
}

}  // namespace

namespace {

struct ScrollCase {
    std::string name;
    layout::ScrollContentLayout scroll;
    Child content;
    double reserve;
    Size bounds;
    Size content_size;
    Rect frame;
    std::vector<bool> reserve_asked;
};

TEST(ScrollContentLayoutTest, PlacesByTheTable) {
    const EdgeInsets insets = {5, 10, 5, 10};
    const std::vector<ScrollCase> cases = {
        {"short content is stretched to the viewport",
         {insets, false},
         {takes_width(0, 40)},
         12,
         {200, 300},
         {200, 300},
         {10, 5, 180, 290},
         {}},
        {"overflowing content leaves room for the scroll bar",
         {insets, false},
         {takes_width(0, 500)},
         12,
         {200, 300},
         {188, 510},
         {10, 5, 168, 500},
         {true}},
        {"an overlay scroll bar takes no room",
         {insets, false},
         {takes_width(0, 500)},
         0,
         {200, 300},
         {200, 510},
         {10, 5, 180, 500},
         {true}},
        {"horizontal scrolling exchanges the axes",
         {{}, true},
         {fixed(500, 20)},
         8,
         {200, 100},
         {500, 92},
         {0, 0, 500, 92},
         {false}},
        {"a zero viewport", {insets, false}, {takes_width(0, 0)}, 0, {0, 0}, {0, 10}, {10, 5, 0, 0}, {true}},
    };
    for (const ScrollCase& c : cases) {
        SCOPED_TRACE(c.name);
        FakeLayoutHost host;
        host.reserve = c.reserve;
        NodeId child = build(host, c.content);
        layout::ScrollContentLayout scroll = c.scroll;
        scroll.place(host, {child}, {0, 0, c.bounds.width, c.bounds.height});
        EXPECT_EQ(host.content_size, c.content_size);
        EXPECT_EQ(host.placed.at(child), c.frame);
        EXPECT_EQ(host.reserve_asked, c.reserve_asked);
    }
}

TEST(ScrollContentLayoutTest, MeasuresTheViewportItIsOffered) {
    FakeLayoutHost host;
    NodeId child = host.add(fixed(50, 40));
    layout::ScrollContentLayout scroll({5, 10, 5, 10}, false);
    EXPECT_EQ(scroll.measure(host, {child}, {200, 300}), (Size{200, 300}));
    EXPECT_EQ(host.proposals.at(child).back(), (SizeProposal{180, std::nullopt}));
    EXPECT_EQ(scroll.measure(host, {child}, {}), (Size{70, 50}));
    EXPECT_EQ(scroll.measure(host, {}, {}), (Size{20, 10}));
}

TEST(RowInsetLayoutTest, InsetsMinimumHeightAndCentring) {
    const EdgeInsets insets = {8, 16, 8, 16};
    struct Row {
        std::string name;
        MeasureRule content;
        Size measured;
        Rect frame;  // placed in (200, 60)
    };
    const std::vector<Row> rows = {
        {"short content: the minimum height, centred in the inner area",
         takes_width(50, 20),
         {82, 44},
         {16, 20, 168, 20}},
        {"content taller than the minimum", takes_width(50, 40), {82, 56}, {16, 10, 168, 40}},
        {"content taller than the inner area is centred in the whole cell",
         takes_width(50, 50),
         {82, 66},
         {16, 5, 168, 50}},
        {"content taller than the cell is cut to it", takes_width(50, 90), {82, 106}, {16, 0, 168, 60}},
        {"NaN-tall content takes the whole cell", takes_width(50, NAN), {82, 44}, {16, 0, 168, 60}},
    };
    layout::RowInsetLayout row_layout(insets, 44);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FakeLayoutHost host;
        NodeId child = host.add(row.content);
        EXPECT_EQ(row_layout.measure(host, {child}, {}), row.measured);
        row_layout.place(host, {child}, {0, 0, 200, 60});
        EXPECT_EQ(host.placed.at(child), row.frame);
    }
}

TEST(RowInsetLayoutTest, FlushContentThroughOnlyChildrenDropsVerticalInsets) {
    FakeLayoutHost host;
    NodeId flush = host.add(fixed(50, 10), {.flush = true});
    NodeId middle = host.add(FakeNode{{}, {flush}, fixed(50, 10)});
    NodeId content = host.add(FakeNode{{}, {middle}, fixed(50, 10)});
    layout::RowInsetLayout row_layout({8, 16, 8, 16}, 44);
    auto [edges, minimum] = row_layout.effective_insets(host, content);
    EXPECT_EQ(edges, (EdgeInsets{0, 16, 0, 16}));
    EXPECT_EQ(minimum, 0);
    EXPECT_EQ(row_layout.measure(host, {content}, {}), (Size{82, 10}));

    // Two children end the search: the hint below them does not count.
    NodeId sibling = host.add(fixed(1, 1));
    NodeId fork = host.add(FakeNode{{}, {flush, sibling}, fixed(50, 10)});
    EXPECT_EQ(row_layout.effective_insets(host, fork).second, 44);
}

TEST(RowInsetLayoutTest, FlushIsLookedForEightNodesDeep) {
    FakeLayoutHost host;
    NodeId node = host.add(fixed(1, 1), {.flush = true});
    for (int i = 0; i < 8; ++i) node = host.add(FakeNode{{}, {node}, fixed(1, 1)});
    layout::RowInsetLayout row_layout({8, 0, 8, 0}, 44);
    EXPECT_EQ(row_layout.effective_insets(host, node).second, 44);
    NodeId shallower = host.children(node).front();
    EXPECT_EQ(row_layout.effective_insets(host, shallower).second, 0);
}

TEST(SplitPlacementTest, SizesThePanesByMode) {
    FakeLayoutHost host;
    NodeId sidebar = host.add(fixed(1, 1));
    NodeId content = host.add(fixed(1, 1));
    NodeId inspector = host.add(fixed(1, 1));
    NodeId resized = host.add(fixed(1, 1));
    auto sizes = std::make_shared<std::unordered_map<NodeId, Size>>();
    (*sizes)[resized] = Size{123, 45};
    layout::SplitLayoutState state(sizes);
    *state.sidebar = sidebar;
    *state.inspector = inspector;
    const std::vector<NodeId> panes = {sidebar, content, inspector, resized};

    struct Row {
        std::string name;
        std::uint8_t mode;
        bool shown;
        double width;
        std::vector<double> widths;
    };
    const std::vector<Row> rows = {
        {"mode 0 with the inspector shown", 0, true, 1000, {240, 459, 300, 123}},
        {"mode 0 too narrow for the content", 0, true, 400, {240, 0, 300, 123}},
        {"mode 0 with the inspector hidden", 0, false, 1000, {240, 759, 300, 123}},
        {"mode 1: every pane the whole width", 1, true, 1000, {1000, 1000, 1000, 123}},
        {"mode 2: the content the whole width", 2, true, 1000, {240, 1000, 300, 123}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        *state.mode = row.mode;
        *state.inspector_shown = row.shown;
        host.placed.clear();
        layout::place_split(state, host, panes, {0, 0, row.width, 600});
        for (std::size_t i = 0; i < panes.size(); ++i) {
            const Rect frame = host.placed.at(panes[i]);
            EXPECT_EQ(frame.width, row.widths[i]) << "pane " << i;
            EXPECT_EQ(frame.height, panes[i] == resized ? 45 : 600) << "pane " << i;
            EXPECT_EQ(frame.x, 0);
        }
    }
}

TEST(SplitPlacementTest, NoInspectorSetTakesNoRoom) {
    FakeLayoutHost host;
    NodeId content = host.add(fixed(1, 1));
    layout::SplitLayoutState state(std::make_shared<std::unordered_map<NodeId, Size>>());
    *state.mode = 0;
    layout::place_split(state, host, {content}, {0, 0, 1000, 600});
    EXPECT_EQ(host.placed.at(content).width, 759);
}

}  // namespace
