// Menus: models, actions and accelerators, the menu bar, popover menus and context menus.

#include "qel_toolkit_gtk/menus.hpp"

#include <adwaita.h>

#include <utility>
#include <vector>

#include "qel/gobject_ref.hpp"
#include "qel/saturating.hpp"
#include "qel_core/menu/menu.hpp"
#include "qel_localization/localizer.hpp"
#include "qel_spec/assets.hpp"
#include "qel_toolkit_gtk/events.hpp"
#include "qel_toolkit_gtk/ffi_guard.hpp"
#include "qel_toolkit_gtk/icons.hpp"
#include "qel_toolkit_gtk/widgets.hpp"

namespace qel_toolkit_gtk {

namespace {

using qel_core::menu::MenuAction;
using qel_core::menu::MenuItem;
using qel_core::menu::StandardAction;

struct RoleDefault {
    const char* label;
    const char* action;  // null: an item without a command is left out
};

RoleDefault role_default(StandardAction role) {
    switch (role) {
        case StandardAction::Cut:
            return {"Cut", "clipboard.cut"};
        case StandardAction::Copy:
            return {"Copy", "clipboard.copy"};
        case StandardAction::Paste:
            return {"Paste", "clipboard.paste"};
        case StandardAction::SelectAll:
            return {"Select All", "selection.select-all"};
        case StandardAction::Undo:
            return {"Undo", "text.undo"};
        case StandardAction::Redo:
            return {"Redo", "text.redo"};
        case StandardAction::Delete:
            return {"Delete", nullptr};
        case StandardAction::About:
            return {"About", nullptr};
        case StandardAction::Quit:
            return {"Quit", "app.quit"};
        case StandardAction::Preferences:
            return {"Preferences", nullptr};
        case StandardAction::Minimize:
            return {"Minimize", "window.minimize"};
        case StandardAction::Close:
            return {"Close", "window.close"};
        case StandardAction::Fullscreen:
            return {"Full Screen", nullptr};
        case StandardAction::NewWindow:
            return {"New Window", nullptr};
        case StandardAction::CheckForUpdates:
            return {"Check for Updates\u2026", nullptr};
        case StandardAction::None:
            break;
    }
    return {"", nullptr};
}

std::string item_label(const MenuAction& action) {
    if (!action.label.empty() || action.standard_action == qel_core::menu::kNoStandardAction) return action.label;
    return role_default(action.standard_action).label;
}

std::string action_name(qel_core::menu::CommandId command) { return "a" + std::to_string(command); }

// The item's icon, serialised; none when the symbol has no themed icon or the image is nowhere.
qel::GVariantHandle serialised_icon(const qel_core::menu::MenuIcon& icon) {
    using Kind = qel_core::menu::MenuIcon::Kind;
    ObjectRef made;
    if (icon.kind == Kind::Symbol) {
        if (std::optional<std::string> name = icon_theme_has(icon.symbol)) {
            made = ObjectRef::adopt(g_themed_icon_new(name->c_str()));
        }
    } else if (icon.kind == Kind::Named) {
        std::optional<std::filesystem::path> path = qel_spec::vector_svg_path(icon.name);
        if (!path) path = qel_spec::image_path(icon.name);
        if (path) {
            ObjectRef file = ObjectRef::adopt(g_file_new_for_path(path->c_str()));
            made = ObjectRef::adopt(g_file_icon_new(file.as<GFile>()));
        }
    }
    return qel::GVariantHandle(made ? g_icon_serialize(made.as<GIcon>()) : nullptr);
}

void add_command_action(GActionMap* actions, const MenuAction& item) {
    const std::string name = action_name(item.command);
    ObjectRef owned;
    if (item.check_state == qel_core::menu::CheckState::None) {
        owned = ObjectRef::adopt(g_simple_action_new(name.c_str(), nullptr));
    } else {
        owned = ObjectRef::adopt(g_simple_action_new_stateful(
            name.c_str(), nullptr, g_variant_new_boolean(item.check_state == qel_core::menu::CheckState::On)));
        // The mark changes only when the core sends a new menu.
        connect_guarded<void(GSimpleAction*, GVariant*)>(owned.get(), "change-state", [](GSimpleAction*, GVariant*) {});
    }
    auto* action = owned.as<GSimpleAction>();
    g_simple_action_set_enabled(action, item.enabled);
    const qel_core::menu::CommandId command = item.command;
    connect_guarded<void(GSimpleAction*, GVariant*)>(action, "activate", [command](GSimpleAction*, GVariant*) {
        emit_event(qel_core::kAppTarget, native_event::command(command));
    });
    g_action_map_add_action(actions, G_ACTION(action));
}

// Appends the items to `open_section`; a separator closes it into `root` and opens a new one.
void append_items(GMenu* root, ObjectRef& open_section, const std::vector<MenuItem>& items, GActionMap* actions) {
    for (const MenuItem& entry : items) {
        auto* section = open_section.as<GMenu>();
        if (entry.is_separator()) {
            if (g_menu_model_get_n_items(G_MENU_MODEL(section)) > 0) {
                g_menu_append_section(root, nullptr, G_MENU_MODEL(section));
                open_section = ObjectRef::adopt(g_menu_new());
            }
        } else if (const auto* submenu = entry.submenu()) {
            ObjectRef model = build_menu_model(submenu->items, actions);
            g_menu_append_submenu(section, submenu->title.c_str(), model.as<GMenuModel>());
        } else if (const MenuAction* action = entry.action()) {
            const std::string label = item_label(*action);
            if (action->command == 0) {
                if (action->standard_action == qel_core::menu::kNoStandardAction) continue;
                const RoleDefault standard = role_default(action->standard_action);
                if (standard.action != nullptr) g_menu_append(section, label.c_str(), standard.action);
                continue;
            }
            add_command_action(actions, *action);
            const std::string detailed = std::string(kMenuActionPrefix) + "." + action_name(action->command);
            ObjectRef item = ObjectRef::adopt(g_menu_item_new(label.c_str(), detailed.c_str()));
            if (action->accelerator) {
                g_menu_item_set_attribute(item.as<GMenuItem>(), "accel", "s",
                                          accelerator_text(*action->accelerator).c_str());
            }
            if (qel::GVariantHandle icon = serialised_icon(action->icon)) {
                g_menu_item_set_attribute_value(item.as<GMenuItem>(), "icon", icon.get());
            }
            g_menu_append_item(section, item.as<GMenuItem>());
        }
    }
}

template <class Visit>
void for_each_command_item(const std::vector<MenuItem>& items, Visit&& visit) {
    qel_core::menu::for_each_action(items, [&](const MenuAction& action) {
        if (action.command != 0) visit(action);
    });
}

struct MenuState {
    WeakRef menu_bar;
    WeakRef primary_menu;
    qel_spec::WidgetMap<ObjectRef> context_popovers;
    qel_spec::WidgetMap<PointMenuProvider> point_providers;
    qel_spec::WidgetMap<bool> context_gestures;
    qel_spec::WidgetMap<ButtonAction> button_actions;
};
MenuState& menu_state() { return PerThread<MenuState>::get(); }

// A popover parented to a view leaves it when the view is disposed. GTK does not unparent
// foreign children of most widgets, and a widget finalised with children still attached is a
// fault (an open menu's deferred unparent after "closed" comes too late for that).
void leave_anchor_on_destroy(GtkWidget* popover, GtkWidget* anchor) {
    connect_guarded<void(GtkWidget*)>(anchor, "destroy", [weak = WeakRef(popover)](GtkWidget* destroyed) {
        ObjectRef live = weak.lock();
        if (live && gtk_widget_get_parent(live.as<GtkWidget>()) == destroyed) gtk_widget_unparent(live.as<GtkWidget>());
    });
}

void insert_actions(GtkWidget* widget, GActionGroup* group) {
    gtk_widget_insert_action_group(widget, kMenuActionPrefix, group);
}

// A menu popover of `items` on `anchor`, whose actions the anchor carries.
GtkWidget* parented_menu_popover(GtkWidget* anchor, const std::vector<MenuItem>& items) {
    ObjectRef group = ObjectRef::adopt(g_simple_action_group_new());
    ObjectRef model = build_menu_model(items, G_ACTION_MAP(group.get()));
    insert_actions(anchor, group.as<GActionGroup>());
    GtkWidget* popover = gtk_popover_menu_new_from_model(model.as<GMenuModel>());
    gtk_widget_set_parent(popover, anchor);
    leave_anchor_on_destroy(popover, anchor);
    gtk_popover_set_has_arrow(GTK_POPOVER(popover), FALSE);
    return popover;
}

// The window's column (header bar, then content) that stands in for a toolbar view.
GtkWidget* toolbar_column_of(GtkWidget* view) {
    for (GtkWidget* widget = view != nullptr ? gtk_widget_get_parent(view) : nullptr; widget != nullptr;
         widget = gtk_widget_get_parent(widget)) {
        GtkWidget* first = gtk_widget_get_first_child(widget);
        if (GTK_IS_BOX(widget) && first != nullptr && ADW_IS_HEADER_BAR(first)) return widget;
    }
    return nullptr;
}

void pop_context_menu(GtkWidget* view, double x, double y) {
    if (std::optional<ObjectRef> popover = menu_state().context_popovers.get(view)) {
        popup_at_point(popover->as<GtkPopover>(), x, y);
        return;
    }
    std::optional<PointMenuProvider> provider = menu_state().point_providers.get(view);
    if (!provider || !*provider) return;
    std::vector<MenuItem> items = (**provider)(x, y);
    if (items.empty()) return;
    popup_at_point(GTK_POPOVER(new_menu_popover(view, items)), x, y);
}

void ensure_context_gestures(GtkWidget* view) {
    if (menu_state().context_gestures.contains(view)) return;
    menu_state().context_gestures.insert(view, true);
    input::mark_targetable(view);
    GtkGesture* secondary = gtk_gesture_click_new();
    gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(secondary), GDK_BUTTON_SECONDARY);
    connect_guarded<void(GtkGestureClick*, int, double, double)>(
        secondary, "pressed", [](GtkGestureClick* gesture, int, double x, double y) {
            if (GtkWidget* widget = gtk_event_controller_get_widget(GTK_EVENT_CONTROLLER(gesture)))
                pop_context_menu(widget, x, y);
        });
    gtk_widget_add_controller(view, GTK_EVENT_CONTROLLER(secondary));
    GtkGesture* long_press = gtk_gesture_long_press_new();
    connect_guarded<void(GtkGestureLongPress*, double, double)>(
        long_press, "pressed", [](GtkGestureLongPress* gesture, double x, double y) {
            if (GtkWidget* widget = gtk_event_controller_get_widget(GTK_EVENT_CONTROLLER(gesture)))
                pop_context_menu(widget, x, y);
        });
    gtk_widget_add_controller(view, GTK_EVENT_CONTROLLER(long_press));
}

void show_button_menu(GtkWidget* button) {
    std::optional<MenuBuilder> provider = toolkit_state().button_menus.get(button);
    if (!provider || !*provider) return;
    std::vector<MenuItem> items = (**provider)();
    if (items.empty() || !toolkit_state().button_menus.contains(button)) return;
    GtkWidget* popover = new_menu_popover(button, items);
    gtk_popover_set_position(GTK_POPOVER(popover), GTK_POS_BOTTOM);
    GdkRectangle area{0, 0, gtk_widget_get_width(button), gtk_widget_get_height(button)};
    gtk_popover_set_pointing_to(GTK_POPOVER(popover), &area);
    gtk_popover_popup(GTK_POPOVER(popover));
}

// The primary menu: loose top-level items in one section, each submenu's items in a section of
// their own.
ObjectRef primary_menu_model(const std::vector<MenuItem>& items, GActionMap* actions) {
    ObjectRef root = ObjectRef::adopt(g_menu_new());
    std::vector<MenuItem> loose;
    auto add_section = [&](const std::vector<MenuItem>& section_items) {
        if (section_items.empty()) return;
        ObjectRef section = build_menu_model(section_items, actions);
        g_menu_append_section(root.as<GMenu>(), nullptr, section.as<GMenuModel>());
    };
    for (const MenuItem& entry : items) {
        if (const auto* submenu = entry.submenu()) {
            add_section(std::exchange(loose, {}));
            add_section(submenu->items);
        } else {
            loose.push_back(entry);
        }
    }
    add_section(loose);
    return root;
}

}  // namespace

std::string accelerator_text(const qel_core::menu::Accelerator& accelerator) {
    std::string text;
    if (accelerator.primary) text += "<Primary>";
    if (accelerator.shift) text += "<Shift>";
    if (accelerator.alt) text += "<Alt>";
    if (accelerator.control) text += "<Control>";
    const std::string& key = accelerator.key;
    if (key == "Enter" || key == "Return") return text + "Return";
    if (key == "Space") return text + "space";
    // Each name binds its own key: Backspace erases backwards, Delete forwards.
    if (key == "Backspace") return text + "BackSpace";
    if (key == "Delete") return text + "Delete";
    if (key.empty() || !g_utf8_validate(key.data(), static_cast<gssize>(key.size()), nullptr) ||
        g_utf8_strlen(key.c_str(), static_cast<gssize>(key.size())) != 1) {
        return text + key;
    }
    const gunichar c = g_utf8_get_char(key.c_str());
    if (c < 0x80 && g_ascii_isalnum(static_cast<char>(c))) {
        return text + static_cast<char>(g_ascii_tolower(static_cast<char>(c)));
    }
    const guint keyval = gdk_unicode_to_keyval(c);
    if (const char* name = gdk_keyval_name(keyval)) return text + name;
    qel::GMemory<char> lower(g_utf8_strdown(key.c_str(), static_cast<gssize>(key.size())));
    text += lower.get();
    return text;
}

ObjectRef build_menu_model(const std::vector<MenuItem>& items, GActionMap* actions) {
    ObjectRef root = ObjectRef::adopt(g_menu_new());
    ObjectRef section = ObjectRef::adopt(g_menu_new());
    append_items(root.as<GMenu>(), section, items, actions);
    if (g_menu_model_get_n_items(section.as<GMenuModel>()) > 0)
        g_menu_append_section(root.as<GMenu>(), nullptr, section.as<GMenuModel>());
    return root;
}

std::optional<qel_core::menu::CommandId> find_preferences_command(const std::vector<MenuItem>& items) {
    std::optional<qel_core::menu::CommandId> found;
    for_each_command_item(items, [&](const MenuAction& action) {
        if (!found && action.standard_action == StandardAction::Preferences) {
            found = action.command;
        }
    });
    return found;
}

void install_menu_accels(GtkApplication* application, const std::vector<MenuItem>& items) {
    for_each_command_item(items, [&](const MenuAction& action) {
        if (!action.accelerator) return;
        const std::string detailed = std::string(kMenuActionPrefix) + "." + action_name(action.command);
        const std::string accel = accelerator_text(*action.accelerator);
        const char* accels[] = {accel.c_str(), nullptr};
        gtk_application_set_accels_for_action(application, detailed.c_str(), accels);
    });
}

void install_menu_bar(GtkToolkit& toolkit, const std::vector<MenuItem>& items) {
    const std::vector<MenuItem> arranged =
        qel_core::menu::menu_bar_with_standard_menus(qel_core::menu::MenuBarStyle::Help, items);
    GtkWidget* root_view = toolkit.main_root_view.as<GtkWidget>();
    GtkRoot* root = root_view != nullptr ? gtk_widget_get_root(root_view) : nullptr;
    if (root == nullptr || !GTK_IS_WINDOW(root)) return;
    GtkApplication* application = gtk_window_get_application(GTK_WINDOW(root));
    if (application == nullptr) return;

    ObjectRef group = ObjectRef::adopt(g_simple_action_group_new());
    ObjectRef model = build_menu_model(arranged, G_ACTION_MAP(group.get()));
    insert_actions(GTK_WIDGET(root), group.as<GActionGroup>());
    for (const SecondaryWindow& window : toolkit.windows) {
        if (window.window) insert_actions(window.window.as<GtkWidget>(), group.as<GActionGroup>());
    }
    toolkit.menu_action_group = group;
    install_menu_accels(application, arranged);

    if (std::optional<qel_core::menu::CommandId> command = find_preferences_command(arranged)) {
        ObjectRef preferences = ObjectRef::adopt(g_simple_action_new("preferences", nullptr));
        const qel_core::menu::CommandId id = *command;
        connect_guarded<void(GSimpleAction*, GVariant*)>(
            preferences.get(), "activate",
            [id](GSimpleAction*, GVariant*) { emit_event(qel_core::kAppTarget, native_event::command(id)); });
        g_action_map_add_action(G_ACTION_MAP(application), preferences.as<GAction>());
    }

    GtkWidget* column = toolbar_column_of(root_view);
    if (column == nullptr) return;
    MenuState& state = menu_state();
    // A window with a header bar keeps its menu there, as GTK programs do: one primary menu (F10)
    // at the bar's end, whose sections are the app's own menus. GTK's text widgets bring their
    // own edit menus, so the standard Edit and View menus stay out of it.
    if (GtkWidget* header = gtk_widget_get_first_child(column); header != nullptr && ADW_IS_HEADER_BAR(header)) {
        if (ObjectRef old = state.primary_menu.lock(); old && gtk_widget_get_parent(old.as<GtkWidget>()) != nullptr) {
            adw_header_bar_remove(ADW_HEADER_BAR(header), old.as<GtkWidget>());
        }
        GtkWidget* button = gtk_menu_button_new();
        gtk_menu_button_set_icon_name(GTK_MENU_BUTTON(button), "open-menu-symbolic");
        gtk_menu_button_set_primary(GTK_MENU_BUTTON(button), TRUE);
        gtk_widget_set_name(button, "qel-primary-menu");
        const std::string title = qel_localization::tr("qel_menu");
        gtk_widget_set_tooltip_text(button, title.c_str());
        // An icon is all it shows: a screen reader names it by its tooltip's words.
        gtk_accessible_update_property(GTK_ACCESSIBLE(button), GTK_ACCESSIBLE_PROPERTY_LABEL, title.c_str(), -1);
        // The menu's popover is built when it first opens, not before the window's first frame.
        auto* primary = new ObjectRef(primary_menu_model(items, G_ACTION_MAP(group.get())));
        gtk_menu_button_set_create_popup_func(
            GTK_MENU_BUTTON(button),
            [](GtkMenuButton* opened, gpointer model) {
                ffi_guard(
                    [&] { gtk_menu_button_set_menu_model(opened, static_cast<ObjectRef*>(model)->as<GMenuModel>()); });
            },
            primary, [](gpointer model) { delete static_cast<ObjectRef*>(model); });
        adw_header_bar_pack_end(ADW_HEADER_BAR(header), button);
        state.primary_menu.set(button);
        return;
    }
    if (ObjectRef old = state.menu_bar.lock(); old && gtk_widget_get_parent(old.as<GtkWidget>()) == column) {
        gtk_box_remove(GTK_BOX(column), old.as<GtkWidget>());
    }
    GtkWidget* bar = gtk_popover_menu_bar_new_from_model(model.as<GMenuModel>());
    gtk_box_insert_child_after(GTK_BOX(column), bar, gtk_widget_get_first_child(column));
    state.menu_bar.set(bar);
}

GtkWidget* new_menu_popover(GtkWidget* anchor, const std::vector<MenuItem>& items) {
    GtkWidget* popover = parented_menu_popover(anchor, items);
    connect_guarded<void(GtkPopover*)>(popover, "closed", [](GtkPopover* closed) {
        // Not during the signal: GTK still uses the popover while it emits "closed".
        ObjectRef held = ObjectRef::retain(closed);
        add_idle(G_PRIORITY_DEFAULT_IDLE, [held] {
            if (gtk_widget_get_parent(held.as<GtkWidget>()) != nullptr) gtk_widget_unparent(held.as<GtkWidget>());
        });
    });
    return popover;
}

void popup_at_point(GtkPopover* popover, double x, double y) {
    GdkRectangle area{qel::saturating_cast<int>(std::trunc(x)), qel::saturating_cast<int>(std::trunc(y)), 1, 1};
    gtk_popover_set_pointing_to(popover, &area);
    gtk_popover_popup(popover);
}

void attach_context_menu(GtkWidget* view, const std::vector<MenuItem>& items) {
    if (view == nullptr) return;
    if (std::optional<ObjectRef> old = menu_state().context_popovers.remove(view)) {
        if (gtk_widget_get_parent(old->as<GtkWidget>()) != nullptr) gtk_widget_unparent(old->as<GtkWidget>());
    }
    if (items.empty()) return;
    GtkWidget* popover = parented_menu_popover(view, items);
    menu_state().context_popovers.insert(view, ObjectRef::retain(popover));
    ensure_context_gestures(view);
}

void attach_context_menu_fn(GtkWidget* view, PointMenuProvider provider) {
    if (view == nullptr) return;
    menu_state().point_providers.insert(view, std::move(provider));
    ensure_context_gestures(view);
}

bool has_context_menu(GtkWidget* view) {
    return menu_state().context_popovers.contains(view) || menu_state().point_providers.contains(view);
}

void set_button_action(GtkWidget* view, MenuBuilder provider) {
    if (view == nullptr || !GTK_IS_BUTTON(view)) return;
    const bool first = !toolkit_state().button_menus.contains(view);
    toolkit_state().button_menus.insert(view, std::move(provider));
    gtk_accessible_update_property(GTK_ACCESSIBLE(view), GTK_ACCESSIBLE_PROPERTY_HAS_POPUP, TRUE, -1);
    if (!first) return;
    connect_guarded<void(GtkButton*)>(view, "clicked", [](GtkButton* button) { show_button_menu(GTK_WIDGET(button)); });
}

void set_button_click_action(GtkWidget* view, ButtonAction action) {
    if (view == nullptr || !GTK_IS_BUTTON(view)) return;
    if (!action) {
        (void)menu_state().button_actions.remove(view);
        return;
    }
    const bool first = !menu_state().button_actions.contains(view);
    (void)menu_state().button_actions.insert(view, std::move(action));
    if (!first) return;
    connect_guarded<void(GtkButton*)>(view, "clicked", [](GtkButton* button) {
        std::optional<ButtonAction> bound = menu_state().button_actions.get(button);
        if (bound && *bound) (**bound)();
    });
}

bool has_button_click_action(GtkWidget* view) {
    return view != nullptr && PerThread<MenuState>::alive() && menu_state().button_actions.contains(view);
}

}  // namespace qel_toolkit_gtk
