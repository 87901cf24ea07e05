#include "qel_core/layout/list.hpp"

#include "qel_core/layout/decorators.hpp"

namespace qel_core::layout {

namespace {

// The sidebar's width and the divider between it and the content.
constexpr double kSidebarWidth = 240;
constexpr double kDividerWidth = 1;
// How deep a flush hint is looked for through only children.
constexpr int kFlushSearchDepth = 8;

}  // namespace

Size CellCenterLayout::measure(LayoutHost& host, const std::vector<NodeId>& children, SizeProposal proposal) {
    return children.empty() ? Size{} : host.measure_child(children.front(), proposal);
}

void CellCenterLayout::place(LayoutHost& host, const std::vector<NodeId>& children, Rect bounds) {
    if (children.empty()) return;
    Size size = host.measure_child(children.front(), {bounds.width, bounds.height});
    host.place_child(children.front(), {0, clamp_zero((bounds.height - size.height) * 0.5), size.width,
                                        std::fmin(size.height, bounds.height)});
}

std::optional<double> CellCenterLayout::baseline(LayoutHost& host, const std::vector<NodeId>& children, Size size) {
    return passthrough_baseline(host, children, size);
}

std::pair<EdgeInsets, double> RowInsetLayout::effective_insets(LayoutHost& host, NodeId child) const {
    NodeId node = child;
    for (int depth = 0; depth < kFlushSearchDepth; ++depth) {
        if (host.hints(node).flush) return {EdgeInsets{0, insets.leading, 0, insets.trailing}, 0.0};
        std::vector<NodeId> below = host.children(node);
        if (below.size() != 1) break;
        node = below.front();
    }
    return {insets, min_height};
}

Size RowInsetLayout::measure(LayoutHost& host, const std::vector<NodeId>& children, SizeProposal proposal) {
    if (children.empty()) return {};
    const auto [edges, minimum] = effective_insets(host, children.front());
    Size size = host.measure_child(
        children.front(), {inset(proposal.width, edges.horizontal()), inset(proposal.height, edges.vertical())});
    return {size.width + edges.horizontal(), std::fmax(size.height + edges.vertical(), minimum)};
}

void RowInsetLayout::place(LayoutHost& host, const std::vector<NodeId>& children, Rect bounds) {
    if (children.empty()) return;
    const NodeId child = children.front();
    const EdgeInsets edges = effective_insets(host, child).first;
    const double inner_width = clamp_zero(bounds.width - edges.horizontal());
    const double inner_height = clamp_zero(bounds.height - edges.vertical());
    double height = host.measure_child(child, {inner_width, std::nullopt}).height;
    double y = 0;
    if (height <= inner_height) {
        y = edges.top + (inner_height - height) * 0.5;
    } else {
        // Content taller than the inner area is centred in the whole cell instead.
        height = std::fmin(height, bounds.height);
        y = clamp_zero((bounds.height - height) * 0.5);
    }
    host.place_child(child, {edges.leading, y, inner_width, height});
}

std::optional<double> RowInsetLayout::baseline(LayoutHost& host, const std::vector<NodeId>& children, Size size) {
    return passthrough_baseline(host, children, size);
}

void place_split(const SplitLayoutState& state, LayoutHost& host, const std::vector<NodeId>& children, Rect bounds) {
    const std::uint8_t mode = state.mode ? *state.mode : 1;
    // An unset pane reads as the none id, which names no child.
    const NodeId sidebar = (state.sidebar && *state.sidebar) ? **state.sidebar : NodeId{};
    const NodeId inspector = (state.inspector && *state.inspector) ? **state.inspector : NodeId{};
    const bool shown = state.inspector_shown && *state.inspector_shown;
    const double inspector_room = (mode == 0 && !inspector.is_none() && shown) ? state.inspector_width : 0.0;
    const double content_width = clamp_zero(bounds.width - kSidebarWidth - inspector_room - kDividerWidth);
    for (NodeId child : children) {
        if (state.sizes) {
            auto stored = state.sizes->find(child);
            if (stored != state.sizes->end()) {
                host.place_child(child, {0, 0, stored->second.width, stored->second.height});
                continue;
            }
        }
        double width = bounds.width;
        if (mode != 1) {
            if (!sidebar.is_none() && sidebar == child) {
                width = kSidebarWidth;
            } else if (!inspector.is_none() && inspector == child) {
                width = state.inspector_width;
            } else if (mode == 0) {
                width = content_width;
            }
        }
        host.place_child(child, {0, 0, width, bounds.height});
    }
}

}  // namespace qel_core::layout
