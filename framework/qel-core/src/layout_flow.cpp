#include "qel_core/layout/flow.hpp"

#include "qel/saturating.hpp"

namespace qel_core::layout {

namespace {

double line_factor(CrossAlignment alignment) {
    constexpr double kFactor[] = {0.0, 0.5, 1.0, 0.5};
    auto index = static_cast<std::size_t>(alignment);
    return index < 4 ? kFactor[index] : 0.0;
}

double tallest(const std::vector<Size>& sizes, std::size_t first, std::size_t end) {
    double height = 0;
    for (std::size_t i = first; i < end; ++i) height = std::fmax(height, sizes[i].height);
    return height;
}

FlowBreak break_uniform(LayoutHost& host, const std::vector<NodeId>& items, double spacing,
                        std::optional<double> width) {
    const std::size_t n = items.size();
    std::vector<Size> natural = natural_sizes(host, items);
    double widest = 0;
    for (Size size : natural) widest = std::fmax(widest, size.width);

    double item_width = widest;
    std::size_t per_line = n;
    if (width) {
        double fitting = static_cast<double>(n);
        if (widest > 0) fitting = std::floor((*width + spacing) / (widest + spacing));
        // Zero, negative or NaN: one item per line.
        if (!(fitting >= 1)) fitting = 1;
        per_line = qel::saturating_cast<std::size_t>(fitting);
        bool any_fill = false;
        for (NodeId item : items) any_fill = any_fill || host.hints(item).fill_width;
        if (any_fill) item_width = std::fmax((*width - spacing * (fitting - 1)) / fitting, widest);
        item_width = std::fmin(item_width, *width);
    }

    FlowBreak result{measure_at_width(host, items, item_width), {}};
    if (per_line == 0) per_line = 1;
    for (std::size_t first = 0; first < n; first += per_line) {
        std::size_t end = first + std::min(per_line, n - first);
        result.lines.push_back({first, end, tallest(result.sizes, first, end)});
    }
    return result;
}

FlowBreak break_wrapping(LayoutHost& host, const std::vector<NodeId>& items, double spacing,
                         std::optional<double> width) {
    const std::size_t n = items.size();
    FlowBreak result{natural_sizes(host, items), {}};
    if (n == 0) return result;
    if (!width) {
        result.lines.push_back({0, n, tallest(result.sizes, 0, n)});
        return result;
    }

    // Greedy: an item that would end past the width starts a new line; an item wider than the
    // width stays alone on its line, unshrunk.
    FlowLine line{0, 0, result.sizes[0].height};
    double x = result.sizes[0].width;
    for (std::size_t i = 1; i < n; ++i) {
        const Size size = result.sizes[i];
        x = x + spacing + size.width;
        if (x > *width + 0.5) {
            line.end = i;
            result.lines.push_back(line);
            line = {i, i, size.height};
            x = size.width;
        } else {
            line.height = std::fmax(line.height, size.height);
        }
    }
    line.end = n;
    result.lines.push_back(line);

    std::vector<double> weights = flow_fill_weights(host, items);
    for (FlowLine& each : result.lines) {
        double weight_sum = 0;
        double natural_sum = 0;
        for (std::size_t i = each.first; i < each.end; ++i) {
            weight_sum += weights[i];
            natural_sum += result.sizes[i].width;
        }
        if (!(weight_sum > 0)) continue;
        const double count = static_cast<double>(each.end - each.first);
        const double free = clamp_zero(*width - ((count - 1) * spacing + natural_sum));
        if (!(free > 0)) continue;
        for (std::size_t i = each.first; i < each.end; ++i) {
            if (!(weights[i] > 0)) continue;
            const double grown = result.sizes[i].width + weights[i] * free / weight_sum;
            result.sizes[i] = Size{grown, host.measure_child(items[i], {grown, std::nullopt}).height};
        }
        each.height = tallest(result.sizes, each.first, each.end);
    }
    return result;
}

}  // namespace

std::vector<Size> natural_sizes(LayoutHost& host, const std::vector<NodeId>& items) {
    std::vector<Size> sizes;
    sizes.reserve(items.size());
    for (NodeId item : items) sizes.push_back(host.measure_child(item, {}));
    return sizes;
}

std::vector<Size> measure_at_width(LayoutHost& host, const std::vector<NodeId>& items, double width) {
    std::vector<Size> sizes;
    sizes.reserve(items.size());
    for (NodeId item : items) sizes.push_back({width, host.measure_child(item, {width, std::nullopt}).height});
    return sizes;
}

std::vector<double> flow_fill_weights(LayoutHost& host, const std::vector<NodeId>& items) {
    std::vector<double> weights;
    weights.reserve(items.size());
    for (NodeId item : items) {
        LayoutHints hints = host.hints(item);
        weights.push_back(hints.fill_width && !hints.spacer ? effective_weight(hints.weight) : 0.0);
    }
    return weights;
}

FlowBreak FlowLayout::break_lines(bool uniform, LayoutHost& host, const std::vector<NodeId>& items, double spacing,
                                  std::optional<double> width) {
    return uniform ? break_uniform(host, items, spacing, width) : break_wrapping(host, items, spacing, width);
}

Size FlowLayout::measure(LayoutHost& host, const std::vector<NodeId>& children, SizeProposal proposal) {
    std::vector<NodeId> items = flatten_children(host, children);
    if (items.empty()) return {};
    FlowBreak broken = break_lines(uniform, host, items, spacing, proposal.width);
    double height = static_cast<double>(broken.lines.size() - 1) * line_spacing;
    for (const FlowLine& line : broken.lines) height += line.height;
    if (proposal.width) return {*proposal.width, height};
    double width = static_cast<double>(items.size() - 1) * spacing;
    for (Size size : broken.sizes) width += size.width;
    return {width, height};
}

void FlowLayout::place(LayoutHost& host, const std::vector<NodeId>& children, Rect bounds) {
    std::vector<NodeId> items = flatten_children(host, children);
    if (items.empty()) return;
    FlowBreak broken = break_lines(uniform, host, items, spacing, bounds.width);
    const double factor = line_factor(line_alignment);
    double line_y = 0;
    for (const FlowLine& line : broken.lines) {
        double x = 0;
        for (std::size_t i = line.first; i < line.end; ++i) {
            const Size size = broken.sizes[i];
            host.place_child(items[i],
                             {x, line_y + clamp_zero((line.height - size.height) * factor), size.width, size.height});
            x += size.width + spacing;
        }
        line_y += line.height + line_spacing;
    }
}

}  // namespace qel_core::layout
