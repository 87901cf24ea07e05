#include "qel_core/layout/decorators.hpp"

namespace qel_core::layout {

namespace {

std::optional<NodeId> first_child(const std::vector<NodeId>& children) {
    if (children.empty()) return std::nullopt;
    return children.front();
}

Size measure_first(LayoutHost& host, const std::vector<NodeId>& children, SizeProposal proposal) {
    std::optional<NodeId> child = first_child(children);
    return child ? host.measure_child(*child, proposal) : Size{};
}

std::optional<double> baseline_of_first(LayoutHost& host, const std::vector<NodeId>& children, Size size) {
    std::optional<NodeId> child = first_child(children);
    return child ? host.child_baseline(*child, size) : std::nullopt;
}

// An extent reduced by insets, present exactly when the proposal's is.
}  // namespace

std::optional<double> passthrough_baseline(LayoutHost& host, const std::vector<NodeId>& children, Size size) {
    std::optional<NodeId> child = first_child(children);
    if (!child) return std::nullopt;
    return host.child_baseline(*child, host.measure_child(*child, {size.width, size.height}));
}

// --- fill, natural, aspect -----------------------------------------------------------------------

Size FillLayout::measure(LayoutHost& host, const std::vector<NodeId>& children, SizeProposal proposal) {
    return measure_first(host, children, proposal);
}

void FillLayout::place(LayoutHost& host, const std::vector<NodeId>& children, Rect bounds) {
    if (std::optional<NodeId> child = first_child(children))
        host.place_child(*child, {0, 0, bounds.width, bounds.height});
}

std::optional<double> FillLayout::baseline(LayoutHost& host, const std::vector<NodeId>& children, Size size) {
    return baseline_of_first(host, children, size);
}

Size NaturalLayout::measure(LayoutHost& host, const std::vector<NodeId>& children, SizeProposal proposal) {
    return measure_first(host, children, proposal);
}

void NaturalLayout::place(LayoutHost& host, const std::vector<NodeId>& children, Rect bounds) {
    std::optional<NodeId> child = first_child(children);
    if (!child) return;
    Size size = host.measure_child(*child, {bounds.width, bounds.height});
    host.place_child(*child, {0, 0, size.width, size.height});
}

Size AspectLayout::measure(LayoutHost& host, const std::vector<NodeId>&, SizeProposal proposal) {
    const auto& [width, height] = proposal;
    if (width && height) {
        if (*width / *height > ratio) return {ratio * *height, *height};
        return {*width, *width / ratio};
    }
    if (width) return {*width, *width / ratio};
    if (height) return {ratio * *height, *height};
    return host.measure_self(proposal);
}

void AspectLayout::place(LayoutHost& host, const std::vector<NodeId>& children, Rect bounds) {
    for (NodeId child : children) host.place_child(child, {0, 0, bounds.width, bounds.height});
}

std::optional<double> AspectLayout::baseline(LayoutHost& host, const std::vector<NodeId>& children, Size size) {
    return baseline_of_first(host, children, size);
}

// --- padding, expand -----------------------------------------------------------------------------

Size PaddingLayout::measure(LayoutHost& host, const std::vector<NodeId>& children, SizeProposal proposal) {
    const double across = insets.horizontal();
    const double down = insets.vertical();
    std::optional<NodeId> child = first_child(children);
    if (!child) return {across, down};
    Size size = host.measure_child(*child, {inset(proposal.width, across), inset(proposal.height, down)});
    return {size.width + across, size.height + down};
}

void PaddingLayout::place(LayoutHost& host, const std::vector<NodeId>& children, Rect bounds) {
    std::optional<NodeId> child = first_child(children);
    if (!child) return;
    Size size = host.measure_child(
        *child, {clamp_zero(bounds.width - insets.horizontal()), clamp_zero(bounds.height - insets.vertical())});
    host.place_child(*child, {insets.leading, insets.top, size.width, size.height});
}

std::optional<double> PaddingLayout::baseline(LayoutHost& host, const std::vector<NodeId>& children, Size size) {
    std::optional<double> inner = baseline_of_first(
        host, children, {clamp_zero(size.width - insets.horizontal()), clamp_zero(size.height - insets.vertical())});
    if (!inner) return std::nullopt;
    return insets.top + *inner;
}

Size ExpandLayout::measure(LayoutHost& host, const std::vector<NodeId>& children, SizeProposal proposal) {
    if (children.empty()) return {};
    Size size = host.measure_child(children.front(), proposal);
    if (fill_width && proposal.width) size.width = std::fmax(size.width, *proposal.width);
    if (fill_height && proposal.height) size.height = std::fmax(size.height, *proposal.height);
    return size;
}

void ExpandLayout::place(LayoutHost& host, const std::vector<NodeId>& children, Rect bounds) {
    std::optional<NodeId> child = first_child(children);
    if (!child) return;
    Size size = host.measure_child(*child, {bounds.width, bounds.height});
    host.place_child(*child, {0, 0, fill_width ? bounds.width : size.width, fill_height ? bounds.height : size.height});
}

std::optional<double> ExpandLayout::baseline(LayoutHost& host, const std::vector<NodeId>& children, Size size) {
    std::optional<NodeId> child = first_child(children);
    if (!child) return std::nullopt;
    Size measured = host.measure_child(*child, {size.width, size.height});
    return host.child_baseline(*child,
                               {fill_width ? size.width : measured.width, fill_height ? size.height : measured.height});
}

// --- width and height limits ---------------------------------------------------------------------
// fmin and fmax keep the other operand when one is NaN: a NaN limit imposes no limit.

namespace {

// The extent a maximum offers: the smaller of the proposal and the limit; the limit alone without a
// proposal (none when the limit is NaN as well).
std::optional<double> capped(std::optional<double> extent, double max) {
    if (extent) return std::fmin(*extent, max);
    if (std::isnan(max)) return std::nullopt;
    return max;
}

}  // namespace

Size MaxWidthLayout::measure(LayoutHost& host, const std::vector<NodeId>& children, SizeProposal proposal) {
    if (children.empty()) return {};
    Size size = host.measure_child(children.front(), {capped(proposal.width, max), proposal.height});
    return {std::fmin(size.width, max), size.height};
}

void MaxWidthLayout::place(LayoutHost& host, const std::vector<NodeId>& children, Rect bounds) {
    std::optional<NodeId> child = first_child(children);
    if (!child) return;
    const double width = std::fmin(bounds.width, max);
    Size size = host.measure_child(*child, {width, bounds.height});
    host.place_child(*child, {0, 0, std::fmin(size.width, width), size.height});
}

std::optional<double> MaxWidthLayout::baseline(LayoutHost& host, const std::vector<NodeId>& children, Size size) {
    return passthrough_baseline(host, children, size);
}

Size MaxHeightLayout::measure(LayoutHost& host, const std::vector<NodeId>& children, SizeProposal proposal) {
    if (children.empty()) return {};
    Size size = host.measure_child(children.front(), {proposal.width, capped(proposal.height, max)});
    return {size.width, std::fmin(size.height, max)};
}

void MaxHeightLayout::place(LayoutHost& host, const std::vector<NodeId>& children, Rect bounds) {
    std::optional<NodeId> child = first_child(children);
    if (!child) return;
    const double height = std::fmin(bounds.height, max);
    Size size = host.measure_child(*child, {bounds.width, height});
    host.place_child(*child, {0, 0, size.width, std::fmin(size.height, height)});
}

std::optional<double> MaxHeightLayout::baseline(LayoutHost& host, const std::vector<NodeId>& children, Size size) {
    return passthrough_baseline(host, children, size);
}

Size MinWidthLayout::measure(LayoutHost& host, const std::vector<NodeId>& children, SizeProposal proposal) {
    if (children.empty()) return {std::isnan(min) ? 0.0 : min, 0};
    std::optional<double> width;
    if (proposal.width) width = std::fmax(*proposal.width, min);
    Size size = host.measure_child(children.front(), {width, proposal.height});
    return {std::fmax(size.width, min), size.height};
}

void MinWidthLayout::place(LayoutHost& host, const std::vector<NodeId>& children, Rect bounds) {
    std::optional<NodeId> child = first_child(children);
    if (!child) return;
    const double width = std::fmax(bounds.width, min);
    Size size = host.measure_child(*child, {width, bounds.height});
    host.place_child(*child, {0, 0, width, size.height});
}

std::optional<double> MinWidthLayout::baseline(LayoutHost& host, const std::vector<NodeId>& children, Size size) {
    return passthrough_baseline(host, children, size);
}

Size MinHeightLayout::measure(LayoutHost& host, const std::vector<NodeId>& children, SizeProposal proposal) {
    if (children.empty()) return {0, std::isnan(min) ? 0.0 : min};
    std::optional<double> height;
    if (proposal.height) height = std::fmax(*proposal.height, min);
    Size size = host.measure_child(children.front(), {proposal.width, height});
    return {size.width, std::fmax(size.height, min)};
}

void MinHeightLayout::place(LayoutHost& host, const std::vector<NodeId>& children, Rect bounds) {
    std::optional<NodeId> child = first_child(children);
    if (!child) return;
    const double height = std::fmax(bounds.height, min);
    Size size = host.measure_child(*child, {bounds.width, height});
    host.place_child(*child, {0, 0, size.width, height});
}

std::optional<double> MinHeightLayout::baseline(LayoutHost& host, const std::vector<NodeId>& children, Size size) {
    std::optional<NodeId> child = first_child(children);
    if (!child) return std::nullopt;
    const double height = std::fmax(size.height, min);
    Size measured = host.measure_child(*child, {size.width, height});
    return host.child_baseline(*child, {measured.width, height});
}

// --- frame ---------------------------------------------------------------------------------------

Size FrameLayout::measure(LayoutHost& host, const std::vector<NodeId>& children, SizeProposal proposal) {
    // A frame fixed in both axes is its own size whatever the child would answer, and the child is
    // placed in its bounds: measuring it (a label's font looked up, say) would change nothing.
    if (children.empty() || (width && height)) return {width.value_or(0), height.value_or(0)};
    SizeProposal offered{width ? width : proposal.width, height ? height : proposal.height};
    Size size = host.measure_child(children.front(), offered);
    return {width.value_or(size.width), height.value_or(size.height)};
}

void FrameLayout::place(LayoutHost& host, const std::vector<NodeId>& children, Rect bounds) {
    if (std::optional<NodeId> child = first_child(children)) host.place_child(*child, bounds);
}

std::optional<double> FrameLayout::baseline(LayoutHost& host, const std::vector<NodeId>& children, Size size) {
    return baseline_of_first(host, children, size);
}

}  // namespace qel_core::layout
