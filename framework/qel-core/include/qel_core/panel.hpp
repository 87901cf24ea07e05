#pragma once
// The centred panel a window's content is mounted into when the window is shown inside another
// window instead of natively: a dimming layer over the whole area and, centred on it, a panel with
// rounded corners whose size is clamped between fixed limits.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "qel_core/layout.hpp"
#include "qel_core/node_id.hpp"
#include "qel_core/values.hpp"

namespace qel_core::panel {

// Builds content under the given parent node, once.
using ChildBuilder = std::move_only_function<void(NodeId)>;

// The props of the panel's "qel.container" elements.
//
// The container props record belongs to the pieces, which sit above the core, so the core cannot
// build one. Rather than reaching up through a hook, the core hands the container kind this record
// with just the properties the panel uses; the container kind recognises it by its type beside its
// own props and reads it as a container with a solid background (when set), this corner radius,
// clipping to the rounded shape when `clip` is set, no border and no shadow. `style` is the
// container style byte that ordinary containers leave unset; its meaning belongs to the container
// kind (the dimming layer sets 2, the panel 1).
struct PanelContainerProps {
    std::optional<Rgba> background;
    double corner_radius = 0;
    bool clip = false;
    std::optional<std::uint8_t> style;
    friend bool operator==(const PanelContainerProps&, const PanelContainerProps&) = default;
};

inline constexpr std::uint8_t kDimmingStyle = 2;
inline constexpr std::uint8_t kPanelStyle = 1;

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
