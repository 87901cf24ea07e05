#pragma once
// Scroll input of scroll views: the phase a view's element hears (0 idle, 1 scrolling by the user,
// 2 still moving after the user let go), and the arithmetic that scrolls a target into sight.

#include <gtk/gtk.h>

#include <cstdint>
#include <optional>

namespace qel_toolkit_gtk::scroll {

// Installs the phase tracker on a scroll view for element `node`: wheel steps, touchpad and touch
// scrolls, flings and scrollbar drags report their phases, and 0 once everything stopped.
void attach_scroll_controller(GtkScrolledWindow* view, std::uint64_t node);

// The new value that brings a target (start, size) into the page: alignment 0 nearest, 1 start,
// 2 centre, 3 end, keeping `inset` before the target; clamped to 0 .. max(max_value, 0).
double reveal_offset(std::uint8_t alignment, double value, double page, double max_value, double start, double size,
                     double inset);
// Whether the adjustment stands within half a pixel of the (clamped) target; true without one.
bool reveal_reached(double value, double lower, double upper, double page, std::optional<double> target);

// The delta a wheel scroll moves an adjustment by: page^(2/3) per step, surface units as given.
double wheel_delta(double dy, double page, GdkScrollUnit unit);

}  // namespace qel_toolkit_gtk::scroll
