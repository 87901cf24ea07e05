#include "qel_core/menu/menu.hpp"

#include <unordered_map>
#include <utility>

#include "qel/borrow_cell.hpp"
#include "qel/log.hpp"
#include "menu_part.hpp"
#include "qel_core/toolbar/toolbar.hpp"
#include "qel_core/tree/tree.hpp"
#include "qel_reactive/reactive.hpp"

namespace qel_core::menu {

MenuPart& menu_part() { return tree::TreeState::get().part<MenuPart>(); }

namespace {

std::string_view kStandardActionNames[] = {
    "qel_cut",      "qel_copy",   "qel_paste",      "qel_select_all", "qel_undo",
    "qel_redo",     "qel_delete", "qel_about",      "qel_quit",       "qel_preferences",
    "qel_minimize", "qel_close",  "qel_fullscreen", "qel_new_window", "qel_check_for_updates",
};

}  // namespace

std::string_view standard_action_name(StandardAction action) {
    const auto code = static_cast<std::uint8_t>(action);
    return code < std::size(kStandardActionNames) ? kStandardActionNames[code] : std::string_view{};
}

CommandId next_id() {
    MenuPart& part = menu_part();
    CommandId id = part.next_id;
    part.next_id = id == ~CommandId{0} ? 1 : id + 1;
    return id;
}

CommandId register_command(Command command) {
    CommandId id = next_id();
    Command dropped;
    {
        auto commands = menu_part().commands.borrow_mut();
        Command& slot = (*commands)[id];
        dropped = std::exchange(slot, std::move(command));
    }
    return id;
}

CommandId register_owned_command(Command command) {
    CommandId id = register_command(std::move(command));
    qel_reactive::OwnerKey owner = qel_reactive::current_owner();
    if (qel_reactive::owner_alive(owner)) {
        qel_reactive::on_cleanup(owner, [id] {
            // The tree state may already be gone when the owner is disposed at thread exit.
            if (tree::TreeState::try_get() != nullptr) unregister_command(id);
        });
    }
    return id;
}

void unregister_command(CommandId id) {
    Command dropped;
    {
        auto commands = menu_part().commands.borrow_mut();
        auto found = commands->find(id);
        if (found == commands->end()) return;
        dropped = std::move(found->second);
        commands->erase(found);
    }
}

void remove_commands(const std::vector<CommandId>& ids) {
    std::vector<Command> dropped;
    {
        auto commands = menu_part().commands.borrow_mut();
        for (CommandId id : ids) {
            auto found = commands->find(id);
            if (found == commands->end()) continue;
            dropped.push_back(std::move(found->second));
            commands->erase(found);
        }
    }
}

void rekey_command(CommandId source, CommandId target) {
    Command dropped;
    {
        auto commands = menu_part().commands.borrow_mut();
        auto found = commands->find(source);
        if (found == commands->end()) return;
        Command moved = std::move(found->second);
        commands->erase(found);
        Command& slot = (*commands)[target];
        dropped = std::exchange(slot, std::move(moved));
    }
}

std::optional<Command> lookup_command(CommandId id) {
    auto commands = menu_part().commands.borrow_mut();
    auto found = commands->find(id);
    if (found == commands->end() || !found->second) return std::nullopt;
    return found->second;
}

void run_command(const Command& command) {
    if (!command) return;
    qel_reactive::batch([&] { (*command)(); });
}

void activate_item(CommandId id) {
    CommandId resolved = toolbar::resolve_handle(id);
    std::optional<Command> command = lookup_command(resolved);
    if (!command) {
        QEL_LOG_WARN("qel_core::menu",
                     "menu action {} has no handler — the build that registered it was disposed and whatever is "
                     "still wired to it (an app menu, a context menu, a nav-bar action) was not updated. The "
                     "native side needs the NEW id.",
                     resolved);
        return;
    }
    run_command(*command);
}

}  // namespace qel_core::menu
