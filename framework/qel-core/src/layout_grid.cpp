#include "qel_core/layout_grid.hpp"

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
            rows.push_back({{GridCell{0, 1, child, hints}}, true, 255});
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

double vertical_factor_of_row(std::uint8_t row_alignment, double fallback) {
    switch (row_alignment) {
        case 0: return 0.0;
        case 1:
        case 3: return 0.5;
        case 2: return 1.0;
        default: return fallback;
    }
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

    // Natural widths are asked once per cell, and only of the cells a column pass looks at.
    std::vector<std::vector<std::optional<double>>> natural(rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r) natural[r].resize(rows[r].cells.size());
    auto natural_width = [&](std::size_t r, std::size_t c) {
        std::optional<double>& width = natural[r][c];
        if (!width) width = host.measure_child(rows[r].cells[c].node, {}).width;
        return *width;
    };

    std::vector<double> colw(columns, 0.0);
    std::vector<bool> fill(columns, false);
    std::vector<double> fillnat(columns, 0.0);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (rows[r].full_width) continue;
        for (std::size_t c = 0; c < rows[r].cells.size(); ++c) {
            const GridCell& cell = rows[r].cells[c];
            if (cell.hints.spacer || cell.span != 1) continue;
            if (cell.hints.fill_width) {
                fill[cell.first_column] = true;
                if (!proposal.width) fillnat[cell.first_column] = std::fmax(fillnat[cell.first_column], natural_width(r, c));
            } else {
                colw[cell.first_column] = std::fmax(colw[cell.first_column], natural_width(r, c));
            }
        }
    }
    for (const GridRow& row : rows) {
        if (row.full_width) continue;
        for (const GridCell& cell : row.cells) {
            if (cell.hints.spacer || cell.span == 1 || !cell.hints.fill_width) continue;
            for (std::size_t column = cell.first_column; column < end_column(cell, columns); ++column) fill[column] = true;
        }
    }
    // A spanning cell wider than its columns widens them: the fill columns among them when there
    // are any, else all of them equally.
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (rows[r].full_width) continue;
        for (std::size_t c = 0; c < rows[r].cells.size(); ++c) {
            const GridCell& cell = rows[r].cells[c];
            if (cell.hints.spacer || cell.span == 1 || cell.hints.fill_width) continue;
            const std::size_t end = end_column(cell, columns);
            if (cell.first_column >= end) continue;
            const double need = natural_width(r, c) - spanned_width(cell, colw, column_spacing);
            if (!(need > 0)) continue;
            std::vector<std::size_t> targets = fill_columns_in_span(fill, cell.first_column, end);
            if (targets.empty()) {
                for (std::size_t column = cell.first_column; column < end; ++column) targets.push_back(column);
            }
            for (std::size_t column : targets) colw[column] += need / static_cast<double>(targets.size());
        }
    }
    double fullmax = 0;
    bool full_fill = false;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (!rows[r].full_width) continue;
        const LayoutHints& hints = rows[r].cells[0].hints;
        if (hints.spacer) continue;
        if (hints.fill_width) {
            full_fill = true;
        } else {
            fullmax = std::fmax(fullmax, natural_width(r, 0));
        }
    }

    const std::size_t fill_count = static_cast<std::size_t>(std::count(fill.begin(), fill.end(), true));
    const double column_gaps = static_cast<double>(columns - 1) * column_spacing;
    std::vector<double>& widths = solution.column_widths;
    widths.assign(columns, 0.0);
    if (fill_count > 0 && proposal.width) {
        double fixed_sum = 0;
        for (std::size_t column = 0; column < columns; ++column) {
            if (!fill[column]) fixed_sum += colw[column];
        }
        const double share = clamp_zero(*proposal.width - fixed_sum - column_gaps) / static_cast<double>(fill_count);
        for (std::size_t column = 0; column < columns; ++column) widths[column] = fill[column] ? share : colw[column];
    } else {
        for (std::size_t column = 0; column < columns; ++column) {
            widths[column] = fill[column] ? std::fmax(fillnat[column], colw[column]) : colw[column];
        }
    }
    double total_width = column_gaps;
    for (double width : widths) total_width += width;
    total_width = std::fmax(total_width, fullmax);
    solution.width = ((fill_count > 0 || full_fill) && proposal.width) ? *proposal.width : total_width;

    std::vector<double>& heights = solution.row_heights;
    std::vector<bool> fill_row(rows.size(), false);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        std::vector<Size>& sizes = solution.cell_sizes.emplace_back(rows[r].cells.size());
        double height = 0;
        for (std::size_t c = 0; c < rows[r].cells.size(); ++c) {
            const GridCell& cell = rows[r].cells[c];
            if (cell.hints.spacer) continue;
            const double width = rows[r].full_width ? solution.width : spanned_width(cell, widths, column_spacing);
            sizes[c] = host.measure_child(cell.node, {width, std::nullopt});
            height = std::fmax(height, sizes[c].height);
            if (cell.hints.fill_height) fill_row[r] = true;
        }
        heights.push_back(height);
    }
    const std::size_t fill_rows = static_cast<std::size_t>(std::count(fill_row.begin(), fill_row.end(), true));
    const double row_gaps = static_cast<double>(rows.size() - 1) * row_spacing;
    if (proposal.height && fill_rows > 0) {
        double sum = 0;
        for (double height : heights) sum += height;
        const double extra = clamp_zero(*proposal.height - sum - row_gaps) / static_cast<double>(fill_rows);
        for (std::size_t r = 0; r < rows.size(); ++r) {
            if (fill_row[r]) heights[r] += extra;
        }
    }
    solution.height = row_gaps;
    for (double height : heights) solution.height += height;

    double offset = 0;
    for (double width : widths) {
        solution.column_offsets.push_back(offset);
        offset += width + column_spacing;
    }
    offset = 0;
    for (double height : heights) {
        solution.row_offsets.push_back(offset);
        offset += height + row_spacing;
    }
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
            if (cell.hints.cell_alignment <= 8) {
                factors = alignment_factors(static_cast<Alignment>(cell.hints.cell_alignment));
            } else {
                factors.vertical = vertical_factor_of_row(row.alignment, grid_factors.vertical);
            }
            host.place_child(cell.node, {x + (area_width - width) * factors.horizontal,
                                         y + (area_height - height) * factors.vertical, width, height});
        }
    }
}

}  // namespace qel_core::layout
