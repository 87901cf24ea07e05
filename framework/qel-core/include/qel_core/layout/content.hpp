#pragma once
// Layouts of container kinds: scroll content, overlays, nodes sized by their mounting code (window
// roots, navigation containers) and nodes measured by their own native view.

#include "qel_core/layout/layout.hpp"

#include <memory>

namespace qel_core::layout {

// The content of a scroll view: it takes whatever viewport it is offered, is measured without a
// limit along the scroll axis and reports its content size to the scroll node.
class ScrollContentLayout final : public Layout {
public:
    ScrollContentLayout(EdgeInsets insets = {}, bool horizontal = false) : insets(insets), horizontal(horizontal) {}
    Size measure(LayoutHost& host, const std::vector<NodeId>& children, SizeProposal proposal) override;
    void place(LayoutHost& host, const std::vector<NodeId>& children, Rect bounds) override;
    EdgeInsets insets;
    bool horizontal;
};

// Every (flattened) child on top of the others, each at its own size by the alignment; offsets are
// not clamped, so a child larger than the bounds may start before them.
class OverlayLayout final : public Layout {
public:
    OverlayLayout(bool first_sizes = false, Alignment alignment = Alignment::Center)
        : first_sizes(first_sizes), alignment(alignment) {}
    Size measure(LayoutHost& host, const std::vector<NodeId>& children, SizeProposal proposal) override;
    void place(LayoutHost& host, const std::vector<NodeId>& children, Rect bounds) override;
    bool first_sizes;
    Alignment alignment;
};

// Measures (0, 0); places every child at the size its mounting code stored, once it stored one.
class StoredSizeLayout final : public Layout {
public:
    explicit StoredSizeLayout(std::shared_ptr<std::optional<Size>> size = std::make_shared<std::optional<Size>>())
        : size(std::move(size)) {}
    Size measure(LayoutHost& host, const std::vector<NodeId>& children, SizeProposal proposal) override;
    void place(LayoutHost& host, const std::vector<NodeId>& children, Rect bounds) override;
    std::shared_ptr<std::optional<Size>> size;
};

// The node's own native view decides its size; its children are left to that view.
class NativeMeasureLayout final : public Layout {
public:
    Size measure(LayoutHost& host, const std::vector<NodeId>& children, SizeProposal proposal) override;
    void place(LayoutHost& host, const std::vector<NodeId>& children, Rect bounds) override;
};

}  // namespace qel_core::layout
