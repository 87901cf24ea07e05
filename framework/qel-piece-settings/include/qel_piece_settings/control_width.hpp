#pragma once
// How the settings rows size their controls and text: a control exactly as wide as asked, or one
// that takes whatever width its row leaves it, never less than a minimum (and, for a row's text,
// never more than a maximum).

#include "qel_pieces/piece.hpp"
#include "qel_core/layout/layout.hpp"

#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace qel_piece_settings {

using qel_pieces::BoxedPiece;

// A slider's or text field's width: exactly `width` (a slider's value label is then 52 wide and
// carries its id), or at least `width` and expanding (the value label takes its natural width).
struct ControlWidth {
    double width = 0;
    bool exact = true;

    ControlWidth(double exact_width) : width(exact_width) {}  // NOLINT: a plain number is an exact width
    static ControlWidth at_least(double minimum) {
        ControlWidth result(minimum);
        result.exact = false;
        return result;
    }
};

// The layout of a node that fills the width its parent offers, clamped to [minimum, maximum]; its
// child is measured and placed at that width. Stacks give such a node the width left over.
class ExpandingWidthLayout final : public qel_core::layout::Layout {
public:
    ExpandingWidthLayout(double minimum, double maximum) : minimum(minimum), maximum(maximum) {}
    qel_core::layout::Size measure(qel_core::layout::LayoutHost& host, const std::vector<qel_core::NodeId>& children,
                                   qel_core::layout::SizeProposal proposal) override;
    void place(qel_core::layout::LayoutHost& host, const std::vector<qel_core::NodeId>& children,
               qel_core::layout::Rect bounds) override;
    std::optional<double> baseline(qel_core::layout::LayoutHost& host, const std::vector<qel_core::NodeId>& children,
                                   qel_core::layout::Size size) override;
    double minimum;
    double maximum;
};

// The piece exactly `width` wide; its height is its own.
BoxedPiece exact_width(BoxedPiece piece, double width);
// The piece expanding along its row, between `minimum` and `maximum` wide.
BoxedPiece expanding_width(BoxedPiece piece, double minimum, double maximum = std::numeric_limits<double>::infinity());
// A control of that width.
BoxedPiece control_of_width(BoxedPiece piece, ControlWidth width);

}  // namespace qel_piece_settings
