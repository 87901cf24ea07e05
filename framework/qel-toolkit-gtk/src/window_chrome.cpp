// Window frames: border resizing, title-area drag regions and the window-control layout.

#include "qel_toolkit_gtk/window_chrome.hpp"

#include <adwaita.h>

#include <cstring>
#include <memory>

#include "qel/log.hpp"
#include "qel/saturating.hpp"
#include "qel_toolkit_gtk/borrow.hpp"
#include "qel_toolkit_gtk/ffi_guard.hpp"
#include "qel_toolkit_gtk/gtk_handles.hpp"
#include "qel_toolkit_gtk/object_ref.hpp"
#include "qel_toolkit_gtk/widget_map.hpp"

namespace qel_toolkit_gtk::shell {

namespace {

constexpr const char* kShellTarget = "qel_toolkit_gtk::shell";
constexpr const char* kDefaultDecorationLayout = "menu:minimize,maximize,close";

struct ChromeRecord {
    ObjectRef header_bar;  // empty without a shown header
    std::vector<ObjectRef> window_controls;
    bool show_minimize = true;
    bool show_maximize = true;
};

struct DragRegion {
    ObjectRef drag;
    ObjectRef click;
};

struct ChromeRegistry {
    qel_spec::WidgetMap<std::shared_ptr<ChromeRecord>> chrome;
    qel_spec::WidgetMap<DragRegion> drag_regions;
    bool transparency_css_tried = false;
};
ChromeRegistry& chrome_registry() { return PerThread<ChromeRegistry>::get(); }

std::string string_setting(const char* name, const char* fallback) {
    GtkSettings* settings = gtk_settings_get_default();
    if (settings == nullptr) return fallback;
    char* value = nullptr;
    g_object_get(settings, name, &value, nullptr);
    qel::GMemory<char> owned_value(value);
    if (value == nullptr) return fallback;
    return value;
}

GtkWindow* window_of_controller(GtkEventController* controller) {
    GtkWidget* widget = gtk_event_controller_get_widget(controller);
    return widget != nullptr && GTK_IS_WINDOW(widget) ? GTK_WINDOW(widget) : nullptr;
}

GtkWindow* root_window_of(GtkWidget* view) {
    GtkRoot* root = view != nullptr ? gtk_widget_get_root(view) : nullptr;
    return root != nullptr && GTK_IS_WINDOW(root) ? GTK_WINDOW(root) : nullptr;
}

GdkToplevel* toplevel_of(GtkWidget* widget) {
    GtkNative* native = gtk_widget_get_native(widget);
    if (native == nullptr) return nullptr;
    GdkSurface* surface = gtk_native_get_surface(native);
    return surface != nullptr && GDK_IS_TOPLEVEL(surface) ? GDK_TOPLEVEL(surface) : nullptr;
}

void drag_region_pressed(GtkGestureClick* gesture, int presses, double, double) {
    auto* controller = GTK_EVENT_CONTROLLER(gesture);
    GtkWindow* window = root_window_of(gtk_event_controller_get_widget(controller));
    if (window == nullptr) return;
    const guint button = gtk_gesture_single_get_current_button(GTK_GESTURE_SINGLE(gesture));
    if (button == GDK_BUTTON_PRIMARY && presses == 2) {
        titlebar_double_click(window, controller);
    } else if (button == GDK_BUTTON_SECONDARY) {
        show_window_menu(window, controller);
    } else {
        return;
    }
    gtk_gesture_set_state(GTK_GESTURE(gesture), GTK_EVENT_SEQUENCE_CLAIMED);
}

void drag_region_moved(GtkGestureDrag* gesture, double dx, double dy) {
    GtkWidget* view = gtk_event_controller_get_widget(GTK_EVENT_CONTROLLER(gesture));
    if (view == nullptr) return;
    if (!gtk_drag_check_threshold(view, 0, 0, qel::saturating_cast<int>(dx), qel::saturating_cast<int>(dy))) return;
    double x = 0;
    double y = 0;
    if (!gtk_gesture_drag_get_start_point(gesture, &x, &y)) return;
    begin_window_move(view, GTK_GESTURE(gesture), gtk_gesture_single_get_current_button(GTK_GESTURE_SINGLE(gesture)), x,
                      y);
    gtk_event_controller_reset(GTK_EVENT_CONTROLLER(gesture));
}

void apply_decoration_layout(GtkWindow* window, const ChromeRecord& record) {
    const std::string layout =
        decoration_layout_for(string_setting("gtk-decoration-layout", kDefaultDecorationLayout),
                              gtk_window_get_deletable(window) != FALSE, record.show_minimize, record.show_maximize);
    if (record.header_bar) adw_header_bar_set_decoration_layout(record.header_bar.as<AdwHeaderBar>(), layout.c_str());
    for (const ObjectRef& controls : record.window_controls) {
        gtk_window_controls_set_decoration_layout(controls.as<GtkWindowControls>(), layout.c_str());
    }
}

}  // namespace

std::optional<GdkSurfaceEdge> resize_edge_at(double x, double y, double width, double height) {
    const bool left = x < kResizeBand;
    const bool right = x > width - kResizeBand;
    if (y < kResizeBand)
        return left ? GDK_SURFACE_EDGE_NORTH_WEST : right ? GDK_SURFACE_EDGE_NORTH_EAST : GDK_SURFACE_EDGE_NORTH;
    if (y > height - kResizeBand) {
        return left ? GDK_SURFACE_EDGE_SOUTH_WEST : right ? GDK_SURFACE_EDGE_SOUTH_EAST : GDK_SURFACE_EDGE_SOUTH;
    }
    if (left) return GDK_SURFACE_EDGE_WEST;
    if (right) return GDK_SURFACE_EDGE_EAST;
    return std::nullopt;
}

const char* resize_cursor_name(GdkSurfaceEdge edge) {
    switch (edge) {
        case GDK_SURFACE_EDGE_NORTH_WEST:
            return "nw-resize";
        case GDK_SURFACE_EDGE_NORTH:
            return "n-resize";
        case GDK_SURFACE_EDGE_NORTH_EAST:
            return "ne-resize";
        case GDK_SURFACE_EDGE_WEST:
            return "w-resize";
        case GDK_SURFACE_EDGE_EAST:
            return "e-resize";
        case GDK_SURFACE_EDGE_SOUTH_WEST:
            return "sw-resize";
        case GDK_SURFACE_EDGE_SOUTH:
            return "s-resize";
        case GDK_SURFACE_EDGE_SOUTH_EAST:
            return "se-resize";
    }
    return "default";
}

bool resize_edge_press(GtkGesture* gesture, double x, double y) {
    GtkWindow* window = window_of_controller(GTK_EVENT_CONTROLLER(gesture));
    if (window == nullptr || !gtk_window_get_resizable(window) || gtk_window_is_maximized(window) ||
        gtk_window_is_fullscreen(window)) {
        return false;
    }
    auto* widget = GTK_WIDGET(window);
    const std::optional<GdkSurfaceEdge> edge =
        resize_edge_at(x, y, gtk_widget_get_width(widget), gtk_widget_get_height(widget));
    if (!edge) return false;
    GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window));
    if (surface == nullptr || !GDK_IS_TOPLEVEL(surface)) return false;
    double sx = 0;
    double sy = 0;
    gtk_native_get_surface_transform(GTK_NATIVE(window), &sx, &sy);
    gdk_toplevel_begin_resize(GDK_TOPLEVEL(surface), *edge, gtk_gesture_get_device(gesture),
                              static_cast<int>(gtk_gesture_single_get_current_button(GTK_GESTURE_SINGLE(gesture))),
                              x + sx, y + sy,
                              gtk_event_controller_get_current_event_time(GTK_EVENT_CONTROLLER(gesture)));
    gtk_gesture_set_state(gesture, GTK_EVENT_SEQUENCE_CLAIMED);
    return true;
}

void resize_edge_hover(GtkWidget* widget, bool& cursor_set, double x, double y) {
    std::optional<GdkSurfaceEdge> edge;
    if (widget != nullptr && GTK_IS_WINDOW(widget) && gtk_window_get_resizable(GTK_WINDOW(widget)) &&
        !gtk_window_is_maximized(GTK_WINDOW(widget))) {
        edge = resize_edge_at(x, y, gtk_widget_get_width(widget), gtk_widget_get_height(widget));
    }
    if (edge) {
        gtk_widget_set_cursor_from_name(widget, resize_cursor_name(*edge));
        cursor_set = true;
    } else if (cursor_set) {
        // Only a cursor this handler set is taken away.
        gtk_widget_set_cursor_from_name(widget, nullptr);
        cursor_set = false;
    }
}

void install_border_resizing(GtkWindow* window) {
    GtkGesture* press = gtk_gesture_click_new();
    gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(press), GDK_BUTTON_PRIMARY);
    gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(press), GTK_PHASE_CAPTURE);
    connect_guarded<void(GtkGestureClick*, int, double, double)>(
        press, "pressed",
        [](GtkGestureClick* gesture, int, double x, double y) { resize_edge_press(GTK_GESTURE(gesture), x, y); });
    gtk_widget_add_controller(GTK_WIDGET(window), GTK_EVENT_CONTROLLER(press));

    GtkEventController* motion = gtk_event_controller_motion_new();
    auto cursor_set = std::make_shared<bool>(false);
    connect_guarded<void(GtkEventControllerMotion*, double, double)>(
        motion, "motion", [cursor_set](GtkEventControllerMotion* controller, double x, double y) {
            resize_edge_hover(gtk_event_controller_get_widget(GTK_EVENT_CONTROLLER(controller)), *cursor_set, x, y);
        });
    gtk_widget_add_controller(GTK_WIDGET(window), motion);
}

void set_window_drag_region(GtkWidget* view, bool enabled) {
    if (view == nullptr) return;
    ChromeRegistry& registry = chrome_registry();
    if (std::optional<DragRegion> old = registry.drag_regions.remove(view)) {
        gtk_widget_remove_controller(view, old->drag.as<GtkEventController>());
        gtk_widget_remove_controller(view, old->click.as<GtkEventController>());
    }
    if (!enabled) return;
    GtkGesture* drag = gtk_gesture_drag_new();
    gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(drag), GDK_BUTTON_PRIMARY);
    connect_guarded<void(GtkGestureDrag*, double, double)>(drag, "drag-update", &drag_region_moved);
    GtkGesture* click = gtk_gesture_click_new();
    gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(click), 0);
    connect_guarded<void(GtkGestureClick*, int, double, double)>(click, "pressed", &drag_region_pressed);
    DragRegion region{ObjectRef::retain(drag), ObjectRef::retain(click)};
    gtk_widget_add_controller(view, GTK_EVENT_CONTROLLER(drag));
    gtk_widget_add_controller(view, GTK_EVENT_CONTROLLER(click));
    registry.drag_regions.insert(view, std::move(region));
}

void titlebar_double_click(GtkWindow* window, GtkEventController* controller) {
    const std::string action = string_setting("gtk-titlebar-double-click", "toggle-maximize");
    if (action == "menu") {
        show_window_menu(window, controller);
    } else if (action == "minimize") {
        gtk_window_minimize(window);
    } else if (action == "toggle-maximize") {
        if (gtk_window_is_maximized(window)) {
            gtk_window_unmaximize(window);
        } else {
            gtk_window_maximize(window);
        }
    }
}

void show_window_menu(GtkWindow* window, GtkEventController* controller) {
    GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window));
    if (surface == nullptr || !GDK_IS_TOPLEVEL(surface) || controller == nullptr) return;
    GdkEvent* event = gtk_event_controller_get_current_event(controller);
    if (event == nullptr) return;
    // The controller only lends its current event; the call holds a reference of its own.
    EventHandle held(gdk_event_ref(event));
    gdk_toplevel_show_window_menu(GDK_TOPLEVEL(surface), held.get());
}

void begin_window_move(GtkWidget* view, GtkGesture* gesture, guint button, double x, double y) {
    GtkNative* native = gtk_widget_get_native(view);
    if (native == nullptr) return;
    double nx = 0;
    double ny = 0;
    if (!gtk_widget_translate_coordinates(view, GTK_WIDGET(native), x, y, &nx, &ny)) return;
    double sx = 0;
    double sy = 0;
    gtk_native_get_surface_transform(native, &sx, &sy);
    GdkToplevel* toplevel = toplevel_of(view);
    GdkDevice* device = gtk_gesture_get_device(gesture);
    if (toplevel == nullptr || device == nullptr) return;
    QEL_LOG_DEBUG(kShellTarget, "gtk: drag region starts a window move");
    gdk_toplevel_begin_move(toplevel, device, static_cast<int>(button), nx + sx, ny + sy,
                            gtk_event_controller_get_current_event_time(GTK_EVENT_CONTROLLER(gesture)));
}

void register_window_chrome(GtkWindow* window, GtkWidget* header_bar, std::vector<GtkWidget*> controls) {
    auto record = std::make_shared<ChromeRecord>();
    if (header_bar != nullptr) record->header_bar = ObjectRef::retain(header_bar);
    for (GtkWidget* control : controls) record->window_controls.push_back(ObjectRef::retain(control));
    chrome_registry().chrome.insert(window, std::move(record));
}

void set_minimize_button(GtkWindow* window, bool shown) {
    std::optional<std::shared_ptr<ChromeRecord>> record = chrome_registry().chrome.get(window);
    if (!record) return;
    (*record)->show_minimize = shown;
    apply_decoration_layout(window, **record);
}

void set_maximize_button(GtkWindow* window, bool shown) {
    std::optional<std::shared_ptr<ChromeRecord>> record = chrome_registry().chrome.get(window);
    if (!record) return;
    (*record)->show_maximize = shown;
    apply_decoration_layout(window, **record);
}

void refresh_decoration_layout(GtkWindow* window) {
    std::optional<std::shared_ptr<ChromeRecord>> record = chrome_registry().chrome.get(window);
    if (record) apply_decoration_layout(window, **record);
}

std::string decoration_layout_for(std::string_view layout, bool deletable, bool show_minimize, bool show_maximize) {
    std::string out;
    std::size_t side_start = 0;
    for (bool first_side = true;; first_side = false) {
        const std::size_t side_end = layout.find(':', side_start);
        const std::string_view side = layout.substr(
            side_start, side_end == std::string_view::npos ? std::string_view::npos : side_end - side_start);
        if (!first_side) out += ':';
        bool first_name = true;
        std::size_t name_start = 0;
        while (true) {
            const std::size_t name_end = side.find(',', name_start);
            const std::string_view name = side.substr(
                name_start, name_end == std::string_view::npos ? std::string_view::npos : name_end - name_start);
            const bool dropped = (name == "close" && !deletable) || (name == "minimize" && !show_minimize) ||
                                 (name == "maximize" && !show_maximize);
            if (!dropped) {
                if (!first_name) out += ',';
                out += name;
                first_name = false;
            }
            if (name_end == std::string_view::npos) break;
            name_start = name_end + 1;
        }
        if (side_end == std::string_view::npos) break;
        side_start = side_end + 1;
    }
    return out;
}

void install_transparency_css() {
    ChromeRegistry& registry = chrome_registry();
    if (registry.transparency_css_tried) return;
    registry.transparency_css_tried = true;
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr) return;
    static constexpr char kCss[] =
        "window.qel-transparent, window.qel-transparent > * { background: none; box-shadow: none; }";
    ObjectRef provider = ObjectRef::adopt(gtk_css_provider_new());
    gtk_css_provider_load_from_data(provider.as<GtkCssProvider>(), kCss, static_cast<gssize>(std::strlen(kCss)));
    gtk_style_context_add_provider_for_display(display, provider.as<GtkStyleProvider>(),
                                               GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

}  // namespace qel_toolkit_gtk::shell
