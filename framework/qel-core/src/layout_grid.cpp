#include "qel_core/layout/grid.hpp"

#include <algorithm>

namespace qel_core::layout {

namespace {

void flatten_cells_into(LayoutHost& host, const std::vector<NodeId>& children, std::vector<NodeId>& out) {
    for (NodeId child : children) {
        LayoutHints hints = host.hints(child);
        if (!hints.transparent) {
            out.push_back(child);
            continue;
        }
        std::vector<NodeId> inner = host.children(child);
        if (inner.empty() && hints.keep_cell_when_empty) {
            out.push_back(child);
        } else {
            flatten_cells_into(host, inner, out);
        }
    }
}

std::vector<GridRow> grid_rows(LayoutHost& host, const std::vector<NodeId>& children, std::size_t& columns) {
    std::vector<GridRow> rows;
    columns = 1;
    for (NodeId child : flatten_children(host, children)) {
        LayoutHints hints = host.hints(child);
        if (!hints.grid_row) {
            rows.push_back({{GridCell{0, 1, child, hints}}, true, std::nullopt});
            continue;
        }
        GridRow row{{}, false, hints.row_alignment};
        std::size_t column = 0;
        for (NodeId cell : flatten_row_cells(host, host.children(child))) {
            LayoutHints cell_hints = host.hints(cell);
            std::size_t span = std::max<std::size_t>(cell_hints.column_span, 1);
            row.cells.push_back({column, span, cell, cell_hints});
            column += span;
        }
        columns = std::max(columns, column);
        rows.push_back(std::move(row));
    }
    for (GridRow& row : rows) {
        if (row.full_width) row.cells[0].span = columns;
    }
    return rows;
}

// The end of a cell's columns, clipped to the grid.
std::size_t end_column(const GridCell& cell, std::size_t columns) {
    return std::min(cell.first_column + cell.span, columns);
}

double spanned_width(const GridCell& cell, const std::vector<double>& widths, double spacing) {
    const std::size_t end = end_column(cell, widths.size());
    if (cell.first_column >= end) return 0;
    double width = static_cast<double>(end - cell.first_column - 1) * spacing;
    for (std::size_t column = cell.first_column; column < end; ++column) width += widths[column];
    return width;
}

double vertical_factor_of_row(std::optional<CrossAlignment> row_alignment, double fallback) {
    if (!row_alignment) return fallback;
    switch (*row_alignment) {
        case CrossAlignment::Start:
            return 0.0;
        case CrossAlignment::Center:
        case CrossAlignment::Baseline:
            return 0.5;
        case CrossAlignment::End:
            return 1.0;
    }
    return fallback;
}

// Natural widths are asked once per cell, and only of the cells a column pass looks at.
class GridNaturalWidths {
public:
    GridNaturalWidths(LayoutHost& host, const std::vector<GridRow>& rows)
        : host_(host), rows_(rows), cache_(rows.size()) {
        for (std::size_t r = 0; r < rows.size(); ++r) cache_[r].resize(rows[r].cells.size());
    }

    double of(std::size_t r, std::size_t c) {
        std::optional<double>& width = cache_[r][c];
        if (!width) width = host_.measure_child(rows_[r].cells[c].node, {}).width;
        return *width;
    }

private:
    LayoutHost& host_;
    const std::vector<GridRow>& rows_;
    std::vector<std::vector<std::optional<double>>> cache_;
};

// What the cells of column rows ask of each column, before any width is shared out.
struct GridColumnDemand {
    explicit GridColumnDemand(std::size_t columns)
        : natural(columns, 0.0), fill(columns, false), fill_natural(columns, 0.0) {}

    std::vector<double> natural;
    std::vector<bool> fill;
    // The natural width of a fill column's own cells; only asked when no width is proposed.
    std::vector<double> fill_natural;
};

// What the full-width rows ask of the grid's width.
struct GridFullWidthDemand {
    double natural = 0;
    bool fill = false;
};

void demand_of_single_column_cells(const std::vector<GridRow>& rows, SizeProposal proposal, GridNaturalWidths& naturals,
                                   GridColumnDemand& demand) {
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (rows[r].full_width) continue;
        for (std::size_t c = 0; c < rows[r].cells.size(); ++c) {
            const GridCell& cell = rows[r].cells[c];
            if (cell.hints.spacer || cell.span != 1) continue;
            const std::size_t column = cell.first_column;
            if (cell.hints.fill_width) {
                demand.fill[column] = true;
                if (!proposal.width) {
                    demand.fill_natural[column] = std::fmax(demand.fill_natural[column], naturals.of(r, c));
                }
            } else {
                demand.natural[column] = std::fmax(demand.natural[column], naturals.of(r, c));
            }
        }
    }
}

// A filling cell that spans columns makes every column it covers a fill column.
void mark_columns_of_spanning_fill_cells(const std::vector<GridRow>& rows, std::vector<bool>& fill) {
    const std::size_t columns = fill.size();
    for (const GridRow& row : rows) {
        if (row.full_width) continue;
        for (const GridCell& cell : row.cells) {
            if (cell.hints.spacer || cell.span == 1 || !cell.hints.fill_width) continue;
            const std::size_t end = end_column(cell, columns);
            for (std::size_t column = cell.first_column; column < end; ++column) fill[column] = true;
        }
    }
}

// A spanning cell wider than its columns widens them: the fill columns among them when there
// are any, else all of them equally.
void widen_columns_for_spanning_cells(const std::vector<GridRow>& rows, double column_spacing,
                                      GridNaturalWidths& naturals, GridColumnDemand& demand) {
    const std::size_t columns = demand.natural.size();
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (rows[r].full_width) continue;
        for (std::size_t c = 0; c < rows[r].cells.size(); ++c) {
            const GridCell& cell = rows[r].cells[c];
            if (cell.hints.spacer || cell.span == 1 || cell.hints.fill_width) continue;
            const std::size_t end = end_column(cell, columns);
            if (cell.first_column >= end) continue;
            const double need = naturals.of(r, c) - spanned_width(cell, demand.natural, column_spacing);
            if (!(need > 0)) continue;
            std::vector<std::size_t> targets = fill_columns_in_span(demand.fill, cell.first_column, end);
            if (targets.empty()) {
                for (std::size_t column = cell.first_column; column < end; ++column) targets.push_back(column);
            }
            for (std::size_t column : targets) demand.natural[column] += need / static_cast<double>(targets.size());
        }
    }
}

GridFullWidthDemand demand_of_full_width_rows(const std::vector<GridRow>& rows, GridNaturalWidths& naturals) {
    GridFullWidthDemand demand;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (!rows[r].full_width) continue;
        const LayoutHints& hints = rows[r].cells[0].hints;
        if (hints.spacer) continue;
        if (hints.fill_width) {
            demand.fill = true;
        } else {
            demand.natural = std::fmax(demand.natural, naturals.of(r, 0));
        }
    }
    return demand;
}

// With a proposed width the fill columns share what the other columns and the gaps leave;
// without one every column takes its natural width.
std::vector<double> share_column_widths(const GridColumnDemand& demand, std::size_t fill_count, SizeProposal proposal,
                                        double column_gaps) {
    const std::size_t columns = demand.natural.size();
    std::vector<double> widths(columns, 0.0);
    if (fill_count > 0 && proposal.width) {
        double fixed_sum = 0;
        for (std::size_t column = 0; column < columns; ++column) {
            if (!demand.fill[column]) fixed_sum += demand.natural[column];
        }
        const double share = clamp_zero(*proposal.width - fixed_sum - column_gaps) / static_cast<double>(fill_count);
        for (std::size_t column = 0; column < columns; ++column) {
            widths[column] = demand.fill[column] ? share : demand.natural[column];
        }
    } else {
        for (std::size_t column = 0; column < columns; ++column) {
            widths[column] = demand.fill[column] ? std::fmax(demand.fill_natural[column], demand.natural[column])
                                                 : demand.natural[column];
        }
    }
    return widths;
}

// Measures every cell at the width it gets, into the solution's cell sizes and row heights;
// returns which rows hold a cell that fills its height.
std::vector<bool> measure_grid_rows(LayoutHost& host, GridSolution& solution, double column_spacing) {
    const std::vector<GridRow>& rows = solution.rows;
    std::vector<bool> fill_row(rows.size(), false);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        std::vector<Size>& sizes = solution.cell_sizes.emplace_back(rows[r].cells.size());
        double height = 0;
        for (std::size_t c = 0; c < rows[r].cells.size(); ++c) {
            const GridCell& cell = rows[r].cells[c];
            if (cell.hints.spacer) continue;
            const double width =
                rows[r].full_width ? solution.width : spanned_width(cell, solution.column_widths, column_spacing);
            sizes[c] = host.measure_child(cell.node, {width, std::nullopt});
            height = std::fmax(height, sizes[c].height);
            if (cell.hints.fill_height) fill_row[r] = true;
        }
        solution.row_heights.push_back(height);
    }
    return fill_row;
}

// A proposed height beyond what the rows need is shared equally by the filling rows.
void share_extra_row_height(std::vector<double>& heights, const std::vector<bool>& fill_row, SizeProposal proposal,
                            double row_gaps) {
    const std::size_t fill_rows = static_cast<std::size_t>(std::count(fill_row.begin(), fill_row.end(), true));
    if (!proposal.height || fill_rows == 0) return;
    double sum = 0;
    for (double height : heights) sum += height;
    const double extra = clamp_zero(*proposal.height - sum - row_gaps) / static_cast<double>(fill_rows);
    for (std::size_t r = 0; r < heights.size(); ++r) {
        if (fill_row[r]) heights[r] += extra;
    }
}

std::vector<double> grid_offsets(const std::vector<double>& extents, double spacing) {
    std::vector<double> offsets;
    double offset = 0;
    for (double extent : extents) {
        offsets.push_back(offset);
        offset += extent + spacing;
    }
    return offsets;
}

}  // namespace

std::vector<NodeId> flatten_row_cells(LayoutHost& host, const std::vector<NodeId>& row_children) {
    std::vector<NodeId> cells;
    flatten_cells_into(host, row_children, cells);
    return cells;
}

std::vector<std::size_t> fill_columns_in_span(const std::vector<bool>& fill, std::size_t first, std::size_t end) {
    std::vector<std::size_t> columns;
    for (std::size_t column = first; column < std::min(end, fill.size()); ++column) {
        if (fill[column]) columns.push_back(column);
    }
    return columns;
}

GridSolution GridLayout::solve(LayoutHost& host, const std::vector<NodeId>& children, SizeProposal proposal,
                               double row_spacing, double column_spacing) {
    GridSolution solution;
    std::size_t columns = 1;
    solution.rows = grid_rows(host, children, columns);
    if (solution.rows.empty()) return solution;
    const std::vector<GridRow>& rows = solution.rows;

    GridNaturalWidths naturals(host, rows);
    GridColumnDemand demand(columns);
    demand_of_single_column_cells(rows, proposal, naturals, demand);
    mark_columns_of_spanning_fill_cells(rows, demand.fill);
    widen_columns_for_spanning_cells(rows, column_spacing, naturals, demand);
    const GridFullWidthDemand full_width = demand_of_full_width_rows(rows, naturals);

    const std::size_t fill_count = static_cast<std::size_t>(std::count(demand.fill.begin(), demand.fill.end(), true));
    const double column_gaps = static_cast<double>(columns - 1) * column_spacing;
    solution.column_widths = share_column_widths(demand, fill_count, proposal, column_gaps);
    double total_width = column_gaps;
    for (double width : solution.column_widths) total_width += width;
    total_width = std::fmax(total_width, full_width.natural);
    solution.width = ((fill_count > 0 || full_width.fill) && proposal.width) ? *proposal.width : total_width;

    const std::vector<bool> fill_row = measure_grid_rows(host, solution, column_spacing);
    const double row_gaps = static_cast<double>(rows.size() - 1) * row_spacing;
    share_extra_row_height(solution.row_heights, fill_row, proposal, row_gaps);
    solution.height = row_gaps;
    for (double height : solution.row_heights) solution.height += height;

    solution.column_offsets = grid_offsets(solution.column_widths, column_spacing);
    solution.row_offsets = grid_offsets(solution.row_heights, row_spacing);
    return solution;
}

Size GridLayout::measure(LayoutHost& host, const std::vector<NodeId>& children, SizeProposal proposal) {
    GridSolution solution = solve(host, children, proposal, row_spacing, column_spacing);
    return {solution.width, solution.height};
}

void GridLayout::place(LayoutHost& host, const std::vector<NodeId>& children, Rect bounds) {
    GridSolution solution = solve(host, children, {bounds.width, bounds.height}, row_spacing, column_spacing);
    const AlignmentFactors grid_factors = alignment_factors(alignment);
    for (std::size_t r = 0; r < solution.rows.size(); ++r) {
        const GridRow& row = solution.rows[r];
        const double y = solution.row_offsets[r];
        const double area_height = solution.row_heights[r];
        for (std::size_t c = 0; c < row.cells.size(); ++c) {
            const GridCell& cell = row.cells[c];
            if (cell.hints.spacer) continue;
            double x = 0;
            double area_width = solution.width;
            if (!row.full_width) {
                x = solution.column_offsets[std::min(cell.first_column, solution.column_offsets.size() - 1)];
                area_width = spanned_width(cell, solution.column_widths, column_spacing);
            }
            const Size measured = solution.cell_sizes[r][c];
            const double width = cell.hints.fill_width ? area_width : std::fmin(measured.width, area_width);
            const double height = cell.hints.fill_height ? area_height : std::fmin(measured.height, area_height);
            AlignmentFactors factors = grid_factors;
            if (cell.hints.cell_alignment) {
                factors = alignment_factors(*cell.hints.cell_alignment);
            } else {
                factors.vertical = vertical_factor_of_row(row.alignment, grid_factors.vertical);
            }
            host.place_child(cell.node, {x + (area_width - width) * factors.horizontal,
                                         y + (area_height - height) * factors.vertical, width, height});
        }
    }
}

}  // namespace qel_core::layout
