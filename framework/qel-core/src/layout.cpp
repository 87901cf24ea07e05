#include "qel_core/layout/layout.hpp"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "qel/borrow_cell.hpp"
#include "layout_axes.hpp"
#include "qel_core/tree/tree.hpp"

namespace qel_core::layout {

namespace {

void flatten_into(LayoutHost& host, const std::vector<NodeId>& children, std::vector<NodeId>& out) {
    for (NodeId child : children) {
        if (host.hints(child).transparent) {
            flatten_into(host, host.children(child), out);
        } else {
            out.push_back(child);
        }
    }
}

SizeProposal proposal_of(bool horizontal, std::optional<double> main, std::optional<double> cross) {
    return horizontal ? SizeProposal{main, cross} : SizeProposal{cross, main};
}

using detail::main_of;

}  // namespace

std::vector<NodeId> flatten_children(LayoutHost& host, const std::vector<NodeId>& children) {
    std::vector<NodeId> flat;
    flat.reserve(children.size());
    flatten_into(host, children, flat);
    return flat;
}

std::vector<std::optional<double>> child_baselines(LayoutHost& host, const std::vector<NodeId>& children,
                                                   const std::vector<Size>& sizes) {
    std::size_t count = std::min(children.size(), sizes.size());
    std::vector<std::optional<double>> baselines;
    baselines.reserve(count);
    for (std::size_t i = 0; i < count; ++i) baselines.push_back(host.child_baseline(children[i], sizes[i]));
    return baselines;
}

std::vector<Size> distribute_main_axis(bool horizontal, LayoutHost& host, const std::vector<NodeId>& children,
                                       double spacing, SizeProposal proposal) {
    const std::size_t n = children.size();
    std::vector<Size> sizes(n);
    if (n == 0) return sizes;
    const std::optional<double> main = horizontal ? proposal.width : proposal.height;
    const std::optional<double> cross = horizontal ? proposal.height : proposal.width;
    const double gaps = static_cast<double>(n - 1) * spacing;

    std::vector<std::size_t> fixed;
    std::vector<std::size_t> rest;
    std::vector<std::size_t> flexible;
    std::vector<double> weights(n, 0.0);
    std::vector<bool> spacer(n, false);
    double total = 0;
    for (std::size_t i = 0; i < n; ++i) {
        LayoutHints hints = host.hints(children[i]);
        weights[i] = effective_weight(hints.weight);
        spacer[i] = hints.spacer;
        if (hints.spacer || (horizontal ? hints.fill_width : hints.fill_height)) {
            flexible.push_back(i);
        } else if (!horizontal && hints.takes_rest) {
            rest.push_back(i);
        } else {
            sizes[i] = host.measure_child(children[i], proposal_of(horizontal, std::nullopt, cross));
            total += main_of(horizontal, sizes[i]);
            fixed.push_back(i);
        }
    }

    // Earlier children keep their natural size; later ones absorb the shortage, down to 0.
    if (main) {
        const double available = clamp_zero(*main - gaps);
        if (total > available) {
            double remaining = available;
            total = 0;
            for (std::size_t i : fixed) {
                if (main_of(horizontal, sizes[i]) > remaining) {
                    sizes[i] = host.measure_child(children[i], proposal_of(horizontal, remaining, cross));
                }
                double taken = main_of(horizontal, sizes[i]);
                total += taken;
                remaining = clamp_zero(remaining - taken);
            }
        }
    }

    for (std::size_t i : rest) {
        std::optional<double> left;
        if (main) left = clamp_zero(*main - total - gaps);
        sizes[i] = host.measure_child(children[i], SizeProposal{cross, left});
        total += sizes[i].height;
    }

    if (main) {
        const double free = clamp_zero(*main - total - gaps);
        double weight_sum = 0;
        for (std::size_t i : flexible) weight_sum += weights[i];
        for (std::size_t i : flexible) {
            double share = weights[i] * free / weight_sum;
            if (spacer[i]) {
                sizes[i] = horizontal ? Size{share, 0} : Size{0, share};
            } else {
                sizes[i] = host.measure_child(children[i], proposal_of(horizontal, share, cross));
            }
        }
    } else {
        for (std::size_t i : flexible) {
            sizes[i] =
                spacer[i] ? Size{} : host.measure_child(children[i], proposal_of(horizontal, std::nullopt, cross));
        }
    }
    return sizes;
}

// --- size-dependent props ------------------------------------------------------------------------

namespace {

using SizedPropsMap = std::unordered_map<NodeId, std::shared_ptr<SizedPropsBuilder>>;

struct LayoutPart {
    qel::BorrowCell<SizedPropsMap> sized_props{"qel: size-dependent props registry already borrowed"};
};

LayoutPart& layout_part() { return tree::TreeState::get().part<LayoutPart>(); }

}  // namespace

void set_sized_props(NodeId node, std::shared_ptr<SizedPropsBuilder> builder) {
    // The replaced builder is released after the borrow ends: its destructor may run app code.
    std::shared_ptr<SizedPropsBuilder> replaced;
    {
        auto map = layout_part().sized_props.borrow_mut();
        std::shared_ptr<SizedPropsBuilder>& slot = (*map)[node];
        replaced = std::exchange(slot, std::move(builder));
    }
}

void remove_sized_props(NodeId node) {
    std::shared_ptr<SizedPropsBuilder> removed;
    {
        auto map = layout_part().sized_props.borrow_mut();
        auto found = map->find(node);
        if (found == map->end()) return;
        removed = std::move(found->second);
        map->erase(found);
    }
}

std::shared_ptr<SizedPropsBuilder> sized_props(NodeId node) {
    auto map = layout_part().sized_props.borrow_mut();
    auto found = map->find(node);
    return found == map->end() ? nullptr : found->second;
}

}  // namespace qel_core::layout
