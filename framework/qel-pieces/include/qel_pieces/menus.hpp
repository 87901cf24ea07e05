#pragma once
// Menus as apps write them (toolbar item menus, context menus) and their conversion into the core's
// menu records: texts resolved to strings, enabled and checked sources to values, actions registered
// as commands, and standard actions completed with their command, label and shortcut. The
// context-menu piece gives an element a menu computed on demand, shown natively or, on a request
// event, as a menu built from ordinary pieces in a cover over the window. UI thread only.

#include "qel_core/menu/menu.hpp"
#include "qel/borrow_cell.hpp"
#include "qel_core/menu/item.hpp"
#include "qel_core/tree/node_id.hpp"
#include "qel_pieces/piece.hpp"
#include "qel_pieces/sources.hpp"
#include "qel_pieces/text.hpp"
#include "qel_reactive/runtime.hpp"
#include "qel_reactive/signal.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qel_pieces::menus {

using qel_core::menu::MenuItem;
using qel_core::menu::StandardAction;
using Shortcut = qel_core::menu::Accelerator;
using Icon = qel_core::menu::MenuIcon;
using MenuCallback = std::shared_ptr<const std::function<void()>>;

inline constexpr StandardAction kNoStandard = qel_core::menu::kNoStandardAction;

// One menu entry as the app writes it.
struct MenuEntry {
    // Present: the item shows a check state; absent: it is not checkable.
    std::optional<Source<bool>> checked;
    // A complete element id; absent, the in-tree menu keys the row itself.
    std::optional<std::string> id;
    Text title;
    std::optional<Shortcut> shortcut;
    // Present: the entry is a submenu with these entries.
    std::optional<std::vector<MenuEntry>> children;
    Icon icon;
    Source<bool> enabled{true};
    std::optional<MenuCallback> action;
    // True: a separator; every other field is ignored.
    bool separator = false;
    // Carried into the submenu record unchanged.
    qel_core::menu::StandardMenu submenu_flag = qel_core::menu::kNotStandardMenu;
    // A standard action, or None for the app's own.
    StandardAction standard = kNoStandard;
};

// How the conversion registers the entries' actions.
enum class RegistrationMode : std::uint8_t {
    // Registered until the core removes the command.
    Plain = 0,
    // Also removed when the reactive owner current at conversion is disposed.
    Owned = 1,
};

// One entry: a separator, a submenu (children converted with the same mode) or an item. Texts
// and sources are read once, tracked, in the caller's context.
MenuItem convert_entry(MenuEntry entry, RegistrationMode mode);
// Every entry, in order.
std::vector<MenuItem> convert_entries(std::vector<MenuEntry> entries, RegistrationMode mode);
std::vector<MenuItem> convert_entries_owned(std::vector<MenuEntry> entries);
// A deep copy (submenus with their children).
std::vector<MenuItem> clone_items(const std::vector<MenuItem>& items);

// The table of standard actions: the catalogue key of the default label, the default shortcut
// and the command that stands in when the entry has no action of its own (0 when the core has
// none). Empty key, no shortcut and 0 for None and unknown codes.
std::string_view standard_label_key(StandardAction standard);
std::optional<Shortcut> standard_shortcut(StandardAction standard);
qel_core::menu::CommandId standard_command(StandardAction standard);

// --- context menus -------------------------------------------------------------------------------

// Computes the entries for a request at (x, y) in the child's coordinates.
using MenuProvider = std::shared_ptr<const std::function<std::vector<MenuEntry>(double x, double y)>>;

// The app's provider with the owner that holds the commands of the last menu it produced.
struct ProviderWrapper {
    MenuProvider provider;
    std::shared_ptr<qel::BorrowCell<std::optional<qel_reactive::OwnerKey>>> owner_cell;

    explicit ProviderWrapper(MenuProvider provider);
    // Disposes the previous menu's owner, then converts the provider's entries under a new
    // child owner of the current one, so every command lives until the next call.
    std::vector<MenuItem> operator()(double x, double y) const;
    // Disposes the last menu's owner, if any.
    void release() const;
};
using SharedProviderWrapper = std::shared_ptr<const ProviderWrapper>;

// The items and anchor of the last in-tree request.
struct MenuStateData {
    std::vector<MenuItem> items;
    double anchor_x = 0.0;
    double anchor_y = 0.0;
};
using MenuState = std::shared_ptr<qel::BorrowCell<MenuStateData>>;
MenuState make_menu_state();

// Text shown by the cover while the in-tree menu is presented.
inline constexpr const char* kPresentedMenu = "menu";
// Family of the keyed ids of in-tree menu rows whose item has no id of its own.
inline constexpr const char* kMenuItemFamily = "qel_menu_item";
// Width the in-tree menu panel is proposed and each row is framed to.
inline constexpr double kMenuWidth = 220.0;

// Builds the child under `parent`, registers the provider as its native context-menu handler and
// mounts the in-tree menu beside it. Answers the child's node.
NodeId context_menu(ChildBuilder child, MenuProvider provider, const NodeId& parent);
template <class F>
requires std::is_invocable_r_v<std::vector<MenuEntry>, F&, double, double> NodeId context_menu(ChildBuilder child,
                                                                                               F&& provider,
                                                                                               const NodeId& parent) {
    return context_menu(std::move(child),
                        MenuProvider(std::make_shared<const std::function<std::vector<MenuEntry>(double, double)>>(
                            std::forward<F>(provider))),
                        parent);
}

// Mounts the in-tree menu of `child` under `parent`: a request event reaching the child presents
// the provider's menu in a cover. Answers the region's node.
NodeId mount_menu_region(const NodeId& parent, const NodeId& child, SharedProviderWrapper wrapper);

// The overlay the cover shows: the rows of the state's items in a panel at the anchor, over a
// backdrop that dismisses it.
ChildBuilder menu_overlay(MenuState state, qel_reactive::Signal<std::optional<std::string>> presented);

// The label of an in-tree menu row: the title after a check mark and EN SPACE when checked, after
// two EN SPACEs when unchecked, alone when not checkable.
std::string row_label(const qel_core::menu::MenuAction& item);

}  // namespace qel_pieces::menus
