#pragma once
// The layout object interface that every element carries, with the geometry it speaks and the
// per-node layout hints stored at mount. A layout object only holds its parameters; it reaches the
// node's children through the host the tree driver hands it.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "qel_core/node_id.hpp"

namespace qel_core::layout {

struct SizeProposal {
    std::optional<double> width;
    std::optional<double> height;
    friend bool operator==(const SizeProposal&, const SizeProposal&) = default;
};

struct Size {
    double width = 0;
    double height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

struct LayoutHints {
    double weight = 0;
    std::uint16_t column_span = 0;
    std::uint8_t cell_alignment = 255;
    std::uint8_t row_alignment = 255;
    bool grid_row = false;
    bool keep_cell_when_empty = false;
    bool fill_width = false;
    bool fill_height = false;
    bool takes_rest = false;
    bool spacer = false;
    bool transparent = false;
    bool flush = false;
    friend bool operator==(const LayoutHints&, const LayoutHints&) = default;
};

// What the tree driver offers a layout while it lays out one node.
class LayoutHost {
public:
    virtual ~LayoutHost() = default;
    virtual Size measure_child(NodeId child, SizeProposal proposal) = 0;
    virtual void place_child(NodeId child, Rect rect) = 0;
    virtual void place_child_unmirrored(NodeId child, Rect rect) = 0;
    virtual LayoutHints hints(NodeId child) = 0;
    virtual std::vector<NodeId> children(NodeId node) = 0;
    virtual Size measure_self(SizeProposal proposal) = 0;
    virtual std::optional<double> child_baseline(NodeId child, Size size) = 0;
    virtual void set_content_size(double width, double height) = 0;
    virtual double scrollbar_reserve(bool vertical) = 0;
    virtual void report_overflow(double needed) = 0;
};

class Layout {
public:
    virtual ~Layout() = default;
    virtual Size measure(LayoutHost& host, const std::vector<NodeId>& children, SizeProposal proposal) = 0;
    virtual void place(LayoutHost& host, const std::vector<NodeId>& children, Rect bounds) = 0;
    virtual std::optional<double> baseline(LayoutHost&, const std::vector<NodeId>&, Size) { return std::nullopt; }
};

using LayoutHandle = std::shared_ptr<Layout>;

// The layout every leaf gets: its size is what the tree measures of its own content (its native
// view); it has no children to place and no baseline of its own.
class LeafLayout final : public Layout {
public:
    Size measure(LayoutHost& host, const std::vector<NodeId>&, SizeProposal proposal) override {
        return host.measure_self(proposal);
    }
    void place(LayoutHost&, const std::vector<NodeId>&, Rect) override {}
};

}  // namespace qel_core::layout
