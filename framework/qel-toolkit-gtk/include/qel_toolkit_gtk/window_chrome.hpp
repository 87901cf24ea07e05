#pragma once
// What a window's frame does beyond showing its content: borders of undecorated windows resize
// the window, views marked as title areas move it (double click and the window menu as on a title
// bar), and the window-control buttons follow the window's closable flag and its minimize and
// maximize button flags.

#include <gtk/gtk.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qel_toolkit_gtk::shell {

// Pixels inside each edge that resize an undecorated window.
inline constexpr double kResizeBand = 6;

// The GdkSurfaceEdge a press at (x, y) of a width by height window resizes from: 0 north-west,
// 1 north, 2 north-east, 3 west, 4 east, 5 south-west, 6 south, 7 south-east; none inside.
std::optional<GdkSurfaceEdge> resize_edge_at(double x, double y, double width, double height);
// The resize cursor over that edge.
const char* resize_cursor_name(GdkSurfaceEdge edge);

// Border resizing for an undecorated window: a press in the band starts a resize, motion over the
// band shows the resize cursor (cleared once when the pointer leaves the band).
void install_border_resizing(GtkWindow* window);
// The two handlers, for windows and tests.
bool resize_edge_press(GtkGesture* gesture, double x, double y);
void resize_edge_hover(GtkWidget* widget, bool& cursor_set, double x, double y);

// Makes the view a title area of its window (drag to move, double click, secondary-click window
// menu), or stops it being one. Enabling twice leaves one pair of controllers.
void set_window_drag_region(GtkWidget* view, bool enabled);
// The desktop's title-bar double-click action ("toggle-maximize", "minimize" or "menu").
void titlebar_double_click(GtkWindow* window, GtkEventController* controller);
void show_window_menu(GtkWindow* window, GtkEventController* controller);
// Starts an interactive move of the view's window from (x, y) in the view.
void begin_window_move(GtkWidget* view, GtkGesture* gesture, guint button, double x, double y);

// The window's chrome: its header bar (none without a shown one) and the window controls of an
// overlay title bar, registered once when the window is built.
void register_window_chrome(GtkWindow* window, GtkWidget* header_bar, std::vector<GtkWidget*> controls);
// Window changes 8 and 9: show or hide the minimize or maximize button; both re-apply the layout.
void set_minimize_button(GtkWindow* window, bool shown);
void set_maximize_button(GtkWindow* window, bool shown);
// Recomputes the window-control layout from the desktop's layout and the window's flags.
void refresh_decoration_layout(GtkWindow* window);
// The desktop layout ("start:end", names separated by commas) without "close" when the window is
// not closable and without the hidden buttons; every separator and empty side stays.
std::string decoration_layout_for(std::string_view layout, bool deletable, bool show_minimize, bool show_maximize);

// Installs, once per thread and only when a display exists at the first call, the style that lets
// a transparent window show what lies behind it.
void install_transparency_css();

}  // namespace qel_toolkit_gtk::shell
