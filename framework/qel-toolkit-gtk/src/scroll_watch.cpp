// What the user does to scroll views as opposed to the program: programmatic scroll requests and
// the input that ends them, the user-scroll detector, offset reports, wheel steps and the settled
// answer.

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <unordered_set>

#include "qel_spec/platform.hpp"
#include "qel_toolkit_gtk/borrow.hpp"
#include "qel_toolkit_gtk/events.hpp"
#include "qel_toolkit_gtk/ffi_guard.hpp"
#include "qel_toolkit_gtk/list_view.hpp"
#include "qel_toolkit_gtk/scroll_input.hpp"
#include "qel_toolkit_gtk/widget_map.hpp"

namespace qel_toolkit_gtk::scroll {

namespace {

// Keys move the view by themselves; changes this long after one count as the user's.
constexpr std::int64_t kKeyScrollWindowUs = 250'000;

struct ScrollState {
    // The running programmatic request of a view, by token.
    qel_spec::WidgetMap<std::uint64_t> requests;
    // Views that already carry the interaction marker.
    qel_spec::WidgetMap<std::monostate> marked;
    // Adjustments whose value the program is setting right now.
    RefCell<std::unordered_set<const void*>> program_changes;
};
ScrollState& scroll_state() { return PerThread<ScrollState>::get(); }

struct UserScrollWatch {
    UserScrollCallback callback;
    bool held = false;
    std::int64_t deadline_us = std::numeric_limits<std::int64_t>::min();

    void call() const {
        if (callback && *callback) (*callback)();
    }
};

bool is_scrolling_key(guint keyval) {
    switch (keyval) {
        case GDK_KEY_Home:
        case GDK_KEY_KP_Home:
        case GDK_KEY_Up:
        case GDK_KEY_KP_Up:
        case GDK_KEY_Down:
        case GDK_KEY_KP_Down:
        case GDK_KEY_Page_Up:
        case GDK_KEY_KP_Page_Up:
        case GDK_KEY_Page_Down:
        case GDK_KEY_KP_Page_Down:
        case GDK_KEY_End:
        case GDK_KEY_KP_End:
            return true;
        default:
            return false;
    }
}

// Whether a scroll of `dy` can move the adjustment at all: not upwards at the top, nor downwards at
// the bottom.
bool scroll_can_move(GtkAdjustment* adjustment, double dy) {
    const double value = gtk_adjustment_get_value(adjustment);
    const double lower = gtk_adjustment_get_lower(adjustment);
    const double top = std::max(gtk_adjustment_get_upper(adjustment) - gtk_adjustment_get_page_size(adjustment), lower);
    return (dy < 0 && value > lower + 0.5) || (dy > 0 && value < top - 0.5);
}

GtkEventController* capture_legacy(GtkWidget* widget) {
    GtkEventController* legacy = gtk_event_controller_legacy_new();
    gtk_event_controller_set_propagation_phase(legacy, GTK_PHASE_CAPTURE);
    gtk_widget_add_controller(widget, legacy);
    return legacy;
}

}  // namespace

void begin_scroll_request(GtkWidget* view, std::uint64_t token) { (void)scroll_state().requests.insert(view, token); }

// The readers below also run from frame ticks and controllers while a thread winds down; a thread
// without the state has no request.
std::optional<std::uint64_t> scroll_request_of(GtkWidget* view) {
    if (!PerThread<ScrollState>::alive()) return std::nullopt;
    return scroll_state().requests.get(view);
}

void end_scroll_request(GtkWidget* view) {
    if (PerThread<ScrollState>::alive()) (void)scroll_state().requests.remove(view);
}

bool any_scroll_request() { return PerThread<ScrollState>::alive() && scroll_state().requests.size() != 0; }

void set_value_by_program(GtkAdjustment* adjustment, double value) {
    ScrollState& state = scroll_state();
    const bool outer = state.program_changes.borrow_mut()->insert(adjustment).second;
    struct Clear {
        ScrollState& state;
        GtkAdjustment* adjustment;
        bool outer;
        ~Clear() {
            if (outer) state.program_changes.borrow_mut()->erase(adjustment);
        }
    } clear{state, adjustment, outer};
    gtk_adjustment_set_value(adjustment, value);
}

bool changed_by_program(GtkAdjustment* adjustment) {
    return scroll_state().program_changes.borrow()->contains(adjustment);
}

void watch_user_scroll(GtkScrolledWindow* view, UserScrollCallback callback) {
    auto watch = std::make_shared<UserScrollWatch>();
    watch->callback = std::move(callback);
    GtkWidget* widget = GTK_WIDGET(view);
    GtkAdjustment* vertical = gtk_scrolled_window_get_vadjustment(view);
    WeakRef weak_adjustment(vertical);

    GtkEventController* wheel = gtk_event_controller_scroll_new(GTK_EVENT_CONTROLLER_SCROLL_VERTICAL);
    gtk_event_controller_set_propagation_phase(wheel, GTK_PHASE_CAPTURE);
    connect_guarded<gboolean(GtkEventControllerScroll*, double, double)>(
        wheel, "scroll",
        [watch, weak_adjustment](GtkEventControllerScroll*, double, double dy) -> gboolean {
            ObjectRef adjustment = weak_adjustment.lock();
            if (adjustment && scroll_can_move(adjustment.as<GtkAdjustment>(), dy)) watch->call();
            return FALSE;
        },
        FALSE);
    gtk_widget_add_controller(widget, wheel);

    connect_guarded<gboolean(GtkEventControllerLegacy*, GdkEvent*)>(
        capture_legacy(widget), "event",
        [watch](GtkEventControllerLegacy*, GdkEvent* event) -> gboolean {
            const GdkEventType type = gdk_event_get_event_type(event);
            if (type == GDK_TOUCH_BEGIN) watch->held = true;
            if (type == GDK_TOUCH_END || type == GDK_TOUCH_CANCEL) watch->held = false;
            return FALSE;
        },
        FALSE);
    if (GtkWidget* scrollbar = gtk_scrolled_window_get_hscrollbar(view)) {
        connect_guarded<gboolean(GtkEventControllerLegacy*, GdkEvent*)>(
            capture_legacy(scrollbar), "event",
            [watch](GtkEventControllerLegacy*, GdkEvent* event) -> gboolean {
                const GdkEventType type = gdk_event_get_event_type(event);
                if (type == GDK_BUTTON_PRESS) watch->held = true;
                if (type == GDK_BUTTON_RELEASE) watch->held = false;
                return FALSE;
            },
            FALSE);
    }

    GtkEventController* keys = gtk_event_controller_key_new();
    gtk_event_controller_set_propagation_phase(keys, GTK_PHASE_CAPTURE);
    WeakRef weak_view(widget);
    connect_guarded<gboolean(GtkEventControllerKey*, guint, guint, GdkModifierType)>(
        keys, "key-pressed",
        [watch, weak_view](GtkEventControllerKey*, guint keyval, guint, GdkModifierType) -> gboolean {
            if (!is_scrolling_key(keyval)) return FALSE;
            watch->deadline_us = g_get_monotonic_time() + kKeyScrollWindowUs;
            if (ObjectRef live = weak_view.lock()) end_scroll_request(live.as<GtkWidget>());
            return FALSE;
        },
        FALSE);
    gtk_widget_add_controller(widget, keys);

    connect_guarded<void(GtkAdjustment*)>(vertical, "value-changed", [watch](GtkAdjustment* adjustment) {
        if (g_get_monotonic_time() < watch->deadline_us && !changed_by_program(adjustment)) {
            watch->call();
        } else if (watch->held) {
            watch->call();
        }
    });
}

void watch_offset(GtkScrolledWindow* view, std::uint64_t node) {
    // One report per frame: the first change of a frame schedules it, later ones only wait for it.
    struct OffsetTick {
        std::shared_ptr<bool> scheduled;
        std::uint64_t node = 0;
    };
    auto scheduled = std::make_shared<bool>(false);
    WeakRef weak_view(view);
    auto changed = [scheduled, weak_view, node](GtkAdjustment*) {
        if (*scheduled) return;
        ObjectRef live = weak_view.lock();
        if (!live) return;
        *scheduled = true;
        gtk_widget_add_tick_callback(
            live.as<GtkWidget>(),
            +[](GtkWidget* widget, GdkFrameClock*, gpointer data) -> gboolean {
                const auto* tick = static_cast<const OffsetTick*>(data);
                *tick->scheduled = false;
                auto* scrolled = GTK_SCROLLED_WINDOW(widget);
                const double x = gtk_adjustment_get_value(gtk_scrolled_window_get_hadjustment(scrolled));
                const double y = gtk_adjustment_get_value(gtk_scrolled_window_get_vadjustment(scrolled));
                emit_event(tick->node,
                           qel_core::NativeEvent{qel_core::EventKind::ScrollOffset, qel_core::event::Pair{x, y}});
                return G_SOURCE_REMOVE;
            },
            new OffsetTick{scheduled, node}, &delete_boxed<OffsetTick>);
    };
    connect_guarded<void(GtkAdjustment*)>(gtk_scrolled_window_get_hadjustment(view), "value-changed", changed);
    connect_guarded<void(GtkAdjustment*)>(gtk_scrolled_window_get_vadjustment(view), "value-changed", changed);
}

bool wheel_scroll(GtkAdjustment* adjustment, double dy, GdkScrollUnit unit, const std::function<void()>& moved) {
    const double before = gtk_adjustment_get_value(adjustment);
    gtk_adjustment_set_value(adjustment, before + wheel_delta(dy, gtk_adjustment_get_page_size(adjustment), unit));
    if (std::fabs(gtk_adjustment_get_value(adjustment) - before) > std::numeric_limits<double>::epsilon() && moved) {
        moved();
    }
    return true;
}

void attach_wheel_scroll(GtkWidget* view, GtkAdjustment* adjustment, UserScrollCallback moved) {
    GtkEventController* wheel = gtk_event_controller_scroll_new(GTK_EVENT_CONTROLLER_SCROLL_VERTICAL);
    WeakRef weak_adjustment(adjustment);
    connect_guarded<gboolean(GtkEventControllerScroll*, double, double)>(
        wheel, "scroll",
        [weak_adjustment, moved](GtkEventControllerScroll* controller, double, double dy) -> gboolean {
            ObjectRef live = weak_adjustment.lock();
            if (!live) return FALSE;
            return wheel_scroll(live.as<GtkAdjustment>(), dy, gtk_event_controller_scroll_get_unit(controller), [&] {
                if (moved && *moved) (*moved)();
            });
        },
        FALSE);
    gtk_widget_add_controller(view, wheel);
}

void mark_interactions(GtkWidget* view) {
    if (view == nullptr || scroll_state().marked.contains(view)) return;
    (void)scroll_state().marked.insert(view, std::monostate{});
    WeakRef weak_view(view);
    connect_guarded<gboolean(GtkEventControllerLegacy*, GdkEvent*)>(
        capture_legacy(view), "event",
        [weak_view](GtkEventControllerLegacy*, GdkEvent* event) -> gboolean {
            const GdkEventType type = gdk_event_get_event_type(event);
            if (type == GDK_BUTTON_PRESS || type == GDK_SCROLL || type == GDK_TOUCH_BEGIN) {
                if (ObjectRef live = weak_view.lock()) end_scroll_request(live.as<GtkWidget>());
            }
            return FALSE;
        },
        FALSE);
}

}  // namespace qel_toolkit_gtk::scroll

namespace qel_toolkit_gtk {

bool scrolling_settled() {
    if (scroll::any_view_scrolling() || scroll::any_scroll_request()) return false;
    for (GtkWidget* view : scroll::tracked_scroll_views()) {
        if (list_range_pending(view)) return false;
    }
    return true;
}

}  // namespace qel_toolkit_gtk
