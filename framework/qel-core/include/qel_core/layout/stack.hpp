#pragma once
// Children in a row or a column: fixed children at their natural size, shrunk from the back when
// they do not fit, flexible children and spacers sharing what is left by weight, and the cross
// position by the stack's alignment (children are never stretched across).

#include "qel_core/layout/layout.hpp"

namespace qel_core::layout {

class StackLayout final : public Layout {
public:
    StackLayout() = default;
    StackLayout(double spacing, CrossAlignment cross_alignment, bool horizontal)
        : spacing(spacing), cross_alignment(cross_alignment), horizontal(horizontal) {}

    Size measure(LayoutHost& host, const std::vector<NodeId>& children, SizeProposal proposal) override;
    void place(LayoutHost& host, const std::vector<NodeId>& children, Rect bounds) override;
    std::optional<double> baseline(LayoutHost& host, const std::vector<NodeId>& children, Size size) override;

    double spacing = 0;
    CrossAlignment cross_alignment = CrossAlignment::Start;
    bool horizontal = false;
};

}  // namespace qel_core::layout
