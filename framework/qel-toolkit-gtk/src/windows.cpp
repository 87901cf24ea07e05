// Application windows: building, chrome, content size, state and activity.

#include "qel_toolkit_gtk/windows.hpp"

#include <adwaita.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "qel/log.hpp"
#include "qel/saturating.hpp"
#include "qel_toolkit_gtk/app.hpp"
#include "qel_toolkit_gtk/events.hpp"
#include "qel_toolkit_gtk/ffi_guard.hpp"
#include "qel_toolkit_gtk/registries.hpp"
#include "qel_toolkit_gtk/state.hpp"
#include "qel_toolkit_gtk/window_chrome.hpp"
#include "windows_internal.hpp"

namespace qel_toolkit_gtk::shell {

namespace {

constexpr const char* kTarget = "qel_toolkit_gtk";

struct WindowRegistry {
    RefCell<std::vector<std::pair<WeakRef, std::shared_ptr<WindowStateRecord>>>> states;
    qel_spec::WidgetMap<double> overlay_insets;
};
WindowRegistry& registry() { return PerThread<WindowRegistry>::get(); }

int clamp_i32(double value) { return qel::saturating_cast<int>(value); }

void register_window_state(GtkWindow* window, std::uint64_t target) {
    auto states = registry().states.borrow_mut();
    std::erase_if(*states, [](const auto& entry) { return !entry.first.alive(); });
    states->emplace_back(WeakRef(window), std::make_shared<WindowStateRecord>(WindowStateRecord{target}));
}

void window_realized(GtkWindow* window) {
    GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window));
    if (surface == nullptr || !GDK_IS_TOPLEVEL(surface)) return;
    WeakRef weak_window(window);
    connect_guarded<void(GdkSurface*, GParamSpec*)>(surface, "notify::state", [weak_window](GdkSurface*, GParamSpec*) {
        if (ObjectRef live = weak_window.lock()) report_window_state(live.as<GtkWindow>(), false);
    });
}

// Lays the header bar, an overlay title bar or nothing over the content, and applies the
// description's window flags.
GtkWidget* build_window_chrome(GtkWindow* window, GtkWidget* header, GtkWidget* content,
                               const qel_spec::AppDescription& description) {
    GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    GtkWidget* top = column;
    int header_allowance = 0;
    std::vector<GtkWidget*> controls_made;
    if (description.title_bar_style == qel_spec::TitleBarStyle::HeaderBar) {
        gtk_box_append(GTK_BOX(column), header);
        window_toolbars().insert(window, ObjectRef::retain(header));
        int natural = 0;
        gtk_widget_measure(header, GTK_ORIENTATION_VERTICAL, -1, nullptr, &natural, nullptr, nullptr);
        header_allowance = natural;
    } else if (description.title_bar_style == qel_spec::TitleBarStyle::OverlayTitleBar) {
        int natural = 0;
        gtk_widget_measure(header, GTK_ORIENTATION_VERTICAL, -1, nullptr, &natural, nullptr, nullptr);
        if (natural <= 0) natural = kDefaultHeaderHeight;
        // The header goes unused: sunk and released.
        (void)ObjectRef::retain(header);
        top = gtk_overlay_new();
        gtk_overlay_set_child(GTK_OVERLAY(top), column);
        for (GtkPackType side : {GTK_PACK_START, GTK_PACK_END}) {
            GtkWidget* controls = gtk_window_controls_new(side);
            gtk_widget_set_size_request(controls, -1, natural);
            gtk_widget_set_halign(controls, side == GTK_PACK_START ? GTK_ALIGN_START : GTK_ALIGN_END);
            gtk_widget_set_valign(controls, GTK_ALIGN_START);
            gtk_widget_set_margin_start(controls, 6);
            gtk_widget_set_margin_end(controls, 6);
            gtk_widget_set_margin_top(controls, 6);
            gtk_widget_set_margin_bottom(controls, 6);
            gtk_overlay_add_overlay(GTK_OVERLAY(top), controls);
            controls_made.push_back(controls);
        }
        registry().overlay_insets.insert(window, natural);
    } else {
        // The header goes unused: sunk and released.
        (void)ObjectRef::retain(header);
    }
    gtk_box_append(GTK_BOX(column), content);
    gtk_window_set_resizable(window, description.resizable);
    if (!description.decorated) gtk_window_set_decorated(window, FALSE);
    if (description.background == qel_spec::WindowBackground::Transparent) {
        install_transparency_css();
        gtk_widget_add_css_class(GTK_WIDGET(window), "qel-transparent");
    }
    if (!gtk_window_get_decorated(window)) install_border_resizing(window);
    const bool shows_header = description.title_bar_style == qel_spec::TitleBarStyle::HeaderBar;
    register_window_chrome(window, shows_header ? header : nullptr, std::move(controls_made));
    if (description.min_window_size) {
        gtk_widget_set_size_request(GTK_WIDGET(window), clamp_i32(description.min_window_size->width),
                                    clamp_i32(description.min_window_size->height + header_allowance));
    }
    return top;
}

}  // namespace

std::string_view window_state_name(WindowState state) {
    switch (state) {
        case WindowState::Normal:
            return "Normal";
        case WindowState::Minimized:
            return "Minimized";
        case WindowState::Maximized:
            return "Maximized";
        case WindowState::Fullscreen:
            return "Fullscreen";
    }
    return "Normal";
}

CellAllocationCallback make_window_size_hook(std::uint64_t target, bool is_main) {
    auto last = std::make_shared<std::pair<int, int>>(0, 0);
    return std::make_shared<const std::function<void(int, int)>>([last, target, is_main](int width, int height) {
        if (width <= 0 || height <= 0) return;
        if (*last == std::pair{width, height}) return;
        *last = {width, height};
        emit_event(target, native_event::window_resize(width, height));
        if (is_main) layout_covers(width, height);
    });
}

AppWindow new_app_window(GtkApplication* application, const qel_spec::AppDescription& description, std::uint64_t target,
                         bool is_main) {
    GtkWidget* widget = adw_application_window_new(application);
    auto* window = GTK_WINDOW(widget);
    std::string title = description.title && *description.title ? (*description.title)()
                                                                : description.display_name.value_or(description.name);
    gtk_window_set_title(window, title.c_str());
    gtk_window_set_default_size(window, clamp_i32(description.window_size.width),
                                clamp_i32(description.window_size.height));

    GtkWidget* root = new_qel_fixed();
    GtkWidget* cell = new_fill_cell();
    gtk_widget_set_parent(root, cell);
    GtkWidget* toasts = adw_toast_overlay_new();
    adw_toast_overlay_set_child(ADW_TOAST_OVERLAY(toasts), cell);
    gtk_widget_set_vexpand(toasts, TRUE);
    GtkWidget* header = adw_header_bar_new();
    const bool has_header = description.title_bar_style == qel_spec::TitleBarStyle::HeaderBar;
    AppWindow built{ObjectRef::retain(widget), ObjectRef::retain(root),
                    has_header ? ObjectRef::retain(header) : ObjectRef()};
    adw_application_window_set_content(ADW_APPLICATION_WINDOW(widget),
                                       build_window_chrome(window, header, toasts, description));

    set_cell_allocation_callback(cell, make_window_size_hook(target, is_main));
    register_window_state(window, target);

    for (const char* property : {"notify::maximized", "notify::fullscreened"}) {
        connect_guarded<void(GtkWindow*, GParamSpec*)>(
            window, property, [](GtkWindow* changed, GParamSpec*) { report_window_state(changed, false); });
    }
    connect_guarded<void(GtkWindow*, GParamSpec*)>(window, "notify::is-active", [](GtkWindow* changed, GParamSpec*) {
        if (gtk_window_is_active(changed)) {
            remember_active_window(changed);
            if (auto record = window_state_record(changed)) record->minimize_pending = false;
        }
        report_window_state(changed, false);
    });
    connect_guarded<void(GtkWindow*)>(window, "realize", [](GtkWindow* realized) { window_realized(realized); });
    return built;
}

std::optional<int> header_height(GtkWindow* window) {
    std::optional<ObjectRef> header = window_toolbars().get(window);
    if (!header || !*header) return std::nullopt;
    int natural = 0;
    gtk_widget_measure(header->as<GtkWidget>(), GTK_ORIENTATION_VERTICAL, -1, nullptr, &natural, nullptr, nullptr);
    return natural;
}

std::optional<double> overlay_inset(GtkWindow* window) { return registry().overlay_insets.get(window); }

std::shared_ptr<WindowStateRecord> window_state_record(GtkWindow* window) {
    auto states = registry().states.borrow();
    for (const auto& [weak, record] : *states) {
        if (weak.lock().get() == window) return record;
    }
    return nullptr;
}

WindowState compute_window_state(GtkWindow* window, const WindowStateRecord& record) {
    if (record.minimize_pending) return WindowState::Minimized;
    GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window));
    if (surface != nullptr && GDK_IS_TOPLEVEL(surface) &&
        (gdk_toplevel_get_state(GDK_TOPLEVEL(surface)) & GDK_TOPLEVEL_STATE_MINIMIZED) != 0) {
        return WindowState::Minimized;
    }
    if (gtk_window_is_fullscreen(window)) return WindowState::Fullscreen;
    if (gtk_window_is_maximized(window)) return WindowState::Maximized;
    return WindowState::Normal;
}

void report_window_state(GtkWindow* window, bool force) {
    std::shared_ptr<WindowStateRecord> record = window_state_record(window);
    if (!record) return;
    const WindowState state = compute_window_state(window, *record);
    const bool changed = state != record->state;
    record->state = state;
    if (!changed && !force) return;
    QEL_LOG_DEBUG(kTarget, "gtk: window state {} {}", changed ? "now" : "settled at", window_state_name(state));
    emit_event(record->target, native_event::window_state(static_cast<std::uint8_t>(state)));
}

void remember_active_window(GtkWindow* window) { toolkit_state().last_active_window.borrow_mut()->set(window); }

ObjectRef last_active_window() { return toolkit_state().last_active_window.borrow()->lock(); }

GtkWindow* window_for_root(GtkToolkit& toolkit, GtkWidget* root_view) {
    if (root_view == nullptr) return nullptr;
    for (const SecondaryWindow& entry : toolkit.windows) {
        if (entry.root_view.get() == root_view) return entry.window.as<GtkWindow>();
    }
    if (toolkit.main_root_view.get() == root_view) {
        GtkRoot* root = gtk_widget_get_root(root_view);
        if (root != nullptr && GTK_IS_WINDOW(root)) return GTK_WINDOW(root);
    }
    return nullptr;
}

namespace {

// A window that draws its own frame without a compositor (`solid-csd`) spends part of its default
// size on that frame's border and padding, so its content would come out smaller than asked while
// the layout takes the asked size (a page over the content then leaves a strip of what lies under
// it uncovered). What the frame takes, measured from the last allocation against the surface, is
// added to the asked size. A frame with shadows keeps them outside the default size: nothing to add.
std::pair<int, int> solid_frame_extra(GtkWindow* window) {
    auto* widget = GTK_WIDGET(window);
    if (!gtk_widget_has_css_class(widget, "solid-csd")) return {0, 0};
    GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window));
    const int allocated_width = gtk_widget_get_width(widget);
    const int allocated_height = gtk_widget_get_height(widget);
    if (surface == nullptr || allocated_width <= 0 || allocated_height <= 0) return {0, 0};
    return {std::max(gdk_surface_get_width(surface) - allocated_width, 0),
            std::max(gdk_surface_get_height(surface) - allocated_height, 0)};
}

void set_content_default_size(GtkWindow* window, double width, double height) {
    const int header = header_height(window).value_or(0);
    const auto [extra_width, extra_height] = solid_frame_extra(window);
    gtk_window_set_default_size(window, round_length(width) + extra_width,
                                round_length(height + header) + extra_height);
}

}  // namespace

void set_window_size(GtkToolkit& toolkit, GtkWidget* root_view, double width, double height) {
    if (auto record = dialog_for_root(root_view)) {
        record->width = width;
        record->height = height;
        detail::size_dialog(*record);
        return;
    }
    GtkWindow* window = window_for_root(toolkit, root_view);
    if (window == nullptr) return;
    set_content_default_size(window, width, height);
}

void set_window_title(GtkToolkit& toolkit, GtkWidget* root_view, const std::string& title) {
    if (auto record = dialog_for_root(root_view)) {
        *record->title.borrow_mut() = title;
        ObjectRef dialog = *record->dialog.borrow();
        if (dialog) gtk_window_set_title(dialog.as<GtkWindow>(), title.c_str());
        return;
    }
    if (GtkWindow* window = window_for_root(toolkit, root_view)) gtk_window_set_title(window, title.c_str());
}

namespace {

bool on_wayland(GtkWindow* window) {
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
    return display != nullptr && g_strcmp0(G_OBJECT_TYPE_NAME(display), "GdkWaylandDisplay") == 0;
}

void change_state(GtkWindow* window, WindowState wanted) {
    std::shared_ptr<WindowStateRecord> record = window_state_record(window);
    if (!record) return;
    const WindowState current = compute_window_state(window, *record);
    switch (wanted) {
        case WindowState::Minimized:
            gtk_window_minimize(window);
            // This display never tells a window it was minimized.
            if (on_wayland(window)) {
                record->minimize_pending = true;
                report_window_state(window, false);
            }
            break;
        case WindowState::Maximized:
            if (current == WindowState::Fullscreen) gtk_window_unfullscreen(window);
            if (current == WindowState::Minimized) gtk_window_present(window);
            gtk_window_maximize(window);
            break;
        case WindowState::Fullscreen:
            if (current == WindowState::Minimized) gtk_window_present(window);
            gtk_window_fullscreen(window);
            break;
        default:
            if (current == WindowState::Fullscreen) gtk_window_unfullscreen(window);
            if (current == WindowState::Maximized) gtk_window_unmaximize(window);
            if (current == WindowState::Minimized) gtk_window_present(window);
            break;
    }
    WeakRef weak_window(window);
    add_timeout(1000, G_PRIORITY_DEFAULT, [weak_window] {
        if (ObjectRef live = weak_window.lock()) report_window_state(live.as<GtkWindow>(), true);
    });
}

void apply_window_request(GtkWindow* window, const WindowRequest& request) {
    const int header = header_height(window).value_or(0);
    switch (request.tag) {
        case WindowRequest::Tag::DefaultSize:
            if (request.width && request.height) set_content_default_size(window, *request.width, *request.height);
            break;
        case WindowRequest::Tag::MinimumSize:
            if (request.width && request.height) {
                gtk_widget_set_size_request(GTK_WIDGET(window), round_length(*request.width),
                                            round_length(*request.height + header));
            } else {
                gtk_widget_set_size_request(GTK_WIDGET(window), -1, -1);
            }
            break;
        case WindowRequest::Tag::Resizable:
            gtk_window_set_resizable(window, request.flag);
            break;
        case WindowRequest::Tag::MinimizeButton:
            set_minimize_button(window, request.flag);
            break;
        case WindowRequest::Tag::MaximizeButton:
            set_maximize_button(window, request.flag);
            break;
        case WindowRequest::Tag::Closable:
            gtk_window_set_deletable(window, request.flag);
            refresh_decoration_layout(window);
            break;
        case WindowRequest::Tag::Visible:
            if (request.flag) {
                gtk_window_present(window);
            } else {
                gtk_widget_set_visible(GTK_WIDGET(window), FALSE);
            }
            break;
        case WindowRequest::Tag::State:
            break;
    }
}

}  // namespace

void set_window_state(GtkToolkit& toolkit, GtkWidget* root_view, const WindowRequest& request) {
    if (dialog_for_root(root_view)) return;
    GtkWindow* window = window_for_root(toolkit, root_view);
    if (window == nullptr) return;
    if (request.tag == WindowRequest::Tag::State) {
        change_state(window, request.state);
    } else {
        apply_window_request(window, request);
    }
}

void present_window(GtkToolkit& toolkit, GtkWidget* root_view) {
    if (auto record = dialog_for_root(root_view)) {
        ObjectRef dialog = *record->dialog.borrow();
        if (record->presented && dialog) gtk_window_present(dialog.as<GtkWindow>());
        return;
    }
    if (GtkWindow* window = window_for_root(toolkit, root_view)) gtk_window_present(window);
}

}  // namespace qel_toolkit_gtk::shell
