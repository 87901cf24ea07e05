// Launcher shortcuts and the launcher menu.

#include "qel_core/input/shortcuts.hpp"

#include <functional>
#include <iterator>
#include <memory>
#include <utility>

#include "menu_part.hpp"
#include "qel_core/menu/menu.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_core/environment/urls.hpp"
#include "qel_localization/localizer.hpp"
#include "shortcuts_part.hpp"

namespace qel_core::shortcuts {

namespace {

menu::MenuItem shortcut_item(std::string label, const std::string& url) {
    menu::MenuAction action;
    action.label = std::move(label);
    action.element_id = "shortcut:" + url;
    action.command = command_for_url(url);
    return menu::MenuItem{std::move(action)};
}

}  // namespace

menu::CommandId command_for_url(const std::string& url) {
    ShortcutsPart& part = shortcuts_part();
    {
        auto cache = part.url_commands.borrow_mut();
        for (const auto& [cached_url, id] : *cache) {
            if (cached_url == url) return id;
        }
    }
    menu::CommandId id =
        menu::register_command(std::make_shared<const std::function<void()>>([url] { urls::post_url(url); }));
    part.url_commands.borrow_mut()->emplace_back(url, id);
    return id;
}

std::vector<menu::MenuItem> shortcut_items(std::vector<LauncherShortcut> registered,
                                           std::span<const LAUNCHER_SHORTCUTS::Record> table) {
    std::vector<LauncherShortcutRecord> contributed;
    for (const LAUNCHER_SHORTCUTS::Record& list : table)
        contributed.insert(contributed.end(), list.begin(), list.end());

    std::vector<menu::MenuItem> items;
    items.reserve(registered.size() + contributed.size());
    for (LauncherShortcut& shortcut : registered)
        items.push_back(shortcut_item(std::move(shortcut.title), shortcut.url));
    for (const LauncherShortcutRecord& record : contributed) {
        items.push_back(shortcut_item(qel_localization::tr(record.title_key), std::string(record.url)));
    }
    return items;
}

std::vector<menu::MenuItem> launcher_shortcut_items() {
    std::vector<LauncherShortcut> registered = *shortcuts_part().shortcuts.borrow_mut();
    return shortcut_items(std::move(registered), LinkTable<LAUNCHER_SHORTCUTS>::records());
}

}  // namespace qel_core::shortcuts

namespace qel_core::menu {

void rebuild_launcher_menu() {
    std::vector<MenuItem> items = shortcuts::launcher_shortcut_items();
    MenuPart& part = menu_part();
    std::vector<MenuItem> app_items = *part.launcher_items.borrow_mut();
    if (!items.empty() && !app_items.empty()) items.push_back(MenuItem::separator());
    items.insert(items.end(), std::make_move_iterator(app_items.begin()), std::make_move_iterator(app_items.end()));

    // An empty list goes out only to clear a menu installed before.
    if (items.empty() && !part.launcher_menu_installed) return;
    part.launcher_menu_installed = !items.empty();
    tree::set_app_menu(std::move(items));
}

}  // namespace qel_core::menu
