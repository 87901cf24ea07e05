#pragma once
// Layouts that wrap one child (the first of the raw child list) and change the proposal on its way
// down and the size on its way up: insets, frames, width and height limits, expansion, aspect fit.
// Without a child they measure (0, 0) unless said otherwise, place nothing and have no baseline.

#include "qel_core/layout/layout.hpp"

namespace qel_core::layout {

// The child measured with (w, h) and its baseline at the measured size.
std::optional<double> passthrough_baseline(LayoutHost& host, const std::vector<NodeId>& children, Size size);

// Takes the child's size and hands it all of the bounds (surfaces and event decorators).
class FillLayout final : public Layout {
public:
    Size measure(LayoutHost& host, const std::vector<NodeId>& children, SizeProposal proposal) override;
    void place(LayoutHost& host, const std::vector<NodeId>& children, Rect bounds) override;
    std::optional<double> baseline(LayoutHost& host, const std::vector<NodeId>& children, Size size) override;
};

// The child at its own size (navigation pages, dynamic-region anchors, spacers).
class NaturalLayout final : public Layout {
public:
    Size measure(LayoutHost& host, const std::vector<NodeId>& children, SizeProposal proposal) override;
    void place(LayoutHost& host, const std::vector<NodeId>& children, Rect bounds) override;
};

// Fits the ratio (width divided by height) into the proposal; without one, the node's own natural
// size (an image's).
class AspectLayout final : public Layout {
public:
    explicit AspectLayout(double ratio = 1) : ratio(ratio) {}
    Size measure(LayoutHost& host, const std::vector<NodeId>& children, SizeProposal proposal) override;
    void place(LayoutHost& host, const std::vector<NodeId>& children, Rect bounds) override;
    std::optional<double> baseline(LayoutHost& host, const std::vector<NodeId>& children, Size size) override;
    double ratio;
};

class PaddingLayout final : public Layout {
public:
    explicit PaddingLayout(EdgeInsets insets = {}) : insets(insets) {}
    Size measure(LayoutHost& host, const std::vector<NodeId>& children, SizeProposal proposal) override;
    void place(LayoutHost& host, const std::vector<NodeId>& children, Rect bounds) override;
    std::optional<double> baseline(LayoutHost& host, const std::vector<NodeId>& children, Size size) override;
    EdgeInsets insets;
};

class ExpandLayout final : public Layout {
public:
    ExpandLayout(bool fill_width = false, bool fill_height = false)
        : fill_width(fill_width), fill_height(fill_height) {}
    Size measure(LayoutHost& host, const std::vector<NodeId>& children, SizeProposal proposal) override;
    void place(LayoutHost& host, const std::vector<NodeId>& children, Rect bounds) override;
    std::optional<double> baseline(LayoutHost& host, const std::vector<NodeId>& children, Size size) override;
    bool fill_width;
    bool fill_height;
};

class MaxWidthLayout final : public Layout {
public:
    explicit MaxWidthLayout(double max) : max(max) {}
    Size measure(LayoutHost& host, const std::vector<NodeId>& children, SizeProposal proposal) override;
    void place(LayoutHost& host, const std::vector<NodeId>& children, Rect bounds) override;
    std::optional<double> baseline(LayoutHost& host, const std::vector<NodeId>& children, Size size) override;
    double max;
};

class MaxHeightLayout final : public Layout {
public:
    explicit MaxHeightLayout(double max) : max(max) {}
    Size measure(LayoutHost& host, const std::vector<NodeId>& children, SizeProposal proposal) override;
    void place(LayoutHost& host, const std::vector<NodeId>& children, Rect bounds) override;
    std::optional<double> baseline(LayoutHost& host, const std::vector<NodeId>& children, Size size) override;
    double max;
};

class MinWidthLayout final : public Layout {
public:
    explicit MinWidthLayout(double min) : min(min) {}
    Size measure(LayoutHost& host, const std::vector<NodeId>& children, SizeProposal proposal) override;
    void place(LayoutHost& host, const std::vector<NodeId>& children, Rect bounds) override;
    std::optional<double> baseline(LayoutHost& host, const std::vector<NodeId>& children, Size size) override;
    double min;
};

class MinHeightLayout final : public Layout {
public:
    explicit MinHeightLayout(double min) : min(min) {}
    Size measure(LayoutHost& host, const std::vector<NodeId>& children, SizeProposal proposal) override;
    void place(LayoutHost& host, const std::vector<NodeId>& children, Rect bounds) override;
    std::optional<double> baseline(LayoutHost& host, const std::vector<NodeId>& children, Size size) override;
    double min;
};

// A fixed width, height or both; the other extents come from the proposal and the child.
class FrameLayout final : public Layout {
public:
    FrameLayout(std::optional<double> width = std::nullopt, std::optional<double> height = std::nullopt)
        : width(width), height(height) {}
    Size measure(LayoutHost& host, const std::vector<NodeId>& children, SizeProposal proposal) override;
    void place(LayoutHost& host, const std::vector<NodeId>& children, Rect bounds) override;
    std::optional<double> baseline(LayoutHost& host, const std::vector<NodeId>& children, Size size) override;
    std::optional<double> width;
    std::optional<double> height;
};

}  // namespace qel_core::layout
