// The pointer recognisers of native views: tap and double tap, long press, press tracking, touch
// contacts, pan with its swipe, zoom, rotation, scroll and hover; cursors.

#include <cmath>

#include "qel_toolkit_gtk/events.hpp"
#include "qel_toolkit_gtk/ffi_guard.hpp"
#include "qel_toolkit_gtk/input.hpp"
#include "qel_toolkit_gtk/menus.hpp"
#include "qel_toolkit_gtk/widget_map.hpp"
#include "qel_toolkit_gtk/widgets.hpp"

namespace qel_toolkit_gtk::input {

namespace {

using qel_core::NativeEvent;
using qel_core::event::TouchPhase;

// Everything the recognisers of one view share.
struct ViewInputState {
    std::vector<std::pair<GestureKind, std::uint64_t>> handlers;
    WeakRef group_leader;
    // Tap and double tap.
    bool click_installed = false;
    double press_x = 0;
    double press_y = 0;
    bool moved = false;
    bool long_pressed = false;
    guint pending_tap = 0;
    double pending_x = 0;
    double pending_y = 0;
    // Press tracking.
    bool press_installed = false;
    bool pressed = false;
    double start_x = 0;
    double start_y = 0;
    double last_x = 0;
    double last_y = 0;
    // Pan.
    PanAxis axis = PanAxis::Free;
    PanRecogniser pan;
    WeakRef swipe;
    // Touch contacts.
    std::vector<Contact> contacts;

    std::optional<std::uint64_t> node_for(GestureKind kind) const {
        for (const auto& [registered, node] : handlers) {
            if (registered == kind) return node;
        }
        return std::nullopt;
    }
};
using SharedInput = std::shared_ptr<ViewInputState>;

struct InputStateTable {
    qel_spec::WidgetMap<SharedInput> map;
};

SharedInput view_input_state(GtkWidget* view) {
    auto& map = PerThread<InputStateTable>::get().map;
    if (std::optional<SharedInput> found = map.get(view)) return *found;
    auto created = std::make_shared<ViewInputState>();
    map.insert(view, created);
    return created;
}

void add_grouped_gesture(GtkWidget* view, ViewInputState& state, GtkGesture* gesture) {
    gtk_widget_add_controller(view, GTK_EVENT_CONTROLLER(gesture));
    if (ObjectRef leader = state.group_leader.lock()) {
        gtk_gesture_group(leader.as<GtkGesture>(), gesture);
    } else {
        state.group_leader.set(gesture);
    }
}

double drag_threshold() {
    GtkSettings* settings = gtk_settings_get_default();
    if (settings == nullptr) return 8;
    int threshold = 8;
    g_object_get(settings, "gtk-dnd-drag-threshold", &threshold, nullptr);
    return std::max(threshold, 1);
}

unsigned double_click_ms() {
    GtkSettings* settings = gtk_settings_get_default();
    if (settings == nullptr) return 400;
    int time = 400;
    g_object_get(settings, "gtk-double-click-time", &time, nullptr);
    return static_cast<unsigned>(std::max(time, 1));
}

void emit_to(const ViewInputState& state, GestureKind kind, NativeEvent event) {
    if (std::optional<std::uint64_t> node = state.node_for(kind)) emit_event(*node, std::move(event));
}

// Tap and double tap -----------------------------------------------------------------------------

void cancel_pending_tap(ViewInputState& state) {
    if (state.pending_tap == 0) return;
    g_source_remove(state.pending_tap);
    state.pending_tap = 0;
}

void flush_pending_tap(ViewInputState& state) {
    if (state.pending_tap == 0) return;
    cancel_pending_tap(state);
    emit_to(state, GestureKind::Tap, native_event::tap(state.pending_x, state.pending_y));
}

void on_click_pressed(ViewInputState& state, int presses, double x, double y) {
    state.press_x = x;
    state.press_y = y;
    state.moved = false;
    state.long_pressed = false;
    if (presses > 0 && presses % 2 == 0 && state.node_for(GestureKind::DoubleTap)) cancel_pending_tap(state);
}

void on_click_update(ViewInputState& state, GtkGesture* gesture, GdkEventSequence* sequence) {
    double x = 0;
    double y = 0;
    if (!gtk_gesture_get_point(gesture, sequence, &x, &y)) return;
    if (moved_past(x - state.press_x, y - state.press_y, drag_threshold())) state.moved = true;
}

void on_click_released(const SharedInput& shared, int presses, double x, double y) {
    ViewInputState& state = *shared;
    if (state.moved) return;
    if (state.long_pressed) {
        state.long_pressed = false;
        return;
    }
    const bool has_double = state.node_for(GestureKind::DoubleTap).has_value();
    if (presses > 0 && presses % 2 == 0 && has_double) {
        cancel_pending_tap(state);
        emit_to(state, GestureKind::DoubleTap, native_event::double_tap(x, y));
        return;
    }
    if (!state.node_for(GestureKind::Tap)) return;
    flush_pending_tap(state);
    if (!has_double) {
        emit_to(state, GestureKind::Tap, native_event::tap(x, y));
        return;
    }
    state.pending_x = x;
    state.pending_y = y;
    state.pending_tap = add_timeout(double_click_ms(), G_PRIORITY_DEFAULT, [shared] {
        shared->pending_tap = 0;
        emit_to(*shared, GestureKind::Tap, native_event::tap(shared->pending_x, shared->pending_y));
    });
}

void install_click(GtkWidget* view, const SharedInput& shared) {
    if (shared->click_installed) return;
    shared->click_installed = true;
    GtkGesture* click = gtk_gesture_click_new();
    connect_guarded<void(GtkGestureClick*, int, double, double)>(
        click, "pressed",
        [shared](GtkGestureClick*, int n, double x, double y) { on_click_pressed(*shared, n, x, y); });
    connect_guarded<void(GtkGesture*, GdkEventSequence*)>(
        click, "update",
        [shared](GtkGesture* gesture, GdkEventSequence* sequence) { on_click_update(*shared, gesture, sequence); });
    connect_guarded<void(GtkGestureClick*, int, double, double)>(
        click, "released",
        [shared](GtkGestureClick*, int n, double x, double y) { on_click_released(shared, n, x, y); });
    add_grouped_gesture(view, *shared, click);
}

// Long press and press tracking ------------------------------------------------------------------

void install_long_press(GtkWidget* view, const SharedInput& shared) {
    GtkGesture* long_press = gtk_gesture_long_press_new();
    connect_guarded<void(GtkGestureLongPress*, double, double)>(
        long_press, "pressed", [shared](GtkGestureLongPress* gesture, double x, double y) {
            shared->long_pressed = true;
            // A view with a context menu shows the menu on a long press instead.
            if (has_context_menu(gtk_event_controller_get_widget(GTK_EVENT_CONTROLLER(gesture)))) return;
            emit_to(*shared, GestureKind::LongPress, native_event::long_press(x, y));
        });
    add_grouped_gesture(view, *shared, long_press);
}

void cancel_touches(ViewInputState& state) {
    if (state.contacts.empty()) return;
    std::vector<qel_core::event::TouchPoint> points;
    for (const Contact& contact : state.contacts) {
        points.push_back(qel_core::event::TouchPoint{contact.id, contact.x, contact.y, TouchPhase::Cancelled});
    }
    state.contacts.clear();
    emit_to(state, GestureKind::Touch, {qel_core::EventKind::Touches, qel_core::event::Touches{std::move(points)}});
}

void cancel_press(ViewInputState& state) {
    if (state.pressed) {
        state.pressed = false;
        emit_to(state, GestureKind::Press, native_event::press(state.last_x, state.last_y, false));
    }
    cancel_touches(state);
}

void install_press(GtkWidget* view, const SharedInput& shared) {
    if (shared->press_installed) return;
    shared->press_installed = true;
    GtkGesture* drag = gtk_gesture_drag_new();
    connect_guarded<void(GtkGestureDrag*, double, double)>(
        drag, "drag-begin", [shared](GtkGestureDrag*, double x, double y) {
            ViewInputState& state = *shared;
            state.start_x = x;
            state.start_y = y;
            if (!state.node_for(GestureKind::Press) || state.pressed) return;
            state.pressed = true;
            state.last_x = x;
            state.last_y = y;
            emit_to(state, GestureKind::Press, native_event::press(x, y, true));
        });
    connect_guarded<void(GtkGestureDrag*, double, double)>(
        drag, "drag-update", [shared](GtkGestureDrag* gesture, double dx, double dy) {
            ViewInputState& state = *shared;
            if (!state.pressed) return;
            const double x = state.start_x + dx;
            const double y = state.start_y + dy;
            GtkWidget* widget = gtk_event_controller_get_widget(GTK_EVENT_CONTROLLER(gesture));
            if (widget != nullptr && gtk_widget_contains(widget, x, y)) {
                state.last_x = x;
                state.last_y = y;
                return;
            }
            state.pressed = false;
            emit_to(state, GestureKind::Press, native_event::press(x, y, false));
        });
    connect_guarded<void(GtkGestureDrag*, double, double)>(
        drag, "drag-end", [shared](GtkGestureDrag*, double dx, double dy) {
            ViewInputState& state = *shared;
            if (!state.pressed) return;
            state.pressed = false;
            emit_to(state, GestureKind::Press, native_event::press(state.start_x + dx, state.start_y + dy, false));
        });
    connect_guarded<void(GtkGesture*, GdkEventSequence*)>(
        drag, "cancel", [shared](GtkGesture*, GdkEventSequence*) { cancel_press(*shared); });
    connect_guarded<void(GtkWidget*)>(view, "unmap", [shared](GtkWidget*) { cancel_press(*shared); });
    add_grouped_gesture(view, *shared, drag);
}

// Touch contacts ---------------------------------------------------------------------------------

struct ModalityState {
    std::optional<qel_core::event::PointerKind> last;
};

}  // namespace

std::optional<qel_core::event::PointerKind> pointer_modality(GdkEvent* event) {
    using qel_core::event::PointerKind;
    const GdkEventType type = gdk_event_get_event_type(event);
    if (type == GDK_TOUCH_BEGIN || type == GDK_TOUCH_UPDATE) return PointerKind::Touch;
    const bool pointer = type == GDK_MOTION_NOTIFY || type == GDK_BUTTON_PRESS || type == GDK_PROXIMITY_IN;
    if (!pointer || gdk_event_get_pointer_emulated(event)) return std::nullopt;
    if (GdkDeviceTool* tool = gdk_event_get_device_tool(event)) {
        switch (gdk_device_tool_get_tool_type(tool)) {
            case GDK_DEVICE_TOOL_TYPE_PEN:
            case GDK_DEVICE_TOOL_TYPE_ERASER:
            case GDK_DEVICE_TOOL_TYPE_BRUSH:
            case GDK_DEVICE_TOOL_TYPE_PENCIL:
            case GDK_DEVICE_TOOL_TYPE_AIRBRUSH:
                return PointerKind::Stylus;
            default:
                break;
        }
    }
    GdkDevice* device = gdk_event_get_device(event);
    if (device == nullptr) return PointerKind::Mouse;
    switch (gdk_device_get_source(device)) {
        case GDK_SOURCE_TOUCHSCREEN:
            return PointerKind::Touch;
        case GDK_SOURCE_PEN:
            return PointerKind::Stylus;
        default:
            return PointerKind::Mouse;
    }
}

void track_input_modality(GtkWidget* window) {
    GtkEventController* legacy = gtk_event_controller_legacy_new();
    gtk_event_controller_set_propagation_phase(legacy, GTK_PHASE_CAPTURE);
    connect_guarded<gboolean(GtkEventControllerLegacy*, GdkEvent*)>(
        legacy, "event",
        [](GtkEventControllerLegacy*, GdkEvent* event) -> gboolean {
            std::optional<qel_core::event::PointerKind> modality = pointer_modality(event);
            ModalityState& state = PerThread<ModalityState>::get();
            if (!modality || modality == state.last) return FALSE;
            state.last = modality;
            emit_event(qel_core::kAppTarget,
                       {qel_core::EventKind::PointerKind, std::uint32_t{static_cast<std::uint8_t>(*modality)}});
            return FALSE;
        },
        FALSE);
    gtk_widget_add_controller(window, legacy);
}

namespace {

void on_touch_event(GtkEventController* controller, ViewInputState& state, GdkEvent* event) {
    GtkWidget* view = gtk_event_controller_get_widget(controller);
    if (view == nullptr || !state.node_for(GestureKind::Touch)) return;
    const GdkEventType type = gdk_event_get_event_type(event);
    const bool emulated = gdk_event_get_pointer_emulated(event);
    Contact contact;
    switch (type) {
        case GDK_MOTION_NOTIFY:
            if (emulated) return;
            contact.phase = TouchPhase::Moved;
            break;
        case GDK_BUTTON_PRESS:
        case GDK_BUTTON_RELEASE:
            if (emulated || gdk_button_event_get_button(event) != 1) return;
            contact.phase = type == GDK_BUTTON_PRESS ? TouchPhase::Began : TouchPhase::Ended;
            break;
        case GDK_TOUCH_BEGIN:
            contact.phase = TouchPhase::Began;
            break;
        case GDK_TOUCH_UPDATE:
            contact.phase = TouchPhase::Moved;
            break;
        case GDK_TOUCH_END:
            contact.phase = TouchPhase::Ended;
            break;
        case GDK_TOUCH_CANCEL:
            contact.phase = TouchPhase::Cancelled;
            break;
        default:
            return;
    }
    if (type == GDK_TOUCH_BEGIN || type == GDK_TOUCH_UPDATE || type == GDK_TOUCH_END || type == GDK_TOUCH_CANCEL) {
        contact.is_touch = true;
        contact.sequence = gdk_event_get_event_sequence(event);
    }
    double x = 0;
    double y = 0;
    if (!gdk_event_get_position(event, &x, &y)) return;
    GtkNative* native = gtk_widget_get_native(view);
    if (native == nullptr) return;
    double sx = 0;
    double sy = 0;
    gtk_native_get_surface_transform(native, &sx, &sy);
    graphene_point_t in_native = GRAPHENE_POINT_INIT(static_cast<float>(x - sx), static_cast<float>(y - sy));
    graphene_point_t in_view;
    if (!gtk_widget_compute_point(GTK_WIDGET(native), view, &in_native, &in_view)) return;
    contact.x = in_view.x;
    contact.y = in_view.y;
    std::optional<std::vector<qel_core::event::TouchPoint>> points = update_touch_points(state.contacts, contact);
    if (!points) return;
    emit_to(state, GestureKind::Touch, {qel_core::EventKind::Touches, qel_core::event::Touches{std::move(*points)}});
}

void install_touch(GtkWidget* view, const SharedInput& shared) {
    GtkEventController* legacy = gtk_event_controller_legacy_new();
    gtk_event_controller_set_propagation_phase(legacy, GTK_PHASE_CAPTURE);
    connect_guarded<gboolean(GtkEventControllerLegacy*, GdkEvent*)>(
        legacy, "event",
        [shared](GtkEventControllerLegacy* controller, GdkEvent* event) -> gboolean {
            on_touch_event(GTK_EVENT_CONTROLLER(controller), *shared, event);
            return FALSE;
        },
        FALSE);
    gtk_widget_add_controller(view, legacy);
}

// Pan --------------------------------------------------------------------------------------------

void run_pan_step(ViewInputState& state, GtkGesture* gesture, PanStep step) {
    if (step.claim == PanStep::Claim::Claim) gtk_gesture_set_state(gesture, GTK_EVENT_SEQUENCE_CLAIMED);
    if (step.claim == PanStep::Claim::Deny) gtk_gesture_set_state(gesture, GTK_EVENT_SEQUENCE_DENIED);
    for (NativeEvent& event : step.events) {
        // The velocity goes to the same element as the pan it belongs to.
        emit_to(state, GestureKind::Pan, std::move(event));
    }
}

void install_pan(GtkWidget* view, const SharedInput& shared) {
    GtkGesture* drag = gtk_gesture_drag_new();
    GtkGesture* swipe = gtk_gesture_swipe_new();
    shared->swipe.set(swipe);
    connect_guarded<void(GtkGestureDrag*, double, double)>(
        drag, "drag-begin", [shared](GtkGestureDrag* gesture, double x, double y) {
            run_pan_step(*shared, GTK_GESTURE(gesture), shared->pan.begin(x, y, shared->axis));
        });
    connect_guarded<void(GtkGestureDrag*, double, double)>(
        drag, "drag-update", [shared](GtkGestureDrag* gesture, double dx, double dy) {
            run_pan_step(*shared, GTK_GESTURE(gesture), shared->pan.update(dx, dy));
        });
    connect_guarded<void(GtkGestureDrag*, double, double)>(
        drag, "drag-end", [shared](GtkGestureDrag* gesture, double dx, double dy) {
            PanStep step = shared->pan.end(dx, dy, [&]() -> std::optional<std::pair<double, double>> {
                ObjectRef live = shared->swipe.lock();
                double vx = 0;
                double vy = 0;
                if (live && gtk_gesture_swipe_get_velocity(live.as<GtkGestureSwipe>(), &vx, &vy)) {
                    return std::pair{vx, vy};
                }
                return std::nullopt;
            });
            run_pan_step(*shared, GTK_GESTURE(gesture), std::move(step));
        });
    connect_guarded<void(GtkGesture*, GdkEventSequence*)>(
        drag, "cancel", [shared](GtkGesture*, GdkEventSequence*) { shared->pan.cancel(); });
    connect_guarded<void(GtkGestureSwipe*, double, double)>(
        swipe, "swipe", [shared](GtkGestureSwipe*, double vx, double vy) { shared->pan.swipe(vx, vy); });
    add_grouped_gesture(view, *shared, drag);
    add_grouped_gesture(view, *shared, swipe);
}

// Zoom, rotate, scroll, hover --------------------------------------------------------------------

std::pair<double, double> centre_of(GtkGesture* gesture) {
    double x = 0;
    double y = 0;
    if (!gtk_gesture_get_bounding_box_center(gesture, &x, &y)) return {0, 0};
    return {x, y};
}

// A zoom or rotation: the value with the centre of the touches and the phase.
NativeEvent two_finger_event(qel_core::EventKind kind, GtkGesture* gesture, double value,
                             qel_core::event::GesturePhase phase) {
    auto [x, y] = centre_of(gesture);
    return {kind, qel_core::event::Drag{x, y, value, 0, phase}};
}

void install_zoom(GtkWidget* view, const SharedInput& shared, std::uint64_t node) {
    using qel_core::EventKind;
    GtkGesture* zoom = gtk_gesture_zoom_new();
    connect_guarded<void(GtkGesture*, GdkEventSequence*)>(
        zoom, "begin", [node](GtkGesture* gesture, GdkEventSequence*) {
            emit_event(node, two_finger_event(EventKind::Pinch, gesture, 1.0, qel_core::event::GesturePhase::Began));
        });
    connect_guarded<void(GtkGestureZoom*, double)>(
        zoom, "scale-changed", [node](GtkGestureZoom* gesture, double scale) {
            emit_event(node, two_finger_event(EventKind::Pinch, GTK_GESTURE(gesture), scale,
                                              qel_core::event::GesturePhase::Changed));
        });
    connect_guarded<void(GtkGesture*, GdkEventSequence*)>(zoom, "end", [node](GtkGesture* gesture, GdkEventSequence*) {
        const double delta = gtk_gesture_zoom_get_scale_delta(GTK_GESTURE_ZOOM(gesture));
        emit_event(node, two_finger_event(EventKind::Pinch, gesture, delta, qel_core::event::GesturePhase::Ended));
    });
    add_grouped_gesture(view, *shared, zoom);
}

void install_rotate(GtkWidget* view, const SharedInput& shared, std::uint64_t node) {
    using qel_core::EventKind;
    struct Turn {
        double last = 0;
        double accumulated = 0;
    };
    auto turn = std::make_shared<Turn>();
    GtkGesture* rotate = gtk_gesture_rotate_new();
    connect_guarded<void(GtkGesture*, GdkEventSequence*)>(
        rotate, "begin", [node, turn](GtkGesture* gesture, GdkEventSequence*) {
            *turn = Turn{};
            emit_event(node, two_finger_event(EventKind::Rotate, gesture, 0, qel_core::event::GesturePhase::Began));
        });
    connect_guarded<void(GtkGestureRotate*, double, double)>(
        rotate, "angle-changed", [node, turn](GtkGestureRotate* gesture, double angle, double) {
            turn->accumulated += rotation_step(angle, turn->last);
            turn->last = angle;
            emit_event(node, two_finger_event(EventKind::Rotate, GTK_GESTURE(gesture), turn->accumulated,
                                              qel_core::event::GesturePhase::Changed));
        });
    connect_guarded<void(GtkGesture*, GdkEventSequence*)>(
        rotate, "end", [node](GtkGesture* gesture, GdkEventSequence*) {
            emit_event(node, two_finger_event(EventKind::Rotate, gesture, 0, qel_core::event::GesturePhase::Ended));
        });
    add_grouped_gesture(view, *shared, rotate);
}

void install_scroll(GtkWidget* view, std::uint64_t node) {
    using qel_core::EventKind;
    using qel_core::event::Pan;
    const bool canvas = GTK_IS_DRAWING_AREA(view);
    GtkEventController* scroll = gtk_event_controller_scroll_new(GTK_EVENT_CONTROLLER_SCROLL_BOTH_AXES);
    // A canvas keeps the bubble phase: views inside it see the scroll first.
    if (!canvas) gtk_event_controller_set_propagation_phase(scroll, GTK_PHASE_CAPTURE);
    connect_guarded<void(GtkEventControllerScroll*)>(scroll, "scroll-begin", [node](GtkEventControllerScroll*) {
        emit_event(node, {EventKind::Pan, Pan{0, 0, qel_core::event::GesturePhase::Began}});
    });
    connect_guarded<void(GtkEventControllerScroll*)>(scroll, "scroll-end", [node](GtkEventControllerScroll*) {
        emit_event(node, {EventKind::Pan, Pan{0, 0, qel_core::event::GesturePhase::Ended}});
    });
    connect_guarded<gboolean(GtkEventControllerScroll*, double, double)>(
        scroll, "scroll",
        [node, canvas](GtkEventControllerScroll* controller, double dx, double dy) -> gboolean {
            // Mostly vertical scrolls over ordinary views belong to the scroll views around them.
            if (!canvas && std::fabs(dy) >= std::fabs(dx)) return FALSE;
            const double f = scroll_factor(gtk_event_controller_scroll_get_unit(controller));
            emit_event(node, {EventKind::Pan, Pan{-dx * f, -dy * f, qel_core::event::GesturePhase::Changed}});
            return TRUE;
        },
        FALSE);
    gtk_widget_add_controller(view, scroll);
}

void install_hover(GtkWidget* view, std::uint64_t node) {
    using qel_core::EventKind;
    using qel_core::event::Hover;
    auto point = std::make_shared<std::pair<double, double>>(0, 0);
    GtkEventController* motion = gtk_event_controller_motion_new();
    connect_guarded<void(GtkEventControllerMotion*, double, double)>(
        motion, "enter", [node, point](GtkEventControllerMotion*, double x, double y) {
            *point = {x, y};
            emit_event(node, {EventKind::Hover, Hover{x, y, qel_core::event::HoverPhase::Entered}});
        });
    connect_guarded<void(GtkEventControllerMotion*, double, double)>(
        motion, "motion", [node, point](GtkEventControllerMotion*, double x, double y) {
            *point = {x, y};
            emit_event(node, {EventKind::Hover, Hover{x, y, qel_core::event::HoverPhase::Moved}});
        });
    connect_guarded<void(GtkEventControllerMotion*)>(motion, "leave", [node, point](GtkEventControllerMotion*) {
        emit_event(node, {EventKind::Hover, Hover{point->first, point->second, qel_core::event::HoverPhase::Left}});
    });
    gtk_widget_add_controller(view, motion);
}

}  // namespace

void attach_gestures(GtkWidget* view, std::uint64_t node, GestureKind gesture) {
    // The kind arrives cast from the core's own enumeration: a value past the table is ignored.
    if (view == nullptr || static_cast<std::uint8_t>(gesture) > static_cast<std::uint8_t>(GestureKind::Scroll)) {
        return;
    }
    SharedInput shared = view_input_state(view);
    if (shared->node_for(gesture)) return;
    shared->handlers.emplace_back(gesture, node);
    mark_targetable(view);
    switch (gesture) {
        case GestureKind::Tap:
        case GestureKind::DoubleTap:
            install_click(view, shared);
            break;
        case GestureKind::LongPress:
            install_long_press(view, shared);
            break;
        case GestureKind::Press:
            install_press(view, shared);
            break;
        case GestureKind::Touch:
            install_press(view, shared);
            install_touch(view, shared);
            break;
        case GestureKind::Pan:
            install_pan(view, shared);
            break;
        case GestureKind::Hover:
            install_hover(view, node);
            break;
        case GestureKind::Zoom:
            install_zoom(view, shared, node);
            break;
        case GestureKind::Rotate:
            install_rotate(view, shared, node);
            break;
        case GestureKind::Scroll:
            install_scroll(view, node);
            break;
    }
}

void enable_tap(GtkWidget* view, std::shared_ptr<const std::function<void()>> handler) {
    if (view == nullptr || !handler) return;
    mark_targetable(view);
    GtkGesture* click = gtk_gesture_click_new();
    gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(click), GDK_BUTTON_PRIMARY);
    connect_guarded<void(GtkGestureClick*, int, double, double)>(
        click, "released", [handler = std::move(handler)](GtkGestureClick*, int, double, double) { (*handler)(); });
    gtk_widget_add_controller(view, GTK_EVENT_CONTROLLER(click));
}

void set_pan_axis(GtkWidget* view, PanAxis axis) {
    if (view == nullptr || static_cast<std::uint8_t>(axis) > static_cast<std::uint8_t>(PanAxis::Free)) return;
    view_input_state(view)->axis = axis;
}

std::optional<std::uint64_t> gesture_node(GtkWidget* view, GestureKind kind) {
    std::optional<SharedInput> found = PerThread<InputStateTable>::get().map.get(view);
    if (!found) return std::nullopt;
    return (*found)->node_for(kind);
}

std::string cursor_name(std::uint32_t index) {
    static constexpr const char* kNames[] = {"default",   "pointer",     "text",         "vertical-text", "crosshair",
                                             "move",      "grab",        "grabbing",     "not-allowed",   "wait",
                                             "progress",  "help",        "context-menu", "copy",          "alias",
                                             "cell",      "zoom-in",     "zoom-out",     "none",          "ns-resize",
                                             "ew-resize", "nesw-resize", "nwse-resize",  "col-resize",    "row-resize"};
    if (index < std::size(kNames)) return kNames[index];
    return {};
}

void set_cursor(GtkWidget* view, const std::string& name) {
    if (view == nullptr) return;
    if (name.empty() || name == "default") {
        gtk_widget_set_cursor(view, nullptr);
        return;
    }
    mark_targetable(view);
    ObjectRef fallback = ObjectRef::adopt(gdk_cursor_new_from_name("default", nullptr));
    ObjectRef cursor = ObjectRef::adopt(gdk_cursor_new_from_name(name.c_str(), fallback.as<GdkCursor>()));
    gtk_widget_set_cursor(view, cursor.as<GdkCursor>());
}

}  // namespace qel_toolkit_gtk::input
