#pragma once
// The launcher shortcuts' per-thread state (internal to the core; tests fill the run-time list
// through it, as no operation registers run-time shortcuts yet).

#include <span>
#include <string>
#include <utility>
#include <vector>

#include "qel/borrow_cell.hpp"
#include "qel_core/input/shortcuts.hpp"
#include "qel_core/tree/tree.hpp"

namespace qel_core::shortcuts {

struct ShortcutsPart {
    // Run-time shortcuts, in registration order.
    qel::BorrowCell<std::vector<LauncherShortcut>> shortcuts{"qel: launcher shortcuts already borrowed"};
    // (URL, command id) in creation order. Never shrinks, so a URL keeps its command for the life of
    // the thread.
    qel::BorrowCell<std::vector<std::pair<std::string, menu::CommandId>>> url_commands{
        "qel: shortcut command cache already borrowed"};
};

// The items of these run-time shortcuts followed by those of these table entries, in order.
std::vector<menu::MenuItem> shortcut_items(std::vector<LauncherShortcut> registered,
                                           std::span<const LAUNCHER_SHORTCUTS::Record> table);

inline ShortcutsPart& shortcuts_part() { return tree::TreeState::get().part<ShortcutsPart>(); }

}  // namespace qel_core::shortcuts
