#pragma once
// The per-thread command registry and the app menus built on it. Everything the native side shows
// outside the element tree and the user can activate (menu-bar and tray items, launcher shortcuts,
// toolbar items, context-menu items) reaches app behaviour through a command id.

#include "qel_core/menu/item.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace qel_core::menu {

// A command: shared, so that it stays alive while it runs even when it is unregistered meanwhile.
using Command = std::shared_ptr<const std::function<void()>>;

// The next id of the per-thread counter shared by commands and toolbar handles: starts at 1 and
// skips 0 when it wraps.
CommandId next_id();

CommandId register_command(Command command);
// Registers and unregisters again when the owner current now is disposed (no clean-up is attached
// when that owner is no longer alive).
CommandId register_owned_command(Command command);
void unregister_command(CommandId id);
void remove_commands(const std::vector<CommandId>& ids);
// Moves the command under `source` to `target` (dropping what `target` held); nothing when
// `source` has no command.
void rekey_command(CommandId source, CommandId target);
std::optional<Command> lookup_command(CommandId id);
// Resolves a stable toolbar handle to the id it routes to, then runs that command; a missing
// command logs a warning and runs nothing. The settle pass handles event 44 the same way.
void activate_item(CommandId id);
// Runs the command in one reactive batch and flushes once it returns. Fatal when the reactive
// runtime is borrowed.
void run_command(const Command& command);

// App menus.
void refresh_app_menus();
void apply_app_menus(std::vector<MenuItem> menus);
std::vector<MenuItem> app_menus_snapshot();

// Hands the launcher menu to the tree: the launcher shortcuts, a separator when both are there, then
// the app's launcher items. Nothing is sent while both are empty, unless a menu installed before
// has to be cleared. Called once, at activation.
void rebuild_launcher_menu();
// Which standard menus trail the app's own; every style but WindowAndHelp also gives the Help menu
// its About and Check for Updates items.
enum class MenuBarStyle : std::uint8_t { WindowAndHelp = 0, Help = 1, ExtraAndHelp = 2, HelpOnly = 3 };
std::vector<MenuItem> menu_bar_with_standard_menus(MenuBarStyle style, std::vector<MenuItem> app_menus);
// Removes every '&', trims Unicode white space at both ends, lower-cases.
std::string normalise_label(std::string_view label);
bool labels_match(std::string_view a, std::string_view b);

}  // namespace qel_core::menu
