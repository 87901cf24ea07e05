// Scroll phases of scroll views and the reveal arithmetic.

#include "qel_toolkit_gtk/scroll_input.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

#include "qel_toolkit_gtk/borrow.hpp"
#include "qel_toolkit_gtk/events.hpp"
#include "qel_toolkit_gtk/ffi_guard.hpp"
#include "qel_toolkit_gtk/widget_map.hpp"

namespace qel_toolkit_gtk::scroll {

namespace {

constexpr unsigned kWheelSettleMs = 150;
constexpr unsigned kFlingSettleMs = 100;

using Phase = qel_core::event::ScrollPhase;

struct ScrollTracker : std::enable_shared_from_this<ScrollTracker> {
    std::uint64_t node = 0;
    Phase phase = Phase::Idle;
    guint settle_timer = 0;
    bool in_gesture = false;
    bool held = false;
    bool decelerate_pending = false;

    void emit_phase(Phase next) {
        if (next == phase) return;
        phase = next;
        emit_event(node, qel_core::NativeEvent{qel_core::EventKind::ScrollPhase, next});
    }
    void cancel_settle() {
        if (settle_timer != 0) g_source_remove(settle_timer);
        settle_timer = 0;
    }
    void restart_settle(unsigned delay_ms) {
        cancel_settle();
        settle_timer = add_timeout(delay_ms, G_PRIORITY_DEFAULT, [self = shared_from_this()] {
            self->settle_timer = 0;
            self->emit_phase(Phase::Idle);
        });
    }
    void come_to_rest() {
        cancel_settle();
        emit_phase(Phase::Idle);
    }
};
using SharedTracker = std::shared_ptr<ScrollTracker>;

// The trackers of this thread's scroll views, for the settled answer.
struct TrackedViews {
    qel_spec::WidgetMap<SharedTracker> trackers;
};
qel_spec::WidgetMap<SharedTracker>& tracked_views() { return PerThread<TrackedViews>::get().trackers; }

void watch_adjustment(GtkAdjustment* adjustment, const SharedTracker& tracker) {
    connect_guarded<void(GtkAdjustment*)>(adjustment, "value-changed", [tracker](GtkAdjustment*) {
        if (tracker->held) {
            tracker->emit_phase(Phase::Scrolling);
        } else if (tracker->phase == Phase::Decelerating) {
            tracker->restart_settle(kFlingSettleMs);  // each movement of a fling extends it
        }
    });
}

void watch_scrollbar(GtkWidget* scrollbar, const SharedTracker& tracker) {
    if (scrollbar == nullptr) return;
    GtkEventController* legacy = gtk_event_controller_legacy_new();
    gtk_event_controller_set_propagation_phase(legacy, GTK_PHASE_CAPTURE);
    connect_guarded<gboolean(GtkEventControllerLegacy*, GdkEvent*)>(
        legacy, "event",
        [tracker](GtkEventControllerLegacy*, GdkEvent* event) -> gboolean {
            const GdkEventType type = gdk_event_get_event_type(event);
            if (type == GDK_BUTTON_PRESS) {
                tracker->held = true;
            } else if (type == GDK_BUTTON_RELEASE) {
                tracker->held = false;
                if (tracker->phase != Phase::Idle) tracker->come_to_rest();
            }
            return FALSE;
        },
        FALSE);
    gtk_widget_add_controller(scrollbar, legacy);
}

}  // namespace

void attach_scroll_controller(GtkScrolledWindow* view, std::uint64_t node) {
    auto tracker = std::make_shared<ScrollTracker>();
    tracker->node = node;
    (void)tracked_views().insert(view, tracker);

    GtkEventController* scroll = gtk_event_controller_scroll_new(
        GtkEventControllerScrollFlags(GTK_EVENT_CONTROLLER_SCROLL_BOTH_AXES | GTK_EVENT_CONTROLLER_SCROLL_KINETIC));
    gtk_event_controller_set_propagation_phase(scroll, GTK_PHASE_CAPTURE);
    connect_guarded<void(GtkEventControllerScroll*)>(scroll, "scroll-begin", [tracker](GtkEventControllerScroll*) {
        tracker->in_gesture = true;
        tracker->emit_phase(Phase::Scrolling);
    });
    connect_guarded<gboolean(GtkEventControllerScroll*, double, double)>(
        scroll, "scroll",
        [tracker](GtkEventControllerScroll*, double, double) -> gboolean {
            if (tracker->in_gesture) return FALSE;
            tracker->emit_phase(Phase::Scrolling);
            tracker->restart_settle(kWheelSettleMs);
            return FALSE;  // the view scrolls itself
        },
        FALSE);
    connect_guarded<void(GtkEventControllerScroll*)>(scroll, "scroll-end", [tracker](GtkEventControllerScroll*) {
        tracker->in_gesture = false;
        tracker->decelerate_pending = true;
        add_idle(G_PRIORITY_DEFAULT_IDLE, [tracker] {
            // No deceleration followed the end of the gesture: the view is at rest.
            if (tracker->decelerate_pending && tracker->phase != Phase::Idle) tracker->come_to_rest();
        });
    });
    connect_guarded<void(GtkEventControllerScroll*, double, double)>(
        scroll, "decelerate", [tracker](GtkEventControllerScroll*, double vx, double vy) {
            tracker->decelerate_pending = false;
            if (std::hypot(vx, vy) > 1) {
                tracker->emit_phase(Phase::Decelerating);
                tracker->restart_settle(kFlingSettleMs);
            } else {
                tracker->come_to_rest();
            }
        });
    gtk_widget_add_controller(GTK_WIDGET(view), scroll);

    GtkEventController* touches = gtk_event_controller_legacy_new();
    gtk_event_controller_set_propagation_phase(touches, GTK_PHASE_CAPTURE);
    connect_guarded<gboolean(GtkEventControllerLegacy*, GdkEvent*)>(
        touches, "event",
        [tracker](GtkEventControllerLegacy*, GdkEvent* event) -> gboolean {
            const GdkEventType type = gdk_event_get_event_type(event);
            if (type == GDK_TOUCH_BEGIN) {
                tracker->held = true;
            } else if (type == GDK_TOUCH_END || type == GDK_TOUCH_CANCEL) {
                tracker->held = false;
                if (tracker->phase == Phase::Scrolling) {
                    tracker->emit_phase(Phase::Decelerating);
                    tracker->restart_settle(kFlingSettleMs);
                }
            }
            return FALSE;
        },
        FALSE);
    gtk_widget_add_controller(GTK_WIDGET(view), touches);

    watch_scrollbar(gtk_scrolled_window_get_hscrollbar(view), tracker);
    watch_scrollbar(gtk_scrolled_window_get_vscrollbar(view), tracker);
    watch_adjustment(gtk_scrolled_window_get_hadjustment(view), tracker);
    watch_adjustment(gtk_scrolled_window_get_vadjustment(view), tracker);
}

double reveal_offset(RevealAlignment alignment, double value, double page, double max_value, double start, double size,
                     double inset) {
    double wanted = value;
    switch (alignment) {
        case RevealAlignment::Start:
            wanted = start - inset;
            break;
        case RevealAlignment::Center:
            wanted = start + size / 2 - page / 2;
            break;
        case RevealAlignment::End:
            wanted = start + size - page;
            break;
        case RevealAlignment::Nearest:
            if (value > start - inset) {
                wanted = start - inset;
            } else if (start + size > value + page) {
                wanted = std::fmin(start + size - page, start - inset);
            }
            break;
    }
    if (std::isnan(wanted)) return value;
    return std::clamp(wanted, 0.0, std::fmax(max_value, 0.0));
}

bool reveal_reached(double value, double lower, double upper, double page, std::optional<double> target) {
    if (!target) return true;
    const double top = upper - page;
    const double lo = std::isnan(lower) ? top : lower;
    const double hi = std::fmax(top, lo);
    return std::fabs(value - std::clamp(*target, lo, hi)) < 0.5;
}

bool any_view_scrolling() {
    bool scrolling = false;
    tracked_views().for_each(
        [&](auto, const SharedTracker& tracker) { scrolling = scrolling || tracker->phase != Phase::Idle; });
    return scrolling;
}

std::vector<GtkWidget*> tracked_scroll_views() {
    std::vector<GtkWidget*> views;
    // The map forgets a view when it is finalised, so every key is a live widget.
    tracked_views().for_each([&](auto key, const SharedTracker&) {
        views.push_back(reinterpret_cast<GtkWidget*>(static_cast<std::uintptr_t>(key)));
    });
    return views;
}

double wheel_delta(double dy, double page, GdkScrollUnit unit) {
    return unit == GDK_SCROLL_UNIT_WHEEL ? dy * std::pow(page, 2.0 / 3.0) : dy;
}

}  // namespace qel_toolkit_gtk::scroll
