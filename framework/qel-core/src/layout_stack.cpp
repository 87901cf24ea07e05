#include "qel_core/layout/stack.hpp"

#include "layout_axes.hpp"

namespace qel_core::layout {

namespace {

using detail::cross_of;
using detail::main_of;

// The largest of the present baselines; NaN never replaces a number already taken.
std::optional<double> largest(const std::vector<std::optional<double>>& baselines) {
    std::optional<double> best;
    for (const std::optional<double>& baseline : baselines) {
        if (baseline) best = best ? std::fmax(*best, *baseline) : *baseline;
    }
    return best;
}

double content_main(bool horizontal, const std::vector<Size>& sizes, double spacing) {
    double sum = 0;
    for (Size size : sizes) sum += main_of(horizontal, size);
    return sum + static_cast<double>(sizes.size() - 1) * spacing;
}

}  // namespace

Size StackLayout::measure(LayoutHost& host, const std::vector<NodeId>& children, SizeProposal proposal) {
    std::vector<NodeId> flat = flatten_children(host, children);
    if (flat.empty()) return {};
    std::vector<Size> sizes = distribute_main_axis(horizontal, host, flat, spacing, proposal);

    bool fills_main = false;
    bool fills_cross = false;
    for (NodeId child : flat) {
        LayoutHints hints = host.hints(child);
        fills_main = fills_main || hints.spacer || (horizontal ? hints.fill_width : hints.fill_height);
        fills_cross = fills_cross || (horizontal ? hints.fill_height : hints.fill_width);
    }
    const std::optional<double> proposed_main = horizontal ? proposal.width : proposal.height;
    const std::optional<double> proposed_cross = horizontal ? proposal.height : proposal.width;

    double main = content_main(horizontal, sizes, spacing);
    if (fills_main && proposed_main) main = std::fmax(main, *proposed_main);

    double cross = 0;
    for (Size size : sizes) cross = std::fmax(cross, cross_of(horizontal, size));
    if (horizontal && cross_alignment == CrossAlignment::Baseline) {
        std::vector<std::optional<double>> baselines = child_baselines(host, flat, sizes);
        if (std::optional<double> ascent = largest(baselines)) {
            double descent = 0;
            for (std::size_t i = 0; i < baselines.size(); ++i) {
                if (baselines[i]) descent = std::fmax(descent, sizes[i].height - *baselines[i]);
            }
            cross = std::fmax(cross, *ascent + descent);
        }
    }
    if (fills_cross && proposed_cross) cross = *proposed_cross;

    return horizontal ? Size{main, cross} : Size{cross, main};
}

void StackLayout::place(LayoutHost& host, const std::vector<NodeId>& children, Rect bounds) {
    std::vector<NodeId> flat = flatten_children(host, children);
    if (flat.empty()) return;
    std::vector<Size> sizes = distribute_main_axis(horizontal, host, flat, spacing, {bounds.width, bounds.height});

    const double room = horizontal ? bounds.width : bounds.height;
    const double needed = content_main(horizontal, sizes, spacing);
    if (room > 0.5 && needed > room + 0.5) host.report_overflow(needed);

    const double cross_room = horizontal ? bounds.height : bounds.width;
    std::vector<std::optional<double>> baselines(flat.size());
    std::optional<double> line;
    if (horizontal && cross_alignment == CrossAlignment::Baseline) {
        baselines = child_baselines(host, flat, sizes);
        line = largest(baselines);
    }

    double cursor = 0;
    for (std::size_t i = 0; i < flat.size(); ++i) {
        const Size size = sizes[i];
        const double cross = cross_of(horizontal, size);
        const double centered = clamp_zero((cross_room - cross) * 0.5);
        double position = 0;
        switch (cross_alignment) {
            case CrossAlignment::Start:
                position = 0;
                break;
            case CrossAlignment::Center:
                position = centered;
                break;
            case CrossAlignment::End:
                position = clamp_zero(cross_room - cross);
                break;
            // Not clamped: aligning baselines may lift a child above the top edge.
            case CrossAlignment::Baseline:
                position = (line && baselines[i]) ? *line - *baselines[i] : centered;
                break;
            default:
                position = 0;
                break;
        }
        Rect rect = horizontal ? Rect{cursor, position, size.width, size.height}
                               : Rect{position, cursor, size.width, size.height};
        host.place_child(flat[i], rect);
        cursor += main_of(horizontal, size) + spacing;
    }
}

std::optional<double> StackLayout::baseline(LayoutHost& host, const std::vector<NodeId>& children, Size size) {
    std::vector<NodeId> flat = flatten_children(host, children);
    if (flat.empty()) return std::nullopt;
    std::vector<Size> sizes = distribute_main_axis(horizontal, host, flat, spacing, {size.width, size.height});
    if (horizontal) {
        std::vector<std::optional<double>> baselines = child_baselines(host, flat, sizes);
        if (cross_alignment == CrossAlignment::Baseline) return largest(baselines);
        for (std::size_t i = 0; i < baselines.size(); ++i) {
            if (!baselines[i]) continue;
            const double free = size.height - sizes[i].height;
            switch (cross_alignment) {
                case CrossAlignment::Center:
                    return *baselines[i] + clamp_zero(free * 0.5);
                case CrossAlignment::End:
                    return *baselines[i] + clamp_zero(free);
                default:
                    return *baselines[i];
            }
        }
        return std::nullopt;
    }
    double y = 0;
    for (std::size_t i = 0; i < flat.size(); ++i) {
        if (std::optional<double> child = host.child_baseline(flat[i], sizes[i])) return y + *child;
        y += sizes[i].height + spacing;
    }
    return std::nullopt;
}

}  // namespace qel_core::layout
