#pragma once
// Windows and dialogs. A window is an application window (the main one built at start-up, or a
// secondary one) or a dialog shown over a parent window. Each reports its content size, its active
// state, its close requests and its state (normal, minimized, maximized, fullscreen) to the core.
//
// libadwaita 1.2 has no AdwDialog, AdwToolbarView or AdwPreferencesDialog: a dialog is a modal
// AdwWindow transient for its parent with its own header (its "close-request" does what the
// dialog's "closed" would), a toolbar view is a vertical box (header bar, then the content), and a
// preferences dialog is an AdwPreferencesWindow.

#include "qel_core/toolbar/items.hpp"
#include "qel_spec/app.hpp"
#include "qel_toolkit_gtk/borrow.hpp"
#include "qel_toolkit_gtk/object_ref.hpp"
#include "qel_toolkit_gtk/toolkit.hpp"
#include "qel_toolkit_gtk/widgets.hpp"

#include <gtk/gtk.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qel_toolkit_gtk::shell {

enum class WindowState : std::uint8_t { Normal = 0, Minimized = 1, Maximized = 2, Fullscreen = 3 };
std::string_view window_state_name(WindowState state);

struct WindowStateRecord {
    std::uint64_t target = 0;
    WindowState state = WindowState::Normal;
    bool minimize_pending = false;
};

// What the shell opens for the tree's window flag byte (0, 1 or 2): a window of its own, a
// preferences dialog or a plain dialog.
enum class ShellWindowKind : std::uint8_t { Window = 0, Preferences = 1, Dialog = 2 };

// One dialog in the per-thread dialog list.
struct ShellWindow {
    RefCell<std::string> title;
    RefCell<ObjectRef> dialog;  // built on demand
    double width = 0;
    double height = 0;
    std::optional<double> presented_at;
    std::uint64_t window_key = 0;
    ObjectRef root_view;
    ObjectRef parent_window;
    bool presented = false;
    bool closed = false;
    ShellWindowKind mode = ShellWindowKind::Dialog;
};

struct AppWindow {
    ObjectRef window;
    ObjectRef root_view;
    ObjectRef header_bar;  // empty without one
};

// Builds an application window: window, its root QelFixed inside a fill cell that reports the
// content size, header bar and chrome. `target` receives the window's events (the app for the main
// window).
AppWindow new_app_window(GtkApplication* application, const qel_spec::AppDescription& description, std::uint64_t target,
                         bool is_main);
// The natural height of the window's header bar, none without one.
std::optional<int> header_height(GtkWindow* window);
// The overlay title bar's inset of a window built with that style.
std::optional<double> overlay_inset(GtkWindow* window);

// The window whose root view this is: a secondary window, else the main window (from the main root
// view). None for a dialog's root or an unknown view.
GtkWindow* window_for_root(GtkToolkit& toolkit, GtkWidget* root_view);
// The dialog record whose root view this is.
std::shared_ptr<ShellWindow> dialog_for_root(GtkWidget* root_view);

// Opens a window or a dialog and answers its root view; none when the application does not exist
// yet.
std::optional<ObjectRef> open_window(GtkToolkit& toolkit, std::uint64_t window_key,
                                     const qel_spec::AppDescription& description, ShellWindowKind mode);
// Builds the dialog of a record that has none (the first child attached to its root does this).
void build_dialog(const std::shared_ptr<ShellWindow>& record);
// The preferences window of a preferences dialog, made when needed; none for any other key.
GtkWidget* dialog_window_for(std::uint64_t window_key);
// Keeps a dialog above its parent and makes it one of the parent's application's windows, so the
// application's shortcuts (Ctrl+Q, Ctrl+,) work while the dialog has the focus.
void attach_to_parent(GtkWindow* dialog, GtkWindow* parent);

void set_window_size(GtkToolkit& toolkit, GtkWidget* root_view, double width, double height);
void set_window_title(GtkToolkit& toolkit, GtkWidget* root_view, const std::string& title);

// A window request: a state change, the default or minimum size, or one of the window's flags
// (resizable, the minimize and maximize buttons, closable, visible). Any other tag is accepted and
// ignored.
struct WindowRequest {
    enum class Tag : std::uint8_t {
        State = 0,
        DefaultSize = 2,
        MinimumSize = 3,
        Resizable = 7,
        MinimizeButton = 8,
        MaximizeButton = 9,
        Closable = 10,
        Visible = 11,
    };
    Tag tag = Tag::State;
    WindowState state = WindowState::Normal;
    std::optional<double> width;
    std::optional<double> height;
    bool flag = false;
};
void set_window_state(GtkToolkit& toolkit, GtkWidget* root_view, const WindowRequest& request);
void present_window(GtkToolkit& toolkit, GtkWidget* root_view);
void close_window(GtkToolkit& toolkit, GtkWidget* root_view);

// The computed state of a window, and its report to the record's target (when it changed or when
// forced).
WindowState compute_window_state(GtkWindow* window, const WindowStateRecord& record);
void report_window_state(GtkWindow* window, bool force);
std::shared_ptr<WindowStateRecord> window_state_record(GtkWindow* window);

// The last window that became active, while it lives.
void remember_active_window(GtkWindow* window);
ObjectRef last_active_window();

// The content-size hook of a window's root cell: reports each new positive size once to `target`;
// the main window's also lays the covers out for the new size.
CellAllocationCallback make_window_size_hook(std::uint64_t target, bool is_main);

// Dialog sizing: content width = the requested width rounded, at least 640; content height = the
// requested height plus the header allowance, rounded; both clamped.
std::pair<int, int> dialog_content_size(double width, double height, int header_height);

}  // namespace qel_toolkit_gtk::shell
