#pragma once
// The six standard edit commands (cut, copy, paste, select all; undo and redo) routed to two
// app-level callbacks, and the registry of search fields by toolbar scope that the automation
// driver uses to type into the active window's search field.

#include "qel_core/tree/node_id.hpp"
#include "qel_reactive/runtime.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace qel_core {

using StandardCallback = std::shared_ptr<const std::function<void(std::uint8_t)>>;

enum class StandardSlot : std::uint8_t { Action = 0, Toggle = 1 };

// Installs (or, with null, removes) the app's callback for one family of standard commands.
void set_standard_callback(StandardSlot slot, StandardCallback callback);
// Runs the slot's callback with `value` inside a reactive batch; nothing when none is installed.
// The callback may replace itself while it runs.
void deliver_standard_callback(StandardSlot slot, std::uint8_t value);
// Runs the toggle callback; false when none is installed.
bool invoke_standard_toggle(std::uint8_t value);

// The scope of the active window, supplied by the app's driver; unset, it is the tree's root element.
struct CommandServices {
    std::function<NodeId()> active_window_scope;
};
CommandServices& command_services();

void register_search_field(NodeId field);
void unregister_search_field(NodeId field);
std::optional<NodeId> search_field_for_active_window();
// Sets the element's text and reports it as typed (event 1).
void input_text(NodeId node, std::string text);

}  // namespace qel_core

namespace qel_core::menu {

enum class StandardAction : std::uint8_t;  // menu/item.hpp

// Copy, Paste and SelectAll have their own command; every other action shares the command of Cut.
std::uint64_t standard_action_handler(StandardAction action);
std::uint64_t standard_toggle_handler(bool flag);

}  // namespace qel_core::menu
