#pragma once
// Scroll input of scroll views: the phase a view's element hears (0 idle, 1 scrolling by the user,
// 2 still moving after the user let go), and the arithmetic that scrolls a target into sight.

#include <gtk/gtk.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace qel_toolkit_gtk::scroll {

// Installs the phase tracker on a scroll view for element `node`: wheel steps, touchpad and touch
// scrolls, flings and scrollbar drags report their phases, and 0 once everything stopped.
void attach_scroll_controller(GtkScrolledWindow* view, std::uint64_t node);

// Where a revealed target stands in the page: only as far as needed to show it, or at the start,
// centre or end.
enum class RevealAlignment : std::uint8_t { Nearest = 0, Start = 1, Center = 2, End = 3 };

// The new value that brings a target (start, size) into the page by the alignment, keeping `inset`
// before the target, or unchanged when already visible; clamped to 0 .. max(max_value, 0). A
// target that gives no number (NaN) leaves the value where it is.
double reveal_offset(RevealAlignment alignment, double value, double page, double max_value, double start, double size,
                     double inset);
// Whether the adjustment stands within half a pixel of the (clamped) target; true without one.
bool reveal_reached(double value, double lower, double upper, double page, std::optional<double> target);

// The delta a wheel scroll moves an adjustment by: page^(2/3) per step, surface units as given.
double wheel_delta(double dy, double page, GdkScrollUnit unit);

// Whether a scroll view with the phase tracker is scrolling or still moving after a fling.
bool any_view_scrolling();
// The scroll views that carry the phase tracker (lists' scrolled windows among them).
std::vector<GtkWidget*> tracked_scroll_views();

// Programmatic scrolls ---------------------------------------------------------------------------

// The programmatic scroll request running on a view, by its token. Any user input on the view
// (a key that scrolls, a press, a scroll, a touch) ends it: the request finds its entry gone on its
// next frame and stops.
void begin_scroll_request(GtkWidget* view, std::uint64_t token);
std::optional<std::uint64_t> scroll_request_of(GtkWidget* view);
void end_scroll_request(GtkWidget* view);
bool any_scroll_request();
// Sets an adjustment's value as the program; its "value-changed" handlers can tell by
// `changed_by_program`, so the user-scroll detector does not mistake it for the user.
void set_value_by_program(GtkAdjustment* adjustment, double value);
bool changed_by_program(GtkAdjustment* adjustment);

// User input on scroll views ---------------------------------------------------------------------

using UserScrollCallback = std::shared_ptr<const std::function<void()>>;
// Calls `callback` when the user (not the program) moves the view: a wheel scroll that can move it,
// a touch or scrollbar drag, or a scrolling key within 250 ms before the change.
void watch_user_scroll(GtkScrolledWindow* view, UserScrollCallback callback);
// Reports the view's offsets (horizontal, vertical) to `node` at most once per frame, with the
// latest values.
void watch_offset(GtkScrolledWindow* view, std::uint64_t node);
// The wheel-scroll step of an adjustment: moves it by the wheel delta and calls `moved` when the
// value changed. The scroll is always handled (true).
bool wheel_scroll(GtkAdjustment* adjustment, double dy, GdkScrollUnit unit, const std::function<void()>& moved);
// Connects `wheel_scroll` of `adjustment` to the vertical scrolls over `view`.
void attach_wheel_scroll(GtkWidget* view, GtkAdjustment* adjustment, UserScrollCallback moved);
// The interaction marker: a press, scroll or touch on the view ends its programmatic scroll.
// Added once per view; the event goes on.
void mark_interactions(GtkWidget* view);

}  // namespace qel_toolkit_gtk::scroll

namespace qel_toolkit_gtk {
// True when every scroll view is at rest, no programmatic scroll runs and no list still owes a
// visible-range report.
bool scrolling_settled();
}  // namespace qel_toolkit_gtk
