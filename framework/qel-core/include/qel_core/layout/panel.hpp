#pragma once
// The centred panel a window's content is mounted into when the window is shown inside another
// window instead of natively: a dimming layer over the whole area and, centred on it, a panel with
// rounded corners whose size is clamped between fixed limits.

#include "qel_draw/container_props.hpp"
#include "qel_core/layout/layout.hpp"
#include "qel_core/tree/node_id.hpp"
#include "qel_core/tree/values.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace qel_core::panel {

// Builds content under the given parent node, once.
using ChildBuilder = std::move_only_function<void(NodeId)>;

// Every child fills the node; measures as the proposal (an absent extent counts as 0).
class StretchLayout final : public layout::Layout {
public:
    layout::Size measure(layout::LayoutHost& host, const std::vector<NodeId>& children,
                         layout::SizeProposal proposal) override;
    void place(layout::LayoutHost& host, const std::vector<NodeId>& children, layout::Rect bounds) override;
};

// The first child (the dimming layer) fills the node; the second (the panel) is centred, its size
// the node's size less a margin, clamped between a minimum and a maximum (larger when wide), and
// never larger than the node. Further children are not placed. Measures as StretchLayout.
class CenteredPanelLayout final : public layout::Layout {
public:
    explicit CenteredPanelLayout(bool wide) : wide(wide) {}
    layout::Size measure(layout::LayoutHost& host, const std::vector<NodeId>& children,
                         layout::SizeProposal proposal) override;
    void place(layout::LayoutHost& host, const std::vector<NodeId>& children, layout::Rect bounds) override;

    bool wide = false;
};

// Mounts the outer node under `parent`, then the dimming layer and the panel under it, and builds
// the content into the panel. Answers the outer node.
NodeId mount_centered_panel(ChildBuilder content, bool wide, NodeId parent);

}  // namespace qel_core::panel
