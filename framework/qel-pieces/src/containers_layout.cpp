// Layout objects of the pieces package.
#include <cmath>

#include "qel_pieces/containers_layout.hpp"

namespace qel_pieces {

Size FullWidthLayout::measure(LayoutHost& host, const std::vector<qel_core::NodeId>& children, SizeProposal proposal) {
    if (children.empty()) {
        double width = proposal.width && *proposal.width > 0 ? *proposal.width : 0.0;
        return {width, 0};
    }
    Size child = host.measure_child(children.front(), SizeProposal{proposal.width, std::nullopt});
    double width = child.width;
    if (proposal.width) width = std::isnan(child.width) ? *proposal.width : std::fmax(*proposal.width, child.width);
    return {width, child.height};
}

void FullWidthLayout::place(LayoutHost& host, const std::vector<qel_core::NodeId>& children, Rect bounds) {
    if (children.empty()) return;
    Size child = host.measure_child(children.front(), SizeProposal{bounds.width, std::nullopt});
    host.place_child(children.front(), Rect{0, 0, bounds.width, child.height});
}

Size FirstChildLayout::measure(LayoutHost& host, const std::vector<qel_core::NodeId>& children, SizeProposal proposal) {
    if (children.empty()) return {0, 0};
    return host.measure_child(children.front(), proposal);
}

void FirstChildLayout::place(LayoutHost& host, const std::vector<qel_core::NodeId>& children, Rect bounds) {
    for (std::size_t i = 0; i < children.size(); ++i) {
        host.place_child(children[i], i == 0 ? Rect{0, 0, bounds.width, bounds.height} : Rect{});
    }
}

std::optional<double> FirstChildLayout::baseline(LayoutHost& host, const std::vector<qel_core::NodeId>& children,
                                                 Size size) {
    if (children.empty()) return std::nullopt;
    return host.child_baseline(children.front(), size);
}

}  // namespace qel_pieces
