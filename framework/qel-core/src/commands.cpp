#include "qel_core/menu/commands.hpp"

#include <array>
#include <utility>
#include <vector>

#include "qel/borrow_cell.hpp"
#include "qel_core/input/events.hpp"
#include "qel_core/menu/menu.hpp"
#include "qel_core/toolbar/toolbar.hpp"
#include "qel_core/tree/tree.hpp"
#include "qel_core/tree/functions.hpp"
#include "qel_reactive/reactive.hpp"

namespace qel_core {

namespace {

struct SearchEntry {
    NodeId scope;
    NodeId field;
};

struct CommandsPart {
    std::array<std::optional<std::uint64_t>, 4> standard_action_commands;
    std::array<std::optional<std::uint64_t>, 2> standard_toggle_commands;
    qel::BorrowCell<StandardCallback> standard_action_callback{"qel: standard action callback already borrowed"};
    qel::BorrowCell<StandardCallback> standard_toggle_callback{"qel: standard toggle callback already borrowed"};
    qel::BorrowCell<std::vector<SearchEntry>> search_fields{"qel: search-field registry already borrowed"};
    CommandServices services;
};

CommandsPart& part() { return tree::TreeState::get().part<CommandsPart>(); }

qel::BorrowCell<StandardCallback>& slot_cell(StandardSlot slot) {
    CommandsPart& commands = part();
    return slot == StandardSlot::Action ? commands.standard_action_callback : commands.standard_toggle_callback;
}

NodeId root_or_none() {
    return tree::tentative([](tree::NativeTree& installed) { return installed.root_node(); })
        .value_or(std::nullopt)
        .value_or(NodeId{});
}

std::uint64_t standard_command(std::optional<std::uint64_t>& slot, StandardSlot family, std::uint8_t value) {
    if (slot) return *slot;
    auto body =
        std::make_shared<const std::function<void()>>([family, value] { deliver_standard_callback(family, value); });
    std::uint64_t id = menu::register_command(std::move(body));
    slot = id;
    return id;
}

}  // namespace

CommandServices& command_services() { return part().services; }

void set_standard_callback(StandardSlot slot, StandardCallback callback) {
    *slot_cell(slot).borrow_mut() = std::move(callback);
}

void deliver_standard_callback(StandardSlot slot, std::uint8_t value) {
    StandardCallback callback = *slot_cell(slot).borrow_mut();
    if (!callback) return;
    qel_reactive::batch([&] { (*callback)(value); });
    qel_reactive::flush();
}

bool invoke_standard_toggle(std::uint8_t value) {
    StandardCallback callback = *slot_cell(StandardSlot::Toggle).borrow_mut();
    if (!callback) return false;
    (*callback)(value);
    return true;
}

void register_search_field(NodeId field) {
    NodeId scope = toolbar::current_scope();
    auto fields = part().search_fields.borrow_mut();
    std::erase_if(*fields, [&](const SearchEntry& entry) { return entry.field == field; });
    fields->push_back(SearchEntry{scope, field});
}

void unregister_search_field(NodeId field) {
    auto fields = part().search_fields.borrow_mut();
    std::erase_if(*fields, [&](const SearchEntry& entry) { return entry.field == field; });
}

std::optional<NodeId> search_field_for_active_window() {
    CommandsPart& commands = part();
    NodeId active = commands.services.active_window_scope ? commands.services.active_window_scope() : root_or_none();
    auto fields = commands.search_fields.borrow_mut();
    for (auto it = fields->rbegin(); it != fields->rend(); ++it) {
        if (it->scope == active) return it->field;
    }
    return std::nullopt;
}

void input_text(NodeId node, std::string text) {
    tree::set_element_text(node, text);
    tree::run_epilogue(tree::TreeState::get());
    tree::dispatch_event(node, NativeEvent{EventKind::TextChanged, std::move(text)});
}

}  // namespace qel_core

namespace qel_core::menu {

std::uint64_t standard_action_handler(StandardAction action) {
    const auto kind = static_cast<std::uint8_t>(action);
    std::uint8_t index = kind >= 1 && kind <= 3 ? kind : 0;
    return standard_command(part().standard_action_commands[index], StandardSlot::Action, index);
}

std::uint64_t standard_toggle_handler(bool flag) {
    return standard_command(part().standard_toggle_commands[flag ? 1 : 0], StandardSlot::Toggle, flag ? 1 : 0);
}

}  // namespace qel_core::menu
