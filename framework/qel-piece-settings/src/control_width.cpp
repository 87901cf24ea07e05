#include "qel_piece_settings/control_width.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "qel_core/tree/mount.hpp"
#include "qel_pieces/decorators.hpp"

namespace qel_piece_settings {

namespace layout = qel_core::layout;
using qel_core::NodeId;

namespace {

double expanding_width_of(double offered, double minimum, double maximum) {
    if (std::isnan(offered)) offered = 0;
    return std::max(std::min(offered, maximum), minimum);
}

}  // namespace

layout::Size ExpandingWidthLayout::measure(layout::LayoutHost& host, const std::vector<NodeId>& children,
                                           layout::SizeProposal proposal) {
    if (children.empty()) return {expanding_width_of(proposal.width.value_or(0), minimum, maximum), 0};
    std::optional<double> width;
    if (proposal.width) width = expanding_width_of(*proposal.width, minimum, maximum);
    layout::Size child = host.measure_child(children.front(), {width, proposal.height});
    // Without an offer the node is as wide as its child wants, within the bounds.
    return {width.value_or(expanding_width_of(child.width, minimum, maximum)), child.height};
}

void ExpandingWidthLayout::place(layout::LayoutHost& host, const std::vector<NodeId>& children, layout::Rect bounds) {
    if (children.empty()) return;
    host.place_child(children.front(), bounds);
}

std::optional<double> ExpandingWidthLayout::baseline(layout::LayoutHost& host, const std::vector<NodeId>& children,
                                                     layout::Size size) {
    if (children.empty()) return std::nullopt;
    return host.child_baseline(children.front(), size);
}

BoxedPiece exact_width(BoxedPiece piece, double width) {
    return qel_pieces::make_piece([piece = std::move(piece), width](const NodeId& parent) mutable {
        return qel_pieces::decorators::frame(
            qel_pieces::decorators::FrameDecorator{std::optional<double>(width), std::optional<double>(),
                                                   qel_pieces::ChildBuilder(std::move(piece))},
            parent);
    });
}

BoxedPiece expanding_width(BoxedPiece piece, double minimum, double maximum) {
    return qel_pieces::make_piece([piece = std::move(piece), minimum, maximum](const NodeId& parent) mutable {
        layout::LayoutHints hints;
        hints.fill_width = true;
        hints.weight = 1;
        NodeId node = qel_core::tree::mount_layout_node(
            parent, std::make_shared<ExpandingWidthLayout>(minimum, maximum), {}, false, hints);
        qel_pieces::build(std::move(piece), node);
        return node;
    });
}

BoxedPiece control_of_width(BoxedPiece piece, ControlWidth width) {
    if (width.exact) return exact_width(std::move(piece), width.width);
    return expanding_width(std::move(piece), width.width);
}

}  // namespace qel_piece_settings
