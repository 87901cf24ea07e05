#pragma once
// A layout host for driving one layout object directly: it answers child sizes from a function or
// a table and records every proposal and placement, so a test can check a layout's arithmetic
// without a tree.

#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "qel_core/layout.hpp"

namespace qel_test {

struct RecordingLayoutHost final : qel_core::layout::LayoutHost {
    using NodeId = qel_core::NodeId;
    using Size = qel_core::layout::Size;
    using SizeProposal = qel_core::layout::SizeProposal;
    using Rect = qel_core::layout::Rect;

    // A child's size: `size_of` when set, else its entry in `sizes` (zero when it has none).
    std::function<Size(NodeId, SizeProposal)> size_of;
    std::map<NodeId, Size> sizes;
    // The baseline every child reports.
    std::optional<double> baseline;

    std::vector<SizeProposal> proposals;            // in the order they were made
    std::map<NodeId, SizeProposal> last_proposal;   // per child, the latest
    std::vector<Rect> placements;                   // in the order they were made
    std::map<NodeId, Rect> placed;                  // per child, the latest

    Size measure_child(NodeId child, SizeProposal proposal) override {
        proposals.push_back(proposal);
        last_proposal[child] = proposal;
        if (size_of) return size_of(child, proposal);
        auto found = sizes.find(child);
        return found == sizes.end() ? Size{} : found->second;
    }
    void place_child(NodeId child, Rect rect) override {
        placements.push_back(rect);
        placed[child] = rect;
    }
    void place_child_unmirrored(NodeId child, Rect rect) override { place_child(child, rect); }
    qel_core::layout::LayoutHints hints(NodeId) override { return {}; }
    std::vector<NodeId> children(NodeId) override { return {}; }
    Size measure_self(SizeProposal) override { return {}; }
    std::optional<double> child_baseline(NodeId, Size) override { return baseline; }
    void set_content_size(double, double) override {}
    double scrollbar_reserve(bool) override { return 0; }
    void report_overflow(double) override {}
};

}  // namespace qel_test
