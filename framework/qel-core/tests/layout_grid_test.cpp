#include "qel_core/layout/grid.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "qel_test/layout_host.hpp"

namespace {

using namespace qel_test::fake_layout;
using qel_core::layout::Alignment;
using qel_core::layout::CrossAlignment;
using qel_core::layout::GridLayout;

Child row(std::vector<Child> cells, std::optional<CrossAlignment> row_alignment = std::nullopt) {
    return {fixed(0, 0),
            {.row_alignment = row_alignment, .grid_row = true},
            [](Size) { return std::nullopt; },
            std::move(cells)};
}
Child cell(MeasureRule measure, LayoutHints hints = {}) { return {std::move(measure), hints}; }
Child spanning(std::uint16_t span, MeasureRule measure, bool fill_width = false) {
    return {std::move(measure), {.column_span = span, .fill_width = fill_width}};
}

// The frames of every cell in row and cell order (full-width rows are their own cell).
std::vector<Rect> cell_frames(FakeLayoutHost& host, const std::vector<NodeId>& rows) {
    std::vector<NodeId> cells;
    for (NodeId each : rows) {
        if (host.hints(each).grid_row) {
            for (NodeId c : qel_core::layout::flatten_row_cells(host, host.children(each))) cells.push_back(c);
        } else {
            cells.push_back(each);
        }
    }
    return frames_of(host, cells);
}

struct GridCase {
    std::string name;
    GridLayout grid;
    std::vector<Child> rows;
    SizeProposal proposal;
    Size measured;
    // Placed in the bounds the proposal gives, or the measured extent where it gives none.
    std::vector<Rect> frames;
};

TEST(GridLayoutTest, SolvesByTheTable) {
    const auto box = [](double w, double h) { return cell(fixed(w, h)); };
    const std::vector<GridCase> cases = {
        {"no children", {5, 5, Alignment::TopLeading}, {}, {100, 100}, {0, 0}, {}},
        {"plain children are full-width rows of one column",
         {5, 0, Alignment::TopLeading},
         {box(50, 10), box(80, 20)},
         {100, 35},
         {80, 35},
         {{0, 0, 50, 10}, {0, 15, 80, 20}}},
        {"a full-width child that fills takes the proposed width",
         {0, 0, Alignment::TopLeading},
         {box(50, 10), cell(takes_width(30, 20), {.fill_width = true})},
         {100, 30},
         {100, 30},
         {{0, 0, 50, 10}, {0, 10, 100, 20}}},
        {"the shorter row leaves the last column empty",
         {0, 0, Alignment::TopLeading},
         {row({box(10, 10), box(20, 10), box(30, 10)}), row({box(15, 10), box(15, 10)})},
         {std::nullopt, 20},
         {65, 20},
         {{0, 0, 10, 10}, {15, 0, 20, 10}, {35, 0, 30, 10}, {0, 10, 15, 10}, {15, 10, 15, 10}}},
        {"a wide spanning cell widens both its columns equally",
         {0, 10, Alignment::TopLeading},
         {row({box(20, 10), box(20, 10)}), row({spanning(2, fixed(60, 10))})},
         {std::nullopt, std::nullopt},
         {60, 20},
         {{0, 0, 20, 10}, {35, 0, 20, 10}, {0, 10, 60, 10}}},
        {"a wide spanning cell widens only the fill column",
         {0, 10, Alignment::TopLeading},
         {row({box(20, 10), cell(takes_width(20, 10), {.fill_width = true})}), row({spanning(2, fixed(60, 10))})},
         {std::nullopt, std::nullopt},
         {60, 20},
         {{0, 0, 20, 10}, {30, 0, 30, 10}, {0, 10, 60, 10}}},
        {"fill columns share what the other columns and gaps leave",
         {0, 10, Alignment::TopLeading},
         {row({box(20, 10), cell(takes_width(5, 10), {.fill_width = true})})},
         {100, 10},
         {100, 10},
         {{0, 0, 20, 10}, {30, 0, 70, 10}}},
        {"without a proposed width a fill column takes its natural width",
         {0, 10, Alignment::TopLeading},
         {row({box(20, 10), cell(takes_width(5, 10), {.fill_width = true})})},
         {},
         {35, 10},
         {{0, 0, 20, 10}, {30, 0, 5, 10}}},
        {"a spanning fill cell makes every column it covers a fill column",
         {0, 0, Alignment::TopLeading},
         {row({box(20, 10), box(20, 10)}), row({spanning(2, takes_width(10, 10), true)})},
         {100, 20},
         {100, 20},
         {{0, 0, 20, 10}, {50, 0, 20, 10}, {0, 10, 100, 10}}},
        {"a fill row gets the left-over height on top of its content",
         {0, 0, Alignment::TopLeading},
         {row({cell(fixed(10, 10), {.fill_height = true})}), row({box(10, 20)})},
         {10, 100},
         {10, 100},
         {{0, 0, 10, 80}, {0, 80, 10, 20}}},
        {"without a proposed height a fill row keeps its content height",
         {0, 0, Alignment::TopLeading},
         {row({cell(fixed(10, 10), {.fill_height = true})}), row({box(10, 20)})},
         {10, std::nullopt},
         {10, 30},
         {{0, 0, 10, 10}, {0, 10, 10, 20}}},
        {"the row alignment places a cell at the bottom, the grid's horizontally",
         {0, 0, Alignment::Top},
         {row({box(20, 5), box(30, 5)}), row({box(10, 10), box(30, 40)}, CrossAlignment::End)},
         {50, 45},
         {50, 45},
         {{0, 0, 20, 5}, {20, 0, 30, 5}, {5, 35, 10, 10}, {20, 5, 30, 40}}},
        {"a cell's own alignment wins over the row's and the grid's",
         {0, 0, Alignment::TopLeading},
         {row({box(20, 40), cell(fixed(10, 10), {.cell_alignment = Alignment::BottomTrailing})}, CrossAlignment::Start),
          row({box(20, 5), box(30, 5)})},
         {50, 45},
         {50, 45},
         {{0, 0, 20, 40}, {40, 30, 10, 10}, {0, 40, 20, 5}, {20, 40, 30, 5}}},
        {"contents larger than their area are cut to it unless they fill",
         {0, 0, Alignment::Center},
         {row({box(20, 10)}), row({cell(takes_width(20, 30), {.fill_height = true})})},
         {20, 20},
         {20, 40},
         {{0, 0, 20, 10}, {0, 10, 20, 30}}},
        {"a spacer cell takes its column but is neither measured nor placed",
         {0, 0, Alignment::TopLeading},
         {row({cell(fixed(99, 99), {.spacer = true}), box(10, 10)})},
         {},
         {10, 10},
         {{NAN, NAN, NAN, NAN}, {0, 0, 10, 10}}},
        {"a NaN natural width never replaces a column's width",
         {0, 0, Alignment::TopLeading},
         {row({box(20, 10)}), row({cell(takes_width(NAN, 10))})},
         {},
         {20, 20},
         {{0, 0, 20, 10}, {0, 10, 20, 10}}},
        {"zero proposal: fill columns get nothing",
         {0, 10, Alignment::TopLeading},
         {row({cell(takes_width(10, 0), {.fill_width = true}), cell(takes_width(10, 0), {.fill_width = true})})},
         {0, 0},
         {0, 0},
         {{0, 0, 0, 0}, {10, 0, 0, 0}}},
    };
    for (const GridCase& c : cases) {
        SCOPED_TRACE(c.name);
        FakeLayoutHost host;
        std::vector<NodeId> ids = build_all(host, c.rows);
        GridLayout grid = c.grid;
        EXPECT_EQ(grid.measure(host, ids, c.proposal), c.measured);
        grid.place(host, ids,
                   {0, 0, c.proposal.width.value_or(c.measured.width), c.proposal.height.value_or(c.measured.height)});
        std::vector<Rect> frames = cell_frames(host, ids);
        ASSERT_EQ(frames.size(), c.frames.size());
        for (std::size_t i = 0; i < frames.size(); ++i) {
            if (std::isnan(c.frames[i].x)) {
                EXPECT_TRUE(std::isnan(frames[i].x)) << "cell " << i << " was placed";
            } else {
                EXPECT_EQ(frames[i], c.frames[i]) << "cell " << i;
            }
        }
    }
}

TEST(GridLayoutTest, RowCellsFlattenTransparentChildrenAndKeepMarkedEmptyOnes) {
    FakeLayoutHost host;
    NodeId a = host.add(fixed(10, 10));
    NodeId b = host.add(fixed(10, 10));
    NodeId kept = host.add(FakeNode{{.keep_cell_when_empty = true, .transparent = true}, {}});
    NodeId dropped = host.transparent({});
    NodeId region = host.transparent({b});
    NodeId grid_row = host.add(FakeNode{{.grid_row = true}, {kept, dropped, a, region}});
    EXPECT_EQ(qel_core::layout::flatten_row_cells(host, host.children(grid_row)), (std::vector<NodeId>{kept, a, b}));

    GridLayout grid{0, 5, Alignment::TopLeading};
    grid.place(host, {grid_row}, {0, 0, 100, 10});
    // The kept cell is empty but holds column 0 (width 0), so the gaps follow it.
    EXPECT_EQ(host.placed.at(kept), (Rect{0, 0, 0, 0}));
    EXPECT_EQ(host.placed.at(a), (Rect{5, 0, 10, 10}));
    EXPECT_EQ(host.placed.at(b), (Rect{20, 0, 10, 10}));
}

TEST(GridLayoutTest, SolutionHoldsTheTracks) {
    FakeLayoutHost host;
    std::vector<NodeId> ids = build_all(host, {row({cell(fixed(20, 10)), cell(fixed(30, 15))}), cell(fixed(70, 5))});
    auto solution = GridLayout::solve(host, ids, {}, 4, 6);
    EXPECT_EQ(solution.column_widths, (std::vector<double>{20, 30}));
    EXPECT_EQ(solution.column_offsets, (std::vector<double>{0, 26}));
    EXPECT_EQ(solution.row_heights, (std::vector<double>{15, 5}));
    EXPECT_EQ(solution.row_offsets, (std::vector<double>{0, 19}));
    // The full-width row is wider than the columns: the grid takes its width.
    EXPECT_EQ(solution.width, 70);
    EXPECT_EQ(solution.height, 24);
    ASSERT_EQ(solution.rows.size(), 2u);
    EXPECT_EQ(solution.rows[1].cells[0].span, 2u);
}

TEST(GridLayoutTest, FillColumnsInSpanAreClippedToTheGrid) {
    using qel_core::layout::fill_columns_in_span;
    const std::vector<bool> fill = {true, false, true};
    EXPECT_EQ(fill_columns_in_span(fill, 0, 3), (std::vector<std::size_t>{0, 2}));
    EXPECT_EQ(fill_columns_in_span(fill, 1, 9), (std::vector<std::size_t>{2}));
    EXPECT_TRUE(fill_columns_in_span(fill, 3, 5).empty());
}

}  // namespace
