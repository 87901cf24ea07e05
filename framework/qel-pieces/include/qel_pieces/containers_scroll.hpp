#pragma once
// The standalone scroll piece: a "qel.scroll" element around one content child, whose offset can
// be bound both ways without echoing the user's own scrolling back to the view.

#include "qel_pieces/containers.hpp"
#include "qel_core/layout/layout.hpp"
#include "qel_core/tasks/future.hpp"
#include "qel_pieces/piece.hpp"
#include "qel_reactive/signal.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace qel_pieces::containers {

struct ScrollOffsetBinding {
    std::function<double()> get;
    std::function<void(double)> set;
    // Offsets the app sets are limited to min..max.
    std::optional<std::pair<double, double>> range;
};

struct ScrollOptions {
    qel_core::layout::EdgeInsets insets;
    Axis axis = Axis::Vertical;
    std::optional<ScrollOffsetBinding> offset;
    // Follows the horizontal and vertical offsets the view reports.
    std::optional<qel_reactive::Signal<std::pair<double, double>>> position;
    // Told true when the view starts scrolling and false once it has stopped: from the view's own
    // scroll phases when it reports them, otherwise 150 ms after the last movement.
    std::shared_ptr<const std::function<void(bool)>> on_scrolling;
    // Shows the scroll bar whenever the content overflows, not only while the pointer moves over
    // the view: for text a reader must see goes on below.
    bool indicators_always = false;
    ChildBuilder content;
};

// The props of a "qel.scroll" element that scrolls otherwise than vertically with indicators, or
// reports its offset or scrolling phase; a scroll element with other props is a plain vertical one.
struct ScrollProps {
    bool horizontal = false;
    bool hide_indicators = false;
    bool report_offset = false;
    bool report_phase = false;
    bool indicators_always = false;
    friend bool operator==(const ScrollProps&, const ScrollProps&) = default;
};

// Scrolls the view to an offset along its axis.
struct ScrollOffsetUpdate {
    double offset = 0;
    friend bool operator==(const ScrollOffsetUpdate&, const ScrollOffsetUpdate&) = default;
};

NodeId scroll(ScrollOptions options, const NodeId& parent);

// How long a view that reports no scroll phases must stand still before it counts as stopped.
inline constexpr std::uint32_t kScrollSettleMs = 150;
// Calls `on_scrolling` with false once `kScrollSettleMs` have passed; the caller forgets the task
// when the view moves again before that.
qel_core::present::Future<> delayed_false(std::shared_ptr<const std::function<void(bool)>> on_scrolling);

// `value` limited to the range; the bounds are put in order first and a NaN bound limits nothing.
double limit_to_range(double value, std::pair<double, double> range);

}  // namespace qel_pieces::containers
