#pragma once
// The layout object interface that every element carries, with the geometry it speaks and the
// per-node layout hints stored at mount. A layout object only holds its parameters; it reaches the
// node's children through the host the tree driver hands it.
//
// Arithmetic of every layout clamps with fmax(x, 0) and takes maxima with fmax, so a NaN candidate
// never replaces a number already taken, and a NaN limit imposes no limit. Positions are computed
// left to right; the host mirrors them for right-to-left layout.

#include "qel_core/tree/any_value.hpp"
#include "qel_core/tree/node_id.hpp"

#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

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

// Where a child sits across a stack, or inside a flow line or a grid row.
enum class CrossAlignment : std::uint8_t { Start = 0, Center = 1, End = 2, Baseline = 3 };

// Nine-way position: row * 3 + column (rows top, center, bottom; columns leading, center,
// trailing).
enum class Alignment : std::uint8_t {
    TopLeading = 0,
    Top = 1,
    TopTrailing = 2,
    Leading = 3,
    Center = 4,
    Trailing = 5,
    BottomLeading = 6,
    Bottom = 7,
    BottomTrailing = 8,
};

struct LayoutHints {
    double weight = 0;
    std::uint16_t column_span = 0;
    // Unset: the cell takes the grid's alignment, the row's cells the grid's vertical one.
    std::optional<Alignment> cell_alignment = std::nullopt;
    std::optional<CrossAlignment> row_alignment = std::nullopt;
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

struct AlignmentFactors {
    double horizontal = 0;
    double vertical = 0;
};

// Applies the tree's packed hint word: the low 16 bits replace the column span when nonzero, bits
// 16-23 the cell alignment and bits 24-31 the row alignment unless 255, and bit 32 sets the grid-row
// flag. An alignment byte out of its enumeration's range clears the hint, so the cell falls back to
// the grid's alignment as it would with the byte itself.
inline void apply_packed_hints(LayoutHints& hints, std::uint64_t packed) {
    if ((packed >> 32) & 1) hints.grid_row = true;
    if (auto row = static_cast<std::uint8_t>(packed >> 24); row != 255) {
        hints.row_alignment = row <= 3 ? std::optional(static_cast<CrossAlignment>(row)) : std::nullopt;
    }
    if (auto span = static_cast<std::uint16_t>(packed); span != 0) hints.column_span = span;
    if (auto cell = static_cast<std::uint8_t>(packed >> 16); cell != 255) {
        hints.cell_alignment = cell <= 8 ? std::optional(static_cast<Alignment>(cell)) : std::nullopt;
    }
}

// The factors of an alignment 0 to 8; any other value aligns to the top leading corner.
constexpr AlignmentFactors alignment_factors(Alignment alignment) {
    const auto index = static_cast<std::uint8_t>(alignment);
    if (index > 8) return {};
    constexpr double kFactor[] = {0.0, 0.5, 1.0};
    return {kFactor[index % 3], kFactor[index / 3]};
}

struct EdgeInsets {
    double top = 0;
    double leading = 0;
    double bottom = 0;
    double trailing = 0;
    double horizontal() const { return leading + trailing; }
    double vertical() const { return top + bottom; }
    friend bool operator==(const EdgeInsets&, const EdgeInsets&) = default;
};

// What the tree driver offers a layout while it lays out one node.
class LayoutHost {
public:
    virtual ~LayoutHost() = default;
    virtual Size measure_child(NodeId child, SizeProposal proposal) = 0;
    // Mirrors the rectangle first when the node is laid out right to left.
    virtual void place_child(NodeId child, Rect rect) = 0;
    virtual void place_child_unmirrored(NodeId child, Rect rect) = 0;
    // The defaults for a node that no longer exists.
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
    // Distance from the top edge to the first text baseline at this size.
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

// --- shared by the layouts -----------------------------------------------------------------------

inline double clamp_zero(double value) { return std::fmax(value, 0.0); }
// A proposed extent less the insets taken from it, never below zero; no extent stays none.
inline std::optional<double> inset(std::optional<double> extent, double insets) {
    if (!extent) return std::nullopt;
    return clamp_zero(*extent - insets);
}

// The share of a flexible child: a weight that is not greater than 0 (or NaN) counts as 1.
inline double effective_weight(double weight) { return weight > 0 ? weight : 1.0; }

// The children with every transparent child replaced by its own children, recursively.
std::vector<NodeId> flatten_children(LayoutHost& host, const std::vector<NodeId>& children);

// Each child's baseline at its size, for as many entries as the shorter list.
std::vector<std::optional<double>> child_baselines(LayoutHost& host, const std::vector<NodeId>& children,
                                                   const std::vector<Size>& sizes);

// The sizes of a stack's (flattened) children along the main axis: fixed children first, shrunk
// from the back when they do not fit, then rest children, then the flexible ones by weight.
std::vector<Size> distribute_main_axis(bool horizontal, LayoutHost& host, const std::vector<NodeId>& children,
                                       double spacing, SizeProposal proposal);

// --- size-dependent props ------------------------------------------------------------------------

// Turns a node's new size into new props for its native view (a corner radius relative to the
// smaller side, say). The tree driver asks it whenever it gives the node a new frame.
class SizedPropsBuilder {
public:
    virtual ~SizedPropsBuilder() = default;
    virtual AnyValue build(double width, double height) = 0;
};

// Inserts or replaces the node's builder; the replaced one is released.
void set_sized_props(NodeId node, std::shared_ptr<SizedPropsBuilder> builder);
void remove_sized_props(NodeId node);
// The node's builder, for the tree driver; null when it has none.
std::shared_ptr<SizedPropsBuilder> sized_props(NodeId node);

}  // namespace qel_core::layout
