#pragma once
// Launcher shortcuts: entries of the desktop launcher's (dock's, taskbar's) menu that open a URL
// inside the app. Each becomes a menu item whose command posts its URL to the app's URL queue, where
// the app's URL handlers (deep links) receive it on the UI thread.
//
// Packages contribute shortcuts at link time, at namespace scope in a library linked whole; the
// title is a localisation key, looked up when the launcher menu is built:
//   QEL_LAUNCHER_SHORTCUTS("my-app", {"myapp://new", "my_app_new_game"}, {"myapp://scores", "my_app_scores"});

#include "qel_core/tree/link_table.hpp"
#include "qel_core/menu/item.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace qel_core::shortcuts {

// A shortcut registered at run time: its URL and its (already localised) title.
struct LauncherShortcut {
    std::string url;
    std::string title;
    friend bool operator==(const LauncherShortcut&, const LauncherShortcut&) = default;
};

// A shortcut of the link-time table: its URL and the localisation key of its title.
struct LauncherShortcutRecord {
    std::string_view url;
    std::string_view title_key;
};

// The link-time table: each entry is one package's list of shortcuts.
struct LAUNCHER_SHORTCUTS {
    using Record = std::vector<LauncherShortcutRecord>;
};

// The command that posts this URL; one command per distinct URL for the life of the thread.
menu::CommandId command_for_url(const std::string& url);

// One Action item per shortcut, the run-time ones first (in registration order), then those of the
// table (titles localised now, in the current locale). Each item's element id is "shortcut:" and
// its URL.
std::vector<menu::MenuItem> launcher_shortcut_items();

}  // namespace qel_core::shortcuts

// Adds one package's shortcuts to the table: QEL_LAUNCHER_SHORTCUTS("pkg", {url, key}, ...);
#define QEL_LAUNCHER_SHORTCUTS(package, ...)                            \
    QEL_LINK_RECORD(::qel_core::shortcuts::LAUNCHER_SHORTCUTS, package, \
                    ::qel_core::shortcuts::LAUNCHER_SHORTCUTS::Record{__VA_ARGS__})
