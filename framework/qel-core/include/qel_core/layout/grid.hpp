#pragma once
// Rows of cells in shared columns: column spans, fill columns that share the proposed width, fill
// rows that take the left-over height, full-width rows, and nine-way cell alignment. The grid is
// solved afresh from the children and their hints in every measure and place.

#include "qel_core/layout/layout.hpp"

#include <cstddef>
#include <cstdint>

namespace qel_core::layout {

struct GridCell {
    std::size_t first_column = 0;
    std::size_t span = 1;
    NodeId node;
    LayoutHints hints;
};

struct GridRow {
    std::vector<GridCell> cells;
    bool full_width = false;
    // The row node's row alignment; none (the grid's own) for full-width rows.
    std::optional<CrossAlignment> alignment = std::nullopt;
};

struct GridSolution {
    std::vector<GridRow> rows;
    std::vector<double> column_offsets;
    std::vector<double> column_widths;
    std::vector<double> row_offsets;
    std::vector<double> row_heights;
    // Per row, in cell order; spacer cells are (0, 0).
    std::vector<std::vector<Size>> cell_sizes;
    double width = 0;
    double height = 0;
};

class GridLayout final : public Layout {
public:
    GridLayout() = default;
    GridLayout(double row_spacing, double column_spacing, Alignment alignment)
        : row_spacing(row_spacing), column_spacing(column_spacing), alignment(alignment) {}

    Size measure(LayoutHost& host, const std::vector<NodeId>& children, SizeProposal proposal) override;
    void place(LayoutHost& host, const std::vector<NodeId>& children, Rect bounds) override;

    static GridSolution solve(LayoutHost& host, const std::vector<NodeId>& children, SizeProposal proposal,
                              double row_spacing, double column_spacing);

    double row_spacing = 0;
    double column_spacing = 0;
    Alignment alignment = Alignment::TopLeading;
};

// The cells of a row node: transparent children are replaced by their own children, except that an
// empty one kept as a cell stays a cell.
std::vector<NodeId> flatten_row_cells(LayoutHost& host, const std::vector<NodeId>& row_children);
// The columns in [first, end) whose fill flag is set; end is clipped to the flags.
std::vector<std::size_t> fill_columns_in_span(const std::vector<bool>& fill, std::size_t first, std::size_t end);

}  // namespace qel_core::layout
