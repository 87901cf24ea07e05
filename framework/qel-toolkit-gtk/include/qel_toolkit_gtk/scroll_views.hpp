#pragma once
// Programmatic scrolling of scrolled windows (scroll views, and the windows around lists and trees):
// revealing a rectangle, scrolling a list to a row or to its end, and pull to refresh.
//
// Each request takes a new token and owns its scrolled window while the window's entry in the
// scroll watch (`scroll::scroll_request_of`, scroll_input.hpp) carries that token: a later request on the same window, or the user pressing, scrolling or touching it, takes
// the window over and the earlier request stops at its next frame. A request runs on the window's
// frame clock for at most 240 frames; an animated one eases out (cubic) over 250 ms.

#include "qel_toolkit_gtk/scroll_input.hpp"

#include <gtk/gtk.h>

#include <cstdint>

namespace qel_toolkit_gtk {

// Where a list scroll goes, and where its row stands in the view.
struct ListScrollTarget {
    enum class Mode : std::uint8_t { Row = 0, End = 1 };
    Mode mode = Mode::Row;
    std::uint64_t row = 0;
    scroll::RevealAlignment alignment = scroll::RevealAlignment::Nearest;
    bool animated = false;
};

// Reveals the rectangle in a GtkScrolledWindow (any other view: nothing): the least movement that
// shows it, its top winning when it is taller than the view. Not animated, the adjustments move at
// once and the request then keeps the target while content still being laid out grows (at most 10
// frames).
void scroll_adjustment_to(GtkWidget* view, double x, double y, double width, double height, bool animated);
// Starts a list scroll for a list view (its outer widget or its scrolled window); false for any
// other view.
bool scroll_view_to(GtkWidget* view, ListScrollTarget target);
// From now on an overshoot at the top edge of the scrolled window tells `node`
// "pullrefresh:begin" (on idle); other edges say nothing.
void watch_edge_overshot(GtkWidget* view, std::uint64_t node);

}  // namespace qel_toolkit_gtk
