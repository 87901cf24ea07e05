// Events coming back from the native bars, the handle routes behind them, and the automation
// layer's view of the bars.

#include <algorithm>
#include <type_traits>

#include "qel_core/toolbar/toolbar.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_reactive/reactive.hpp"
#include "toolbar_part.hpp"

namespace qel_core::toolbar {

namespace {

// The state change an event stands for; none for a submission, which changes nothing.
std::optional<ToolbarItemUpdate> derived_update(const std::string& id, const ToolbarEvent& event) {
    return std::visit(
        [&](const auto& payload) -> std::optional<ToolbarItemUpdate> {
            using Payload = std::decay_t<decltype(payload)>;
            if constexpr (std::is_same_v<Payload, ToolbarEvent::TextChanged>) {
                return ToolbarItemUpdate{id, ToolbarItemUpdate::SetText{payload.text}};
            } else if constexpr (std::is_same_v<Payload, ToolbarEvent::Toggled>) {
                return ToolbarItemUpdate{id, ToolbarItemUpdate::SetOn{payload.on}};
            } else if constexpr (std::is_same_v<Payload, ToolbarEvent::Selected>) {
                return ToolbarItemUpdate{id, ToolbarItemUpdate::SetSelected{payload.index}};
            } else {
                static_assert(std::is_same_v<Payload, ToolbarEvent::Submitted>);
                return std::nullopt;
            }
        },
        event.value);
}

}  // namespace

void handle_event(std::uint64_t handle, const ToolbarEvent& event) {
    if (std::optional<std::pair<NodeId, std::string>> found = find_item_by_handle(handle)) {
        const auto& [window, id] = *found;
        // The native widget already shows the new value, so only the copies on this side change.
        if (std::optional<ToolbarItemUpdate> update = derived_update(id, event)) {
            apply_to_window_scopes(window, *update);
            {
                auto bars = toolbar_part().window_bars.borrow_mut();
                auto entry =
                    std::find_if(bars->begin(), bars->end(), [&](const auto& bar) { return bar.first == window; });
                if (entry != bars->end()) qel_core::toolbar::apply_item_update(entry->second, *update);
            }
            apply_to_sent(window, *update);
        }
    }
    if (std::optional<Handler> handler = lookup_handler(resolve_handle(handle))) run_handler(*handler, event);
}

void apply_update_for_automation(std::uint64_t handle, const ToolbarEvent& event) {
    if (const auto* changed = std::get_if<ToolbarEvent::TextChanged>(&event.value)) {
        if (std::optional<std::pair<NodeId, std::string>> found = find_item_by_handle(handle)) {
            ToolbarItemUpdate update{found->second, ToolbarItemUpdate::SetText{changed->text}};
            // Unlike typed text, text put in by automation is not on screen yet.
            if (tree::update_toolbar(found->first, update)) apply_to_sent(found->first, update);
        }
    }
    handle_event(handle, event);
}

std::vector<ToolbarItem> snapshot() {
    std::vector<ToolbarItem> items;
    auto bars = toolbar_part().window_bars.borrow_mut();
    for (const auto& [window, bar] : *bars) items.insert(items.end(), bar.begin(), bar.end());
    return items;
}

std::uint64_t resolve_handle(std::uint64_t handle) {
    auto routes = toolbar_part().routes.borrow_mut();
    auto found = routes->find(handle);
    return found != routes->end() ? found->second : handle;
}

std::optional<Handler> lookup_handler(std::uint64_t handle) {
    auto handlers = toolbar_part().handlers.borrow_mut();
    auto found = handlers->find(handle);
    if (found == handlers->end() || !found->second) return std::nullopt;
    return found->second;
}

void run_handler(const Handler& handler, const ToolbarEvent& event) {
    if (!handler) return;
    // One batch: the effects the handler triggers, and a rebuild they schedule, run once after it.
    qel_reactive::batch([&] { (*handler)(event); });
}

std::optional<std::pair<NodeId, std::string>> find_item_by_handle(std::uint64_t handle) {
    if (handle == 0) return std::nullopt;  // 0 is "no action": it names no item, however many lack one
    auto bars = toolbar_part().window_bars.borrow_mut();
    for (const auto& [window, bar] : *bars) {
        for (const ToolbarItem& item : bar) {
            if (item.action == handle) return std::make_pair(window, item.id);
        }
    }
    return std::nullopt;
}

void apply_to_window_scopes(NodeId window, const ToolbarItemUpdate& update) {
    auto scopes = toolbar_part().scopes.borrow_mut();
    for (auto& [id, scope] : *scopes) {
        if (scope.window == window) qel_core::toolbar::apply_item_update(scope.items, update);
    }
}

void apply_to_sent(NodeId window, const ToolbarItemUpdate& update) {
    auto sent = toolbar_part().sent_bars.borrow_mut();
    auto found = sent->find(window);
    if (found != sent->end()) qel_core::toolbar::apply_item_update(found->second, update);
}

}  // namespace qel_core::toolbar
