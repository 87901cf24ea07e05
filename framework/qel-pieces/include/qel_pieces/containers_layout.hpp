#pragma once
// The pieces' own layout objects, and the entry points through which pieces reach the core's frame
// layout.

#include "qel_core/layout/decorators.hpp"
#include "qel_core/layout/layout.hpp"

#include <optional>
#include <vector>

namespace qel_pieces {

using qel_core::layout::LayoutHost;
using qel_core::layout::Rect;
using qel_core::layout::Size;
using qel_core::layout::SizeProposal;

// Stretches its first child to the full proposed width (or the child's own width when wider).
class FullWidthLayout final : public qel_core::layout::Layout {
public:
    Size measure(LayoutHost& host, const std::vector<qel_core::NodeId>& children, SizeProposal proposal) override;
    void place(LayoutHost& host, const std::vector<qel_core::NodeId>& children, Rect bounds) override;
};

// Shows only its first child, over the whole bounds; the others get empty frames.
class FirstChildLayout final : public qel_core::layout::Layout {
public:
    Size measure(LayoutHost& host, const std::vector<qel_core::NodeId>& children, SizeProposal proposal) override;
    void place(LayoutHost& host, const std::vector<qel_core::NodeId>& children, Rect bounds) override;
    std::optional<double> baseline(LayoutHost& host, const std::vector<qel_core::NodeId>& children, Size size) override;
};

// A fixed width, height or both, as the core lays it out.
struct FrameLayout {
    static Size measure(qel_core::layout::FrameLayout& frame, LayoutHost& host,
                        const std::vector<qel_core::NodeId>& children, SizeProposal proposal) {
        return frame.measure(host, children, proposal);
    }
    static void place(qel_core::layout::FrameLayout& frame, LayoutHost& host,
                      const std::vector<qel_core::NodeId>& children, Rect bounds) {
        frame.place(host, children, bounds);
    }
    static std::optional<double> baseline(qel_core::layout::FrameLayout& frame, LayoutHost& host,
                                          const std::vector<qel_core::NodeId>& children, Size size) {
        return frame.baseline(host, children, size);
    }
};

}  // namespace qel_pieces
