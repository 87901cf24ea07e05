#pragma once
// The layouts the tree driver gives list cells (content centred, or inset rows with a minimum
// height) and the placement of the navigation split view's panes.

#include "qel_core/layout/layout.hpp"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>

namespace qel_core::layout {

// The content at the cell's width, centred vertically.
class CellCenterLayout final : public Layout {
public:
    Size measure(LayoutHost& host, const std::vector<NodeId>& children, SizeProposal proposal) override;
    void place(LayoutHost& host, const std::vector<NodeId>& children, Rect bounds) override;
    std::optional<double> baseline(LayoutHost& host, const std::vector<NodeId>& children, Size size) override;
};

// List-row content inside insets, at least min_height tall; flush content drops the vertical insets
// and the minimum.
class RowInsetLayout final : public Layout {
public:
    RowInsetLayout(EdgeInsets insets = {}, double min_height = 0) : insets(insets), min_height(min_height) {}
    Size measure(LayoutHost& host, const std::vector<NodeId>& children, SizeProposal proposal) override;
    void place(LayoutHost& host, const std::vector<NodeId>& children, Rect bounds) override;
    std::optional<double> baseline(LayoutHost& host, const std::vector<NodeId>& children, Size size) override;

    // The insets and minimum height that apply to this child.
    std::pair<EdgeInsets, double> effective_insets(LayoutHost& host, NodeId child) const;

    EdgeInsets insets;
    double min_height;
};

// The navigation split view's state, shared with the navigation piece that owns it.
struct SplitLayoutState {
    explicit SplitLayoutState(std::shared_ptr<std::unordered_map<NodeId, Size>> sizes) : sizes(std::move(sizes)) {}

    // Size overrides of individual panes.
    std::shared_ptr<std::unordered_map<NodeId, Size>> sizes;
    std::shared_ptr<std::uint8_t> mode = std::make_shared<std::uint8_t>(1);
    std::shared_ptr<std::optional<NodeId>> sidebar = std::make_shared<std::optional<NodeId>>();
    std::shared_ptr<std::optional<NodeId>> inspector = std::make_shared<std::optional<NodeId>>();
    std::shared_ptr<bool> inspector_shown = std::make_shared<bool>(true);
    double inspector_width = 300.0;
};

// Sizes the split view's panes; the native split container positions them.
void place_split(const SplitLayoutState& state, LayoutHost& host, const std::vector<NodeId>& children, Rect bounds);

}  // namespace qel_core::layout
