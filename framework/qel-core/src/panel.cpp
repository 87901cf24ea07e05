#include "qel_core/layout/panel.hpp"

#include <cmath>
#include <memory>
#include <utility>

#include "qel_core/tree/ops.hpp"
#include "qel_reactive/runtime.hpp"

namespace qel_core::panel {

namespace {

constexpr double kMinWidth = 320;
constexpr double kMinHeight = 300;
constexpr double kMaxWidth = 640;
constexpr double kMaxHeight = 620;
constexpr double kWideMaxWidth = 1040;
constexpr double kWideMaxHeight = 880;
constexpr double kWidthMargin = 40;
constexpr double kHeightMargin = 80;
constexpr double kPanelCornerRadius = 12;

layout::Size proposed_size(layout::SizeProposal proposal) {
    return {proposal.width.value_or(0), proposal.height.value_or(0)};
}

// The panel's extent along one axis: the room less the margin, clamped to [minimum, maximum], and
// no larger than the room itself (unless the room is not a number).
double panel_extent(double room, double minimum, double maximum, double margin) {
    double extent = std::fmin(maximum, std::fmax(minimum, room - margin));
    if (!std::isnan(room)) extent = std::fmin(extent, room);
    return extent;
}

NodeId create_container(qel_draw::decorators::ContainerProps props, layout::LayoutHandle layout, bool native,
                        NodeId parent) {
    NodeId node = tree::create_element("qel.container", AnyValue(std::move(props)), std::move(layout), Accessibility{},
                                       native, false, qel_reactive::current_owner(), layout::LayoutHints{});
    tree::append_child(parent, node);
    return node;
}

}  // namespace

layout::Size StretchLayout::measure(layout::LayoutHost&, const std::vector<NodeId>&, layout::SizeProposal proposal) {
    return proposed_size(proposal);
}

void StretchLayout::place(layout::LayoutHost& host, const std::vector<NodeId>& children, layout::Rect bounds) {
    for (NodeId child : children) host.place_child(child, layout::Rect{0, 0, bounds.width, bounds.height});
}

layout::Size CenteredPanelLayout::measure(layout::LayoutHost&, const std::vector<NodeId>&,
                                          layout::SizeProposal proposal) {
    return proposed_size(proposal);
}

void CenteredPanelLayout::place(layout::LayoutHost& host, const std::vector<NodeId>& children, layout::Rect bounds) {
    if (children.empty()) return;
    const double width = bounds.width;
    const double height = bounds.height;
    host.place_child(children[0], layout::Rect{0, 0, width, height});
    if (children.size() < 2) return;

    const double panel_width = panel_extent(width, kMinWidth, wide ? kWideMaxWidth : kMaxWidth, kWidthMargin);
    const double panel_height = panel_extent(height, kMinHeight, wide ? kWideMaxHeight : kMaxHeight, kHeightMargin);
    host.place_child(children[1], layout::Rect{std::floor((width - panel_width) * 0.5),
                                               std::floor((height - panel_height) * 0.5), panel_width, panel_height});
}

NodeId mount_centered_panel(ChildBuilder content, bool wide, NodeId parent) {
    using qel_draw::decorators::ContainerProps;
    NodeId outer = create_container(ContainerProps{}, std::make_shared<CenteredPanelLayout>(wide), true, parent);
    ContainerProps dimming;
    dimming.background = qel_draw::canvas::Paint(Rgba{0, 0, 0, 0.32});
    dimming.reserved = qel_draw::decorators::ContainerStyle::Dimming;
    create_container(std::move(dimming), std::make_shared<StretchLayout>(), false, outer);
    ContainerProps rounded;
    rounded.corner_radius = kPanelCornerRadius;
    rounded.clip = true;
    rounded.reserved = qel_draw::decorators::ContainerStyle::Panel;
    NodeId panel = create_container(std::move(rounded), std::make_shared<StretchLayout>(), true, outer);
    if (content) content(panel);
    return outer;
}

}  // namespace qel_core::panel
