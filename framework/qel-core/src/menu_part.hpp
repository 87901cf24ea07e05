#pragma once
// The per-thread state of the command registry and the app menus (internal to the core).

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "qel/borrow_cell.hpp"
#include "qel_core/menu/menu.hpp"

namespace qel_core::menu {

struct MenuPart {
    qel::BorrowCell<std::vector<MenuItem>> installed_app_menus{"qel: installed app menus already borrowed"};
    qel::BorrowCell<std::vector<CommandId>> menu_command_ids{"qel: menu command ids already borrowed"};
    qel::BorrowCell<std::vector<MenuItem>> launcher_items{"qel: launcher items already borrowed"};
    qel::BorrowCell<std::unordered_map<CommandId, Command>> commands{"qel: command registry already borrowed"};
    // Shared by commands, toolbar handler ids and stable toolbar handles.
    CommandId next_id = 1;
    bool launcher_menu_installed = false;
};

MenuPart& menu_part();

}  // namespace qel_core::menu
