#pragma once
// The menu records the native side builds menus from (menu bar, toolbar menus, context menus,
// the launcher menu). Items reach app behaviour only through command ids.

#include "qel_spec/symbols.hpp"
#include "qel_core/tree/element_id.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace qel_core::menu {

// 0 means "no command" and is never issued.
using CommandId = std::uint64_t;

// A keyboard shortcut: a key name ("Enter", "Space", "Delete") or one character, and modifiers.
struct Accelerator {
    std::string key;
    bool primary = false;  // the platform's main shortcut modifier
    bool shift = false;
    bool alt = false;
    bool control = false;  // the Control key itself
    friend bool operator==(const Accelerator&, const Accelerator&) = default;
};

// None, a built-in symbol or a named image/vector asset.
struct MenuIcon {
    enum class Kind : std::uint8_t { None = 0, Symbol = 1, Named = 2 };
    Kind kind = Kind::None;
    qel_spec::Symbol symbol = qel_spec::Symbol::Add;
    std::string name;

    static MenuIcon none() { return {}; }
    static MenuIcon of_symbol(qel_spec::Symbol symbol) { return MenuIcon{Kind::Symbol, symbol, {}}; }
    static MenuIcon named(std::string asset) { return MenuIcon{Kind::Named, qel_spec::Symbol::Add, std::move(asset)}; }

    // Both none, the same symbol, or equal names; the unused fields never matter.
    friend bool operator==(const MenuIcon& a, const MenuIcon& b) {
        if (a.kind != b.kind) return false;
        if (a.kind == Kind::Symbol) return a.symbol == b.symbol;
        if (a.kind == Kind::Named) return a.name == b.name;
        return true;
    }
};

enum class StandardAction : std::uint8_t {
    Cut = 0,
    Copy = 1,
    Paste = 2,
    SelectAll = 3,
    Undo = 4,
    Redo = 5,
    Delete = 6,
    About = 7,
    Quit = 8,
    Preferences = 9,
    Minimize = 10,
    Close = 11,
    Fullscreen = 12,
    NewWindow = 13,
    CheckForUpdates = 14,
    // An app's own action.
    None = 255,
};
inline constexpr StandardAction kNoStandardAction = StandardAction::None;
// The action's key ("qel_cut", ...), also matched by the automation layer; empty for None and
// unknown codes.
std::string_view standard_action_name(StandardAction action);

// None marks an app's own submenu; the others are the standard menus a menu bar places itself.
enum class StandardMenu : std::uint8_t {
    File = 0,
    Edit = 1,
    View = 2,
    Extra = 3,
    Window = 4,
    Help = 5,
    None = 255,
};
inline constexpr StandardMenu kNotStandardMenu = StandardMenu::None;

// Check state of an action item: unchecked, checked, or not a checkable item at all.
enum class CheckState : std::uint8_t { Off = 0, On = 1, None = 2 };

struct MenuItem;

struct MenuAction {
    // Empty: the backend's default label of the item's standard action.
    std::string label;
    std::optional<std::string> element_id;
    std::optional<Accelerator> accelerator;
    MenuIcon icon;
    CommandId command = 0;
    bool enabled = true;
    CheckState check_state = CheckState::None;
    StandardAction standard_action = kNoStandardAction;
    friend bool operator==(const MenuAction&, const MenuAction&) = default;
};

struct MenuSubmenu {
    std::string title;
    std::vector<MenuItem> items;
    StandardMenu kind = kNotStandardMenu;
    friend bool operator==(const MenuSubmenu&, const MenuSubmenu&);
};

struct MenuSeparator {
    friend bool operator==(const MenuSeparator&, const MenuSeparator&) = default;
};

// Action, Submenu or Separator (tags 0, 1, 2).
struct MenuItem {
    enum class Tag : std::uint8_t { Action = 0, Submenu = 1, Separator = 2 };
    std::variant<MenuAction, MenuSubmenu, MenuSeparator> value;

    MenuItem() : value(MenuSeparator{}) {}
    MenuItem(MenuAction action) : value(std::move(action)) {}
    MenuItem(MenuSubmenu submenu) : value(std::move(submenu)) {}
    MenuItem(MenuSeparator separator) : value(separator) {}

    static MenuItem separator() { return MenuItem{MenuSeparator{}}; }

    Tag tag() const {
        if (std::holds_alternative<MenuAction>(value)) return Tag::Action;
        if (std::holds_alternative<MenuSubmenu>(value)) return Tag::Submenu;
        return Tag::Separator;
    }
    MenuAction* action() { return std::get_if<MenuAction>(&value); }
    const MenuAction* action() const { return std::get_if<MenuAction>(&value); }
    MenuSubmenu* submenu() { return std::get_if<MenuSubmenu>(&value); }
    const MenuSubmenu* submenu() const { return std::get_if<MenuSubmenu>(&value); }
    bool is_separator() const { return std::holds_alternative<MenuSeparator>(value); }

    friend bool operator==(const MenuItem&, const MenuItem&) = default;
};

inline bool operator==(const MenuSubmenu& a, const MenuSubmenu& b) {
    return a.title == b.title && a.kind == b.kind && a.items == b.items;
}

// Walks the items in order (submenus recursively) and calls `add` with the base id of every
// action's element id.
template <class Add>
void collect_item_ids(const std::vector<MenuItem>& items, Add&& add) {
    for (const MenuItem& item : items) {
        if (const MenuAction* action = item.action()) {
            if (action->element_id) add(element_id::base_id(*action->element_id));
        } else if (const MenuSubmenu* submenu = item.submenu()) {
            collect_item_ids(submenu->items, add);
        }
    }
}

// Calls `visit` with every action of the list, depth first in tree order.
template <class Items, class Visit>
void for_each_action(Items& items, Visit&& visit) {
    for (auto& item : items) {
        if (auto* action = item.action()) {
            visit(*action);
        } else if (auto* submenu = item.submenu()) {
            for_each_action(submenu->items, visit);
        }
    }
}

}  // namespace qel_core::menu
