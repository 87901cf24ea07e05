#include "qel_core/layout/content.hpp"

namespace qel_core::layout {

Size ScrollContentLayout::measure(LayoutHost& host, const std::vector<NodeId>& children, SizeProposal proposal) {
    const double across = insets.horizontal();
    const double down = insets.vertical();
    Size content;
    if (!children.empty()) {
        SizeProposal offered = horizontal ? SizeProposal{std::nullopt, inset(proposal.height, down)}
                                          : SizeProposal{inset(proposal.width, across), std::nullopt};
        content = host.measure_child(children.front(), offered);
    }
    return {proposal.width.value_or(content.width + across), proposal.height.value_or(content.height + down)};
}

void ScrollContentLayout::place(LayoutHost& host, const std::vector<NodeId>& children, Rect bounds) {
    if (children.empty()) return;
    const NodeId child = children.front();
    const double across = insets.horizontal();
    const double down = insets.vertical();
    if (!horizontal) {
        double cross = bounds.width;
        Size size = host.measure_child(child, {clamp_zero(cross - across), std::nullopt});
        if (size.height + down > bounds.height) {
            // Overflowing content makes room for the scroll bar across and is measured again.
            const double reserve = host.scrollbar_reserve(true);
            if (reserve > 0) {
                cross = clamp_zero(bounds.width - reserve);
                size = host.measure_child(child, {clamp_zero(cross - across), std::nullopt});
            }
        }
        const double content_height = std::fmax(size.height + down, bounds.height);
        host.set_content_size(cross, content_height);
        host.place_child(child, {insets.leading, insets.top, clamp_zero(cross - across), content_height - down});
        return;
    }
    double cross = bounds.height;
    Size size = host.measure_child(child, {std::nullopt, clamp_zero(cross - down)});
    if (size.width + across > bounds.width) {
        const double reserve = host.scrollbar_reserve(false);
        if (reserve > 0) {
            cross = clamp_zero(bounds.height - reserve);
            size = host.measure_child(child, {std::nullopt, clamp_zero(cross - down)});
        }
    }
    const double content_width = std::fmax(size.width + across, bounds.width);
    host.set_content_size(content_width, cross);
    host.place_child(child, {insets.leading, insets.top, content_width - across, clamp_zero(cross - down)});
}

Size OverlayLayout::measure(LayoutHost& host, const std::vector<NodeId>& children, SizeProposal proposal) {
    std::vector<NodeId> flat = flatten_children(host, children);
    if (first_sizes) return flat.empty() ? Size{} : host.measure_child(flat.front(), proposal);
    Size largest;
    for (NodeId child : flat) {
        Size size = host.measure_child(child, proposal);
        largest = {std::fmax(largest.width, size.width), std::fmax(largest.height, size.height)};
    }
    return largest;
}

void OverlayLayout::place(LayoutHost& host, const std::vector<NodeId>& children, Rect bounds) {
    const AlignmentFactors factors = alignment_factors(alignment);
    for (NodeId child : flatten_children(host, children)) {
        Size size = host.measure_child(child, {bounds.width, bounds.height});
        host.place_child(child, {(bounds.width - size.width) * factors.horizontal,
                                 (bounds.height - size.height) * factors.vertical, size.width, size.height});
    }
}

Size StoredSizeLayout::measure(LayoutHost&, const std::vector<NodeId>&, SizeProposal) { return {}; }

void StoredSizeLayout::place(LayoutHost& host, const std::vector<NodeId>& children, Rect) {
    if (!size || !*size) return;
    const Size stored = **size;
    for (NodeId child : children) host.place_child(child, {0, 0, stored.width, stored.height});
}

Size NativeMeasureLayout::measure(LayoutHost& host, const std::vector<NodeId>&, SizeProposal proposal) {
    return host.measure_self(proposal);
}

void NativeMeasureLayout::place(LayoutHost&, const std::vector<NodeId>&, Rect) {}

}  // namespace qel_core::layout
