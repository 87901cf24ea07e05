// Converting menu entries into the core's menu records. Everything an entry computes (texts,
// enabled and checked sources) is read once, with tracking as the caller has it, so a conversion
// run inside an effect rebuilds when any of it changes.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "qel_core/menu/commands.hpp"
#include "qel_core/menu/menu.hpp"
#include "qel_core/windows/windows.hpp"
#include "qel_localization/localizer.hpp"
#include "qel_pieces/menus.hpp"

namespace qel_pieces::menus {

namespace menu = qel_core::menu;

namespace {

enum class CommandSource : std::uint8_t {
    None,
    ActionHandler,  // the standard action command of `argument`
    ToggleHandler,  // the standard toggle command of `argument` (0 undo, 1 redo)
    About,
    Preferences,
    NewWindow,
    CheckForUpdates,
};

struct StandardRow {
    std::string_view label_key;
    // Empty: no default shortcut.
    std::string_view key;
    bool shift = false;
    CommandSource source = CommandSource::None;
    std::uint8_t argument = 0;
    // The item is enabled only while the core offers the command.
    bool needs_command = false;
};

constexpr std::array<StandardRow, 15> kStandardRows{{
    {"qel_cut", "x", false, CommandSource::ActionHandler, 0, false},
    {"qel_copy", "c", false, CommandSource::ActionHandler, 1, false},
    {"qel_paste", "v", false, CommandSource::ActionHandler, 2, false},
    {"qel_select_all", "a", false, CommandSource::ActionHandler, 3, false},
    {"qel_undo", "z", false, CommandSource::ToggleHandler, 0, false},
    {"qel_redo", "z", true, CommandSource::ToggleHandler, 1, false},
    {"qel_delete", "", false, CommandSource::None, 0, false},
    {"qel_about", "", false, CommandSource::About, 0, false},
    {"qel_quit", "", false, CommandSource::None, 0, false},
    {"qel_preferences", ",", false, CommandSource::Preferences, 0, false},
    {"qel_minimize", "", false, CommandSource::None, 0, false},
    {"qel_close", "", false, CommandSource::None, 0, false},
    {"qel_fullscreen", "", false, CommandSource::None, 0, false},
    {"qel_new_window", "n", false, CommandSource::NewWindow, 0, true},
    {"qel_check_for_updates", "", false, CommandSource::CheckForUpdates, 0, true},
}};

const StandardRow* row_of(StandardAction standard) {
    const auto code = static_cast<std::uint8_t>(standard);
    return code < kStandardRows.size() ? &kStandardRows[code] : nullptr;
}

menu::CommandId register_action(MenuCallback action, RegistrationMode mode) {
    return mode == RegistrationMode::Owned ? menu::register_owned_command(std::move(action))
                                           : menu::register_command(std::move(action));
}

MenuItem convert_item(MenuEntry entry, RegistrationMode mode) {
    menu::MenuAction item;
    // A null callback is treated as no action: registering it would give a command that cannot run.
    if (entry.action && *entry.action) item.command = register_action(std::move(*entry.action), mode);
    bool enabled = entry.enabled.get();

    std::optional<Shortcut> shortcut = std::move(entry.shortcut);
    if (item.command == 0) {
        if (const StandardRow* row = row_of(entry.standard)) {
            item.command = standard_command(entry.standard);
            if (!shortcut) shortcut = standard_shortcut(entry.standard);
            if (row->needs_command) enabled = enabled && item.command != 0;
        }
    }
    item.enabled = enabled;

    item.label = text_get(entry.title);
    if (item.label.empty() && entry.standard != kNoStandard) {
        std::string_view key = standard_label_key(entry.standard);
        if (!key.empty()) item.label = qel_localization::tr(key);
    }

    item.check_state =
        entry.checked ? (entry.checked->get() ? menu::CheckState::On : menu::CheckState::Off) : menu::CheckState::None;
    item.element_id = std::move(entry.id);
    item.accelerator = std::move(shortcut);
    item.icon = std::move(entry.icon);
    item.standard_action = entry.standard;
    return MenuItem(std::move(item));
}

}  // namespace

std::string_view standard_label_key(StandardAction standard) {
    const StandardRow* row = row_of(standard);
    return row ? row->label_key : std::string_view{};
}

std::optional<Shortcut> standard_shortcut(StandardAction standard) {
    const StandardRow* row = row_of(standard);
    if (!row || row->key.empty()) return std::nullopt;
    Shortcut shortcut;
    shortcut.key = std::string(row->key);
    shortcut.primary = true;
    shortcut.shift = row->shift;
    return shortcut;
}

menu::CommandId standard_command(StandardAction standard) {
    const StandardRow* row = row_of(standard);
    if (!row) return 0;
    switch (row->source) {
        case CommandSource::None:
            return 0;
        case CommandSource::ActionHandler:
            return menu::standard_action_handler(static_cast<menu::StandardAction>(row->argument));
        case CommandSource::ToggleHandler:
            return menu::standard_toggle_handler(row->argument != 0);
        case CommandSource::About:
            return qel_core::windows::about_command();
        case CommandSource::Preferences:
            return qel_core::windows::preferences_command();
        case CommandSource::NewWindow:
            return qel_core::windows::new_window_command();
        case CommandSource::CheckForUpdates:
            return qel_core::windows::check_for_updates_command();
    }
    return 0;
}

MenuItem convert_entry(MenuEntry entry, RegistrationMode mode) {
    if (entry.separator) return MenuItem::separator();
    if (entry.children) {
        menu::MenuSubmenu submenu;
        submenu.title = text_get(entry.title);
        submenu.items = convert_entries(std::move(*entry.children), mode);
        submenu.kind = entry.submenu_flag;
        return MenuItem(std::move(submenu));
    }
    return convert_item(std::move(entry), mode);
}

std::vector<MenuItem> convert_entries(std::vector<MenuEntry> entries, RegistrationMode mode) {
    std::vector<MenuItem> items;
    items.reserve(entries.size());
    for (MenuEntry& entry : entries) items.push_back(convert_entry(std::move(entry), mode));
    return items;
}

std::vector<MenuItem> convert_entries_owned(std::vector<MenuEntry> entries) {
    return convert_entries(std::move(entries), RegistrationMode::Owned);
}

std::vector<MenuItem> clone_items(const std::vector<MenuItem>& items) {
    // The records own all their data (strings and nested vectors), so a copy is a deep copy.
    return items;
}

}  // namespace qel_pieces::menus
