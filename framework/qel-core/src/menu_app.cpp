// The app menus: completion with the Preferences, About and Check for Updates items, installation
// that keeps native ids stable when only the closures changed, and the merge with the standard
// menus a backend asks for when it builds its menu bar.

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "menu_part.hpp"
#include "qel_core/menu/commands.hpp"
#include "qel_core/menu/menu.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_core/windows/windows.hpp"
#include "qel_localization/localizer.hpp"

namespace qel_core::menu {

namespace {

// An item the backend labels and implements itself unless a command is given.
MenuItem builtin_action(StandardAction action, CommandId command = 0) {
    MenuAction item;
    item.command = command;
    item.standard_action = action;
    return MenuItem{std::move(item)};
}

// The first action with the given standard action, depth first.
MenuAction* find_standard_action(std::vector<MenuItem>& items, StandardAction action) {
    for (MenuItem& item : items) {
        if (MenuAction* found = item.action()) {
            if (found->standard_action == action) return found;
        } else if (MenuSubmenu* submenu = item.submenu()) {
            if (MenuAction* inner = find_standard_action(submenu->items, action)) return inner;
        }
    }
    return nullptr;
}

void add_preferences(std::vector<MenuItem>& menus, CommandId preferences) {
    if (MenuAction* existing = find_standard_action(menus, StandardAction::Preferences)) {
        if (existing->command == 0) existing->command = preferences;
        return;
    }
    MenuAction item;
    item.accelerator = Accelerator{",", true, false, false, false};
    item.command = preferences;
    item.standard_action = StandardAction::Preferences;
    for (MenuItem& top : menus) {
        if (MenuSubmenu* first = top.submenu()) {
            first->items.push_back(MenuItem::separator());
            first->items.push_back(MenuItem{std::move(item)});
            return;
        }
    }
    menus.push_back(MenuItem{std::move(item)});
}

void add_about_and_updates(std::vector<MenuItem>& menus, CommandId about, CommandId updates) {
    bool had_about = false;
    bool had_updates = false;
    for_each_action(menus, [&](MenuAction& action) {
        if (action.standard_action == StandardAction::About) {
            had_about = true;
            if (action.command == 0) action.command = about;
        } else if (action.standard_action == StandardAction::CheckForUpdates) {
            had_updates = true;
            if (action.command == 0) action.command = updates;
        }
    });
    std::vector<MenuItem> added;
    if (about != 0 && !had_about) added.push_back(builtin_action(StandardAction::About, about));
    if (updates != 0 && !had_updates) added.push_back(builtin_action(StandardAction::CheckForUpdates, updates));
    if (added.empty()) return;
    // The app's own Help menu is recognised by its kind or by the exact localised title only.
    const std::string help_title = qel_localization::tr("qel_help");
    for (MenuItem& top : menus) {
        MenuSubmenu* help = top.submenu();
        if (help == nullptr) continue;
        if (help->kind != StandardMenu::Help && help->title != help_title) continue;
        for (MenuItem& item : added) help->items.push_back(std::move(item));
        return;
    }
}

// The structure of a list for comparison: command ids only count as present or absent, so that a
// rebuild with fresh closures compares equal, while an item gaining or losing its command does not
// (the native side would otherwise keep routing it to the old id, or to none).
void mask_commands(std::vector<MenuItem>& items) {
    for_each_action(items, [](MenuAction& action) { action.command = action.command != 0 ? 1 : 0; });
}

bool same_structure(std::vector<MenuItem> a, std::vector<MenuItem> b) {
    if (a.size() != b.size()) return false;
    mask_commands(a);
    mask_commands(b);
    return a == b;
}

// Moves the new closures to the ids the native side already has and writes those ids into the new
// list.
void adopt_installed_ids(std::vector<MenuItem>& fresh, const std::vector<MenuItem>& installed) {
    const std::size_t count = std::min(fresh.size(), installed.size());
    for (std::size_t i = 0; i < count; ++i) {
        if (MenuAction* action = fresh[i].action()) {
            const MenuAction* old = installed[i].action();
            if (old == nullptr || old->command == action->command) continue;
            if (action->command != 0 && old->command != 0) rekey_command(action->command, old->command);
            action->command = old->command;
        } else if (MenuSubmenu* submenu = fresh[i].submenu()) {
            if (const MenuSubmenu* old = installed[i].submenu()) adopt_installed_ids(submenu->items, old->items);
        }
    }
}

std::vector<CommandId> command_ids(const std::vector<MenuItem>& items) {
    std::vector<CommandId> ids;
    for_each_action(items, [&](const MenuAction& action) {
        if (action.command != 0) ids.push_back(action.command);
    });
    return ids;
}

// Commands that outlive any menu list: the window module's and the shared edit and undo handlers.
std::vector<CommandId> kept_command_ids() {
    return {
        windows::preferences_command(),
        windows::about_command(),
        windows::check_for_updates_command(),
        windows::new_window_command(),
        standard_action_handler(StandardAction::Cut),
        standard_action_handler(StandardAction::Copy),
        standard_action_handler(StandardAction::Paste),
        standard_action_handler(StandardAction::SelectAll),
        standard_toggle_handler(false),
        standard_toggle_handler(true),
    };
}

bool contains(const std::vector<CommandId>& ids, CommandId id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

std::string_view title_key(StandardMenu kind) {
    switch (kind) {
        case StandardMenu::File:
            return "qel_file";
        case StandardMenu::Edit:
            return "qel_edit";
        case StandardMenu::View:
            return "qel_view";
        case StandardMenu::Window:
            return "qel_window";
        case StandardMenu::Help:
            return "qel_help";
        default:
            return {};
    }
}

std::optional<MenuItem> builtin_menu(StandardMenu kind, bool with_help_items) {
    std::vector<MenuItem> items;
    switch (kind) {
        case StandardMenu::Edit:
            items.push_back(builtin_action(StandardAction::Undo));
            items.push_back(builtin_action(StandardAction::Redo));
            items.push_back(MenuItem::separator());
            items.push_back(builtin_action(StandardAction::Cut));
            items.push_back(builtin_action(StandardAction::Copy));
            items.push_back(builtin_action(StandardAction::Paste));
            items.push_back(builtin_action(StandardAction::Delete));
            items.push_back(builtin_action(StandardAction::SelectAll));
            break;
        case StandardMenu::View:
            items.push_back(builtin_action(StandardAction::Fullscreen));
            break;
        case StandardMenu::Help:
            if (with_help_items) {
                items.push_back(builtin_action(StandardAction::About, windows::about_command()));
                CommandId updates = windows::check_for_updates_command();
                if (updates != 0) items.push_back(builtin_action(StandardAction::CheckForUpdates, updates));
            }
            break;
        default:
            return std::nullopt;  // File, Extra and Window have no built-in menu
    }
    return MenuItem{MenuSubmenu{qel_localization::tr(title_key(kind)), std::move(items), kNotStandardMenu}};
}

struct Override {
    StandardMenu kind;
    MenuItem menu;
};

std::optional<MenuItem> resolve_standard_menu(StandardMenu kind, bool with_help_items, std::vector<Override>& overrides,
                                              std::vector<MenuItem>& rest) {
    auto taken = std::find_if(overrides.begin(), overrides.end(), [&](const Override& o) { return o.kind == kind; });
    if (taken != overrides.end()) {
        MenuItem menu = std::move(taken->menu);
        overrides.erase(taken);
        return menu;
    }
    if (kind != StandardMenu::Extra) {
        const std::string title = qel_localization::tr(title_key(kind));
        auto matched = std::find_if(rest.begin(), rest.end(), [&](const MenuItem& item) {
            const MenuSubmenu* submenu = item.submenu();
            return submenu != nullptr && labels_match(submenu->title, title);
        });
        if (matched != rest.end()) {
            MenuItem menu = std::move(*matched);
            rest.erase(matched);
            return menu;
        }
    }
    return builtin_menu(kind, with_help_items);
}

std::vector<StandardMenu> trailing_kinds(MenuBarStyle style) {
    switch (style) {
        case MenuBarStyle::WindowAndHelp:
            return {StandardMenu::Window, StandardMenu::Help};
        case MenuBarStyle::ExtraAndHelp:
            return {StandardMenu::Extra, StandardMenu::Help};
        default:
            return {StandardMenu::Help};
    }
}

}  // namespace

void refresh_app_menus() {
    std::vector<MenuItem> installed = *menu_part().installed_app_menus.borrow_mut();
    if (!installed.empty()) apply_app_menus(std::move(installed));
}

void apply_app_menus(std::vector<MenuItem> menus) {
    if (CommandId preferences = windows::preferences_command(); preferences != 0) add_preferences(menus, preferences);
    CommandId about = windows::about_command();
    CommandId updates = windows::check_for_updates_command();
    if (about != 0 || updates != 0) add_about_and_updates(menus, about, updates);

    MenuPart& part = menu_part();
    std::vector<MenuItem> installed = *part.installed_app_menus.borrow_mut();
    if (same_structure(menus, installed)) {
        adopt_installed_ids(menus, installed);
        *part.installed_app_menus.borrow_mut() = std::move(menus);
        return;
    }

    std::vector<CommandId> fresh_ids = command_ids(menus);
    std::vector<CommandId> kept = kept_command_ids();
    std::vector<CommandId> stale;
    {
        auto stored = part.menu_command_ids.borrow_mut();
        for (CommandId id : *stored) {
            if (!contains(fresh_ids, id) && !contains(kept, id)) stale.push_back(id);
        }
    }
    remove_commands(stale);
    *part.menu_command_ids.borrow_mut() = std::move(fresh_ids);
    *part.installed_app_menus.borrow_mut() = menus;
    tree::set_menu_bar(std::move(menus));
}

std::vector<MenuItem> app_menus_snapshot() { return *menu_part().installed_app_menus.borrow_mut(); }

std::vector<MenuItem> menu_bar_with_standard_menus(MenuBarStyle style, std::vector<MenuItem> app_menus) {
    std::vector<Override> overrides;
    std::vector<MenuItem> rest;
    for (MenuItem& item : app_menus) {
        const MenuSubmenu* submenu = item.submenu();
        if (submenu != nullptr && submenu->kind != kNotStandardMenu) {
            StandardMenu kind = submenu->kind;
            overrides.push_back(Override{kind, std::move(item)});
        } else {
            rest.push_back(std::move(item));
        }
    }

    const bool with_help_items = style != MenuBarStyle::WindowAndHelp;
    std::vector<MenuItem> leading;
    for (StandardMenu kind : {StandardMenu::File, StandardMenu::Edit, StandardMenu::View}) {
        if (auto menu = resolve_standard_menu(kind, with_help_items, overrides, rest)) {
            leading.push_back(std::move(*menu));
        }
    }
    std::vector<MenuItem> trailing;
    for (StandardMenu kind : trailing_kinds(style)) {
        if (auto menu = resolve_standard_menu(kind, with_help_items, overrides, rest)) {
            trailing.push_back(std::move(*menu));
        }
    }

    std::vector<MenuItem> bar = std::move(leading);
    for (MenuItem& item : rest) bar.push_back(std::move(item));
    for (MenuItem& item : trailing) bar.push_back(std::move(item));
    for (Override& left : overrides) bar.push_back(std::move(left.menu));
    return bar;
}

std::string normalise_label(std::string_view label) {
    std::string without_ampersands;
    without_ampersands.reserve(label.size());
    for (char c : label) {
        if (c != '&') without_ampersands.push_back(c);
    }
    // Invalid UTF-8 decodes to replacement characters, which compare like any other text.
    icu::UnicodeString text = icu::UnicodeString::fromUTF8(without_ampersands);
    int32_t start = 0;
    int32_t end = text.length();
    while (start < end) {
        UChar32 c = text.char32At(start);
        if (!u_isUWhiteSpace(c)) break;
        start += U16_LENGTH(c);
    }
    while (end > start) {
        int32_t last = text.moveIndex32(end, -1);
        if (!u_isUWhiteSpace(text.char32At(last))) break;
        end = last;
    }
    icu::UnicodeString trimmed(text, start, end - start);
    trimmed.toLower(icu::Locale::getRoot());
    std::string out;
    trimmed.toUTF8String(out);
    return out;
}

bool labels_match(std::string_view a, std::string_view b) { return normalise_label(a) == normalise_label(b); }

}  // namespace qel_core::menu
