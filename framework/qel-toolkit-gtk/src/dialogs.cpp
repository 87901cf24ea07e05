// Secondary windows and dialogs: opening, building, presenting and closing them.

#include <adwaita.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "qel/log.hpp"
#include "qel/saturating.hpp"
#include "qel_core/environment/size_classes.hpp"
#include "qel_spec/platform.hpp"
#include "qel_toolkit_gtk/a11y.hpp"
#include "qel_toolkit_gtk/app.hpp"
#include "qel_toolkit_gtk/events.hpp"
#include "qel_toolkit_gtk/ffi_guard.hpp"
#include "qel_toolkit_gtk/registries.hpp"
#include "qel_toolkit_gtk/state.hpp"
#include "qel_toolkit_gtk/windows.hpp"
#include "windows_internal.hpp"

namespace qel_toolkit_gtk::shell {

namespace {

constexpr const char* kShellTarget = "qel_toolkit_gtk::shell";
constexpr int kMinimumDialogWidth = 640;

GtkWidget* find_header_bar(GtkWidget* widget) {
    if (ADW_IS_HEADER_BAR(widget)) return widget;
    for (GtkWidget* child = gtk_widget_get_first_child(widget); child != nullptr;
         child = gtk_widget_get_next_sibling(child)) {
        if (GtkWidget* found = find_header_bar(child)) return found;
    }
    return nullptr;
}

void forget_dialog(const std::shared_ptr<ShellWindow>& record) {
    auto windows = shell_windows().borrow_mut();
    std::erase(*windows, record);
}

// What the dialog's closing does (the "closed" of a libadwaita dialog).
void dialog_closed(const std::shared_ptr<ShellWindow>& record) {
    if (record->closed) return;
    record->closed = true;
    forget_dialog(record);
    emit_event(record->window_key, native_event::window_active(false));
    if (record->parent_window) {
        if (auto parent = window_state_record(record->parent_window.as<GtkWindow>())) {
            emit_event(parent->target, native_event::window_active(true));
        }
    }
    emit_event(record->window_key, native_event::close_request());
}

void present_dialog(const std::shared_ptr<ShellWindow>& record) {
    ObjectRef dialog = *record->dialog.borrow();
    if (record->closed || record->presented || !dialog) return;
    record->presented = true;
    gtk_window_present(dialog.as<GtkWindow>());
    record->presented_at = qel_spec::monotonic_seconds();
    detail::size_dialog(*record);
}

void connect_dialog(GtkWindow* dialog, const std::shared_ptr<ShellWindow>& record) {
    std::weak_ptr<ShellWindow> weak = record;
    connect_guarded<gboolean(GtkWindow*)>(
        dialog, "close-request",
        [weak](GtkWindow*) -> gboolean {
            if (auto live = weak.lock()) dialog_closed(live);
            return FALSE;
        },
        FALSE);
    add_idle(G_PRIORITY_DEFAULT_IDLE, [weak] {
        if (auto live = weak.lock()) present_dialog(live);
    });
}

GtkWindow* main_window(GtkToolkit& toolkit) {
    if (!toolkit.main_root_view) return nullptr;
    GtkRoot* root = gtk_widget_get_root(toolkit.main_root_view.as<GtkWidget>());
    return root != nullptr && GTK_IS_WINDOW(root) ? GTK_WINDOW(root) : nullptr;
}

// The window a new dialog goes over; the first match wins.
GtkWindow* dialog_parent(GtkToolkit& toolkit) {
    for (const SecondaryWindow& entry : toolkit.windows) {
        if (gtk_window_is_active(entry.window.as<GtkWindow>())) return entry.window.as<GtkWindow>();
    }
    GtkWindow* main = main_window(toolkit);
    if (main != nullptr && gtk_window_is_active(main)) return main;
    ObjectRef last = last_active_window();
    if (last && gtk_widget_get_visible(last.as<GtkWidget>())) return last.as<GtkWindow>();
    for (auto it = toolkit.windows.rbegin(); it != toolkit.windows.rend(); ++it) {
        if (gtk_widget_get_visible(it->window.as<GtkWidget>())) return it->window.as<GtkWindow>();
    }
    return main;
}

}  // namespace

std::pair<int, int> dialog_content_size(double width, double height, int header_height) {
    const int content_width = std::max(round_length(width), kMinimumDialogWidth);
    return {content_width, round_length(height + header_height)};
}

namespace detail {

void size_dialog(const ShellWindow& record) {
    ObjectRef dialog = *record.dialog.borrow();
    if (!record.presented || !dialog) return;
    int header = 0;
    if (GtkWidget* bar = find_header_bar(dialog.as<GtkWidget>())) {
        gtk_widget_measure(bar, GTK_ORIENTATION_VERTICAL, -1, nullptr, &header, nullptr, nullptr);
        if (header <= 0) header = kDefaultHeaderHeight;
    }
    auto [width, height] = dialog_content_size(record.width, record.height, header);
    gtk_window_set_default_size(dialog.as<GtkWindow>(), width, height);
}

}  // namespace detail

std::shared_ptr<ShellWindow> dialog_for_root(GtkWidget* root_view) {
    if (root_view == nullptr) return nullptr;
    auto windows = shell_windows().borrow();
    for (const auto& record : *windows) {
        if (record->root_view.get() == root_view) return record;
    }
    return nullptr;
}

void build_dialog(const std::shared_ptr<ShellWindow>& record) {
    if (*record->dialog.borrow()) return;
    GtkWidget* dialog = adw_window_new();
    gtk_window_set_title(GTK_WINDOW(dialog), record->title.borrow()->c_str());
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    if (record->parent_window) attach_to_parent(GTK_WINDOW(dialog), record->parent_window.as<GtkWindow>());
    GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_box_append(GTK_BOX(column), adw_header_bar_new());
    GtkWidget* cell = new_fill_cell();
    gtk_widget_set_parent(record->root_view.as<GtkWidget>(), cell);
    const std::uint64_t key = record->window_key;
    set_cell_allocation_callback(
        cell, std::make_shared<const std::function<void(int, int)>>(
                  [key](int width, int height) { emit_event(key, native_event::window_resize(width, height)); }));
    GtkWidget* toasts = adw_toast_overlay_new();
    adw_toast_overlay_set_child(ADW_TOAST_OVERLAY(toasts), cell);
    gtk_widget_set_vexpand(toasts, TRUE);
    gtk_box_append(GTK_BOX(column), toasts);
    adw_window_set_content(ADW_WINDOW(dialog), column);
    *record->dialog.borrow_mut() = ObjectRef::retain(dialog);
    connect_dialog(GTK_WINDOW(dialog), record);
}

void attach_to_parent(GtkWindow* dialog, GtkWindow* parent) {
    if (dialog == nullptr || parent == nullptr) return;
    gtk_window_set_transient_for(dialog, parent);
    // One of the application's windows, it must not outlive the window it belongs to.
    gtk_window_set_destroy_with_parent(dialog, TRUE);
    if (GtkApplication* application = gtk_window_get_application(parent))
        gtk_window_set_application(dialog, application);
}

GtkWidget* dialog_window_for(std::uint64_t window_key) {
    std::shared_ptr<ShellWindow> record;
    {
        auto windows = shell_windows().borrow();
        for (const auto& entry : *windows) {
            if (entry->window_key == window_key) record = entry;
        }
    }
    if (!record || record->mode != ShellWindowKind::Preferences) return nullptr;
    ObjectRef existing = *record->dialog.borrow();
    if (existing) return ADW_IS_PREFERENCES_WINDOW(existing.get()) ? existing.as<GtkWidget>() : nullptr;
    GtkWidget* dialog = adw_preferences_window_new();
    // Its own search button and entry come without accessible names.
    name_unnamed_parts(dialog);
    gtk_window_set_title(GTK_WINDOW(dialog), record->title.borrow()->c_str());
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    if (record->parent_window) attach_to_parent(GTK_WINDOW(dialog), record->parent_window.as<GtkWindow>());
    *record->dialog.borrow_mut() = ObjectRef::retain(dialog);
    connect_dialog(GTK_WINDOW(dialog), record);
    return dialog;
}

std::optional<ObjectRef> open_window(GtkToolkit& toolkit, std::uint64_t window_key,
                                     const qel_spec::AppDescription& description, ShellWindowKind mode) {
    if (!toolkit.application) return std::nullopt;
    if (mode != ShellWindowKind::Window) {
        if (GtkWindow* parent = dialog_parent(toolkit)) {
            ObjectRef root = ObjectRef::retain(new_qel_fixed());
            auto record = std::make_shared<ShellWindow>();
            *record->title.borrow_mut() = description.title && *description.title
                                              ? (*description.title)()
                                              : description.display_name.value_or(description.name);
            record->width = description.window_size.width;
            record->height = description.window_size.height;
            record->window_key = window_key;
            record->root_view = root;
            record->parent_window = ObjectRef::retain(parent);
            record->mode = mode;
            shell_windows().borrow_mut()->push_back(record);
            if (mode == ShellWindowKind::Dialog) build_dialog(record);
            return root;
        }
    }
    AppWindow built = new_app_window(toolkit.application.as<GtkApplication>(), description, window_key, false);
    auto* window = built.window.as<GtkWindow>();
    if (std::optional<double> inset = overlay_inset(window)) {
        QEL_LOG_DEBUG(kShellTarget, "gtk: overlay title bar inset {}", *inset);
        qel_core::ambient::set_window_safe_area(qel_core::NodeId::from_u64(window_key),
                                                qel_core::ambient::SafeAreaInsets{*inset, 0, 0, 0});
    }
    // A dialog with nothing to go over stands alone, but keeps a dialog's fixed size.
    if (mode != ShellWindowKind::Window) gtk_window_set_resizable(window, FALSE);
    connect_guarded<gboolean(GtkWindow*)>(
        window, "close-request",
        [window_key](GtkWindow*) -> gboolean {
            emit_event(window_key, native_event::close_request());
            return FALSE;
        },
        FALSE);
    WeakRef weak_application(toolkit.application.get());
    connect_guarded<void(GtkWindow*, GParamSpec*)>(window, "notify::is-active",
                                                   [window_key, weak_application](GtkWindow* changed, GParamSpec*) {
                                                       const bool active = gtk_window_is_active(changed);
                                                       if (active) remember_active_window(changed);
                                                       emit_event(window_key, native_event::window_active(active));
                                                       add_idle(G_PRIORITY_DEFAULT_IDLE, [weak_application] {
                                                           if (ObjectRef live = weak_application.lock())
                                                               update_app_active(live.as<GApplication>());
                                                       });
                                                   });
    if (toolkit.menu_action_group) {
        gtk_widget_insert_action_group(GTK_WIDGET(window), "qelmenu", toolkit.menu_action_group.as<GActionGroup>());
    }
    if (!description.start_hidden) gtk_window_present(window);
    toolkit.windows.push_back(SecondaryWindow{built.window, built.root_view});
    return built.root_view;
}

void close_window(GtkToolkit& toolkit, GtkWidget* root_view) {
    if (auto record = dialog_for_root(root_view)) {
        if (record->closed) return;
        ObjectRef dialog = *record->dialog.borrow();
        if (dialog && record->presented) {
            gtk_window_close(dialog.as<GtkWindow>());
            return;
        }
        record->closed = true;
        forget_dialog(record);
        const std::uint64_t key = record->window_key;
        add_idle(G_PRIORITY_DEFAULT_IDLE, [key] { emit_event(key, native_event::close_request()); });
        return;
    }
    if (GtkWindow* window = window_for_root(toolkit, root_view)) gtk_window_close(window);
}

}  // namespace qel_toolkit_gtk::shell
