#pragma once
// Menus from the core's menu items: a `GMenu` whose items name actions of a `GSimpleActionGroup`
// inserted as "qelmenu". Activating an item only reports its command id to the core (app level);
// standard edit and window items without a command use GTK's own actions.

#include "qel_toolkit_gtk/state.hpp"
#include "qel_core/menu/item.hpp"
#include "qel_toolkit_gtk/object_ref.hpp"
#include "qel_toolkit_gtk/toolkit.hpp"

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qel_toolkit_gtk {

inline constexpr const char* kMenuActionPrefix = "qelmenu";

// GTK accelerator syntax: "<Primary>", "<Shift>", "<Alt>", "<Control>" for the set flags, then the
// key ("Enter" is "Return", "Space" "space", a letter or digit in lower case, another character by
// its key name, longer names as given).
std::string accelerator_text(const qel_core::menu::Accelerator& accelerator);
// The model of `items` (a new `GMenu`); every command item adds its action "a<id>" to `actions`.
ObjectRef build_menu_model(const std::vector<qel_core::menu::MenuItem>& items, GActionMap* actions);
// The first Preferences item with a command, depth first.
std::optional<qel_core::menu::CommandId> find_preferences_command(const std::vector<qel_core::menu::MenuItem>& items);
// Binds the accelerator of every command item on the application.
void install_menu_accels(GtkApplication* application, const std::vector<qel_core::menu::MenuItem>& items);
// The window menu bar: actions on every window, accelerators, the "preferences" application
// action, and a menu bar above the main window's content. Nothing without a main window.
void install_menu_bar(GtkToolkit& toolkit, const std::vector<qel_core::menu::MenuItem>& items);

// A popover menu of `items` parented to `anchor`; it unparents itself after it closed.
GtkWidget* new_menu_popover(GtkWidget* anchor, const std::vector<qel_core::menu::MenuItem>& items);
// Points a popover at (x, y) of its parent (whole pixels, saturated) and pops it up.
void popup_at_point(GtkPopover* popover, double x, double y);

// A fixed context menu on `view` (secondary click or long press); an empty list removes it.
void attach_context_menu(GtkWidget* view, const std::vector<qel_core::menu::MenuItem>& items);
// A context menu computed at the press point on every secondary click or long press.
using PointMenuProvider = std::shared_ptr<const std::function<std::vector<qel_core::menu::MenuItem>(double, double)>>;
void attach_context_menu_fn(GtkWidget* view, PointMenuProvider provider);
// Whether the view shows a context menu (fixed or computed); its long presses are menus then.
bool has_context_menu(GtkWidget* view);

// A button with a menu provider opens the menu on click instead of reporting the click.
void set_button_action(GtkWidget* view, MenuBuilder provider);

// A button with a bound action runs it on click instead of reporting the click; a later action
// replaces it and none removes it. A view that is not a button drops the action.
using ButtonAction = std::shared_ptr<const std::function<void()>>;
void set_button_click_action(GtkWidget* view, ButtonAction action);
// Whether a click on the button runs a bound action.
bool has_button_click_action(GtkWidget* view);

}  // namespace qel_toolkit_gtk
