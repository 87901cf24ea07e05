#pragma once
// A layout host without a tree, for driving layout objects directly: children are small records of
// hints, children and measure rules (or just sizes), and the host records every proposal and
// placement, so a test can check a layout's arithmetic.

#include "qel_core/layout/layout.hpp"

#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <vector>

namespace qel_core::layout {
inline void PrintTo(const Rect& r, std::ostream* os) {
    *os << "(" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << ")";
}
inline void PrintTo(const Size& s, std::ostream* os) { *os << "(" << s.width << ", " << s.height << ")"; }
}  // namespace qel_core::layout

namespace qel_test {

namespace fake_layout {

using qel_core::NodeId;
using qel_core::layout::LayoutHints;
using qel_core::layout::Rect;
using qel_core::layout::Size;
using qel_core::layout::SizeProposal;

using MeasureRule = std::function<Size(SizeProposal)>;
using BaselineRule = std::function<std::optional<double>(Size)>;

// Always the same size, whatever it is offered.
inline MeasureRule fixed(double width, double height) {
    return [=](SizeProposal) { return Size{width, height}; };
}
// Takes the offered width when there is one (wrapping text, say), else its natural width; the
// height is its own.
inline MeasureRule takes_width(double natural_width, double height) {
    return [=](SizeProposal p) { return Size{p.width.value_or(natural_width), height}; };
}
// Takes whatever extent it is offered, else its natural one.
inline MeasureRule takes_offer(double natural_width, double natural_height) {
    return [=](SizeProposal p) { return Size{p.width.value_or(natural_width), p.height.value_or(natural_height)}; };
}

struct FakeNode {
    LayoutHints hints;
    std::vector<NodeId> children;
    MeasureRule measure = fixed(0, 0);
    BaselineRule baseline = [](Size) { return std::nullopt; };
};

class FakeLayoutHost final : public qel_core::layout::LayoutHost {
public:
    NodeId add(FakeNode node) {
        NodeId id{1, next_index_++};
        nodes_[id] = std::move(node);
        return id;
    }
    NodeId add(MeasureRule measure, LayoutHints hints = {}) { return add(FakeNode{hints, {}, std::move(measure)}); }
    // A transparent node (a dynamic region's anchor) around these children.
    NodeId transparent(std::vector<NodeId> children) {
        LayoutHints hints;
        hints.transparent = true;
        return add(FakeNode{hints, std::move(children)});
    }
    FakeNode& node(NodeId id) { return nodes_.at(id); }

    Size measure_child(NodeId child, SizeProposal proposal) override {
        proposals[child].push_back(proposal);
        proposal_log.push_back(proposal);
        last_proposal[child] = proposal;
        if (auto found = nodes_.find(child); found != nodes_.end()) return found->second.measure(proposal);
        if (size_of) return size_of(child, proposal);
        auto sized = sizes.find(child);
        return sized == sizes.end() ? Size{} : sized->second;
    }
    void place_child(NodeId child, Rect rect) override {
        if (rtl) rect.x = node_width - rect.x - rect.width;
        place_child_unmirrored(child, rect);
    }
    void place_child_unmirrored(NodeId child, Rect rect) override {
        placed[child] = rect;
        placements.push_back(rect);
        order.push_back(child);
    }
    LayoutHints hints(NodeId child) override {
        auto found = nodes_.find(child);
        return found == nodes_.end() ? LayoutHints{} : found->second.hints;
    }
    std::vector<NodeId> children(NodeId node) override {
        auto found = nodes_.find(node);
        return found == nodes_.end() ? std::vector<NodeId>{} : found->second.children;
    }
    Size measure_self(SizeProposal proposal) override {
        self_proposals.push_back(proposal);
        return self_measure(proposal);
    }
    std::optional<double> child_baseline(NodeId child, Size size) override {
        if (auto found = nodes_.find(child); found != nodes_.end()) return found->second.baseline(size);
        return baseline;
    }
    void set_content_size(double width, double height) override { content_size = Size{width, height}; }
    double scrollbar_reserve(bool vertical) override {
        reserve_asked.push_back(vertical);
        return reserve;
    }
    void report_overflow(double needed) override { overflows.push_back(needed); }

    // Answers and settings the tests choose. A child added with `add` answers by its own rules;
    // any other child by `size_of` when set, else by its entry in `sizes` (zero without one), and
    // with `baseline` as its baseline.
    std::function<Size(NodeId, SizeProposal)> size_of;
    std::map<NodeId, Size> sizes;
    std::optional<double> baseline;
    MeasureRule self_measure = fixed(0, 0);
    double reserve = 0;
    bool rtl = false;
    double node_width = 0;

    // What the layout did: per child and in the order it happened.
    std::map<NodeId, std::vector<SizeProposal>> proposals;
    std::vector<SizeProposal> proposal_log;
    std::map<NodeId, SizeProposal> last_proposal;
    std::map<NodeId, Rect> placed;
    std::vector<Rect> placements;
    std::vector<NodeId> order;
    std::vector<SizeProposal> self_proposals;
    std::optional<Size> content_size;
    std::vector<bool> reserve_asked;
    std::vector<double> overflows;

private:
    std::map<NodeId, FakeNode> nodes_;
    std::uint32_t next_index_ = 1;
};

// A child described by value, so a table row can hold a whole subtree.
struct Child {
    MeasureRule measure = fixed(0, 0);
    LayoutHints hints = {};
    BaselineRule baseline = [](Size) { return std::nullopt; };
    std::vector<Child> inner = {};
};

inline NodeId build(FakeLayoutHost& host, const Child& child) {
    std::vector<NodeId> inner;
    for (const Child& each : child.inner) inner.push_back(build(host, each));
    return host.add(FakeNode{child.hints, std::move(inner), child.measure, child.baseline});
}

inline std::vector<NodeId> build_all(FakeLayoutHost& host, const std::vector<Child>& children) {
    std::vector<NodeId> ids;
    for (const Child& child : children) ids.push_back(build(host, child));
    return ids;
}

// The frames of these nodes in order; a node never placed shows as NaN everywhere.
inline std::vector<Rect> frames_of(const FakeLayoutHost& host, const std::vector<NodeId>& nodes) {
    std::vector<Rect> frames;
    for (NodeId node : nodes) {
        auto found = host.placed.find(node);
        frames.push_back(found == host.placed.end() ? Rect{NAN, NAN, NAN, NAN} : found->second);
    }
    return frames;
}

inline BaselineRule baseline_at(double value) {
    return [=](Size) { return std::optional<double>(value); };
}

inline LayoutHints hints_with(std::function<void(LayoutHints&)> set) {
    LayoutHints hints;
    set(hints);
    return hints;
}

}  // namespace fake_layout

using fake_layout::FakeLayoutHost;

}  // namespace qel_test
