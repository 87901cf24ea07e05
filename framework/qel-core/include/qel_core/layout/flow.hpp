#pragma once
// Children wrapped into lines like the words of a paragraph, or, in uniform mode, into lines of
// equal-width items (a wrapping palette of buttons or tiles). Lines always start at the leading
// edge; items sit in their line by the line alignment.

#include "qel_core/layout/layout.hpp"

#include <cstddef>

namespace qel_core::layout {

struct FlowLine {
    std::size_t first = 0;
    std::size_t end = 0;  // exclusive
    double height = 0;
    friend bool operator==(const FlowLine&, const FlowLine&) = default;
};

struct FlowBreak {
    std::vector<Size> sizes;
    std::vector<FlowLine> lines;
};

class FlowLayout final : public Layout {
public:
    FlowLayout() = default;
    FlowLayout(double spacing, double line_spacing, CrossAlignment line_alignment, bool uniform)
        : spacing(spacing), line_spacing(line_spacing), line_alignment(line_alignment), uniform(uniform) {}

    Size measure(LayoutHost& host, const std::vector<NodeId>& children, SizeProposal proposal) override;
    void place(LayoutHost& host, const std::vector<NodeId>& children, Rect bounds) override;

    // The items' sizes and their lines for the available width (one line without a width).
    static FlowBreak break_lines(bool uniform, LayoutHost& host, const std::vector<NodeId>& items, double spacing,
                                 std::optional<double> width);

    double spacing = 0;
    double line_spacing = 0;
    CrossAlignment line_alignment = CrossAlignment::Start;
    bool uniform = false;
};

// Each item measured with both extents absent.
std::vector<Size> natural_sizes(LayoutHost& host, const std::vector<NodeId>& items);
// Each item measured at this width; the size keeps the width and takes the measured height.
std::vector<Size> measure_at_width(LayoutHost& host, const std::vector<NodeId>& items, double width);
// The weight of each item that fills the width (and is no spacer), else 0.
std::vector<double> flow_fill_weights(LayoutHost& host, const std::vector<NodeId>& items);

}  // namespace qel_core::layout
