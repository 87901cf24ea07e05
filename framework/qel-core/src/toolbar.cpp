// Toolbar state: the scope stack, the installed scopes, the item handlers and the dirty flag that
// schedules the rebuild.

#include "qel_core/toolbar/toolbar.hpp"

#include <algorithm>
#include <unordered_set>

#include "qel_core/menu/menu.hpp"
#include "qel_core/tree/tree.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_core/windows/window_root.hpp"
#include "qel_reactive/reactive.hpp"
#include "toolbar_part.hpp"

namespace qel_core::toolbar {

ToolbarPart& toolbar_part() { return tree::TreeState::get().part<ToolbarPart>(); }

namespace {

// The window whose content is being built, else the main root; without a tree (or while the tree
// is busy) the empty id, so that the scope queries never need a tree call.
NodeId window_root_or_main() {
    if (std::optional<NodeId> root = tree::current_window_root()) return *root;
    return tree::tentative([](tree::NativeTree& installed) { return installed.root_node(); })
        .value_or(std::nullopt)
        .value_or(NodeId{});
}

}  // namespace

// --- scope stack ---------------------------------------------------------------------------------

NodeId current_scope() {
    {
        auto stack = toolbar_part().scope_stack.borrow_mut();
        if (!stack->empty()) return stack->back().scope_node;
    }
    return window_root_or_main();
}

std::pair<bool, NodeId> scope_stack_top() {
    {
        auto stack = toolbar_part().scope_stack.borrow_mut();
        if (!stack->empty()) return {true, stack->back().anchor};
    }
    return {false, window_root_or_main()};
}

Predicate scope_predicate() {
    auto stack = toolbar_part().scope_stack.borrow_mut();
    return stack->empty() ? nullptr : stack->back().active;
}

ToolbarPlacement scope_style() {
    auto stack = toolbar_part().scope_stack.borrow_mut();
    return stack->empty() ? ToolbarPlacement::Default : stack->back().style;
}

NodeId owner_node() { return window_root_or_main(); }

ScopeFrame capture_frame() {
    return ScopeFrame{scope_stack_top().second, current_scope(), scope_predicate(), scope_style()};
}

void push_frame(ScopeFrame frame) { toolbar_part().scope_stack.borrow_mut()->push_back(std::move(frame)); }

void pop_frame() {
    ScopeFrame dropped;  // its predicate is released after the stack's borrow ends
    {
        auto stack = toolbar_part().scope_stack.borrow_mut();
        if (stack->empty()) return;
        dropped = std::move(stack->back());
        stack->pop_back();
    }
}

bool toggle_sidebar(NodeId node) { return tree::toggle_sidebar(node); }

// --- scopes --------------------------------------------------------------------------------------

ScopeId install_scope(ToolbarOwner owner, std::vector<ToolbarItem> items, Predicate active) {
    ToolbarPart& part = toolbar_part();
    ScopeId id = part.next_scope_id++;
    NodeId window = current_scope();
    part.scopes.borrow_mut()->insert_or_assign(id,
                                               ToolbarScope{std::move(items), window, id, std::move(active), owner});
    mark_dirty();
    return id;
}

void replace_items(ScopeId scope, std::vector<ToolbarItem> items) {
    {
        auto scopes = toolbar_part().scopes.borrow_mut();
        auto found = scopes->find(scope);
        if (found == scopes->end()) return;  // the new list is dropped after the borrow ends
        std::swap(found->second.items, items);
    }
    // `items` now holds the old list: released, then dropped on return.
    release_handles(items);
    mark_dirty();
}

void relabel_items(ScopeId scope, const std::vector<std::pair<std::string, std::optional<std::string>>>& labels) {
    std::vector<ToolbarItem> items;
    {
        auto scopes = toolbar_part().scopes.borrow_mut();
        auto found = scopes->find(scope);
        if (found == scopes->end()) return;
        items = found->second.items;
    }
    for (std::size_t i = 0; i < items.size() && i < labels.size(); ++i) {
        items[i].label = labels[i].first;
        items[i].tooltip = labels[i].second;
    }
    replace_items(scope, std::move(items));
}

void remove_scope(ScopeId scope) {
    ToolbarScope removed;
    {
        auto scopes = toolbar_part().scopes.borrow_mut();
        auto found = scopes->find(scope);
        if (found == scopes->end()) return;
        removed = std::move(found->second);
        scopes->erase(found);
    }
    removed.active = nullptr;
    release_handles(removed.items);
    mark_dirty();
}

void update_owned_item(const ToolbarOwner& owner, const ToolbarItemUpdate& update) {
    ToolbarPart& part = toolbar_part();
    std::optional<NodeId> target;
    {
        auto scopes = part.scopes.borrow_mut();
        for (auto& [id, scope] : *scopes) {
            if (!(scope.owner == owner)) continue;
            qel_core::toolbar::apply_item_update(scope.items, update);
            target = scope.window;
        }
    }
    if (!target) return;
    {
        auto bars = part.window_bars.borrow_mut();
        auto entry = std::find_if(bars->begin(), bars->end(), [&](const auto& bar) { return bar.first == *target; });
        if (entry != bars->end()) qel_core::toolbar::apply_item_update(entry->second, update);
    }
    if (tree::update_toolbar(*target, update)) apply_to_sent(*target, update);
}

// --- handlers and dirty tracking -----------------------------------------------------------------

std::uint64_t register_item(Handler handler) {
    std::uint64_t id = menu::next_id();
    Handler dropped;
    {
        auto handlers = toolbar_part().handlers.borrow_mut();
        dropped = std::exchange((*handlers)[id], std::move(handler));
    }
    return id;
}

void release_handles(const std::vector<ToolbarItem>& items) {
    ToolbarPart& part = toolbar_part();
    std::unordered_set<std::uint64_t> live;
    {
        auto scopes = part.scopes.borrow_mut();
        for (const auto& [id, scope] : *scopes) {
            for (const ToolbarItem& item : scope.items) {
                if (item.action != 0) live.insert(item.action);
            }
        }
    }
    // Handlers are dropped after the table's borrow ends: a closure's captures may call back in.
    std::vector<Handler> dropped;
    std::vector<menu::CommandId> commands;
    {
        auto handlers = part.handlers.borrow_mut();
        for (const ToolbarItem& item : items) {
            if (item.action == 0 || live.contains(item.action)) continue;
            auto found = handlers->find(item.action);
            if (found != handlers->end()) {
                dropped.push_back(std::move(found->second));
                handlers->erase(found);
            }
            ToolbarItemKind::Tag tag = item.kind.tag();
            if (tag == ToolbarItemKind::Tag::Button || tag == ToolbarItemKind::Tag::Menu)
                commands.push_back(item.action);
        }
    }
    for (menu::CommandId command : commands) menu::unregister_command(command);
}

void mark_dirty() {
    ToolbarPart& part = toolbar_part();
    bool was = std::exchange(part.dirty, true);
    if (was) return;  // a rebuild is queued or running and clears the flag when it starts
    qel_reactive::RuntimeInfo runtime = qel_reactive::inspect_runtime();
    if (runtime.batch_depth > 0 || runtime.flushing) {
        // After the effects of this turn have settled, so that their changes land in one pass.
        qel_reactive::add_turn_end_once([] { rebuild(); });
    } else {
        rebuild();
    }
}

void forget_window(NodeId window) {
    ToolbarPart& part = toolbar_part();
    std::vector<ToolbarScope> removed;
    {
        auto scopes = part.scopes.borrow_mut();
        for (auto it = scopes->begin(); it != scopes->end();) {
            if (it->second.window == window) {
                removed.push_back(std::move(it->second));
                it = scopes->erase(it);
            } else {
                ++it;
            }
        }
    }
    std::vector<ToolbarItem> items;
    for (ToolbarScope& scope : removed) {
        scope.active = nullptr;
        for (ToolbarItem& item : scope.items) items.push_back(std::move(item));
    }
    release_handles(items);

    std::vector<ToolbarItem> dropped_bar;
    {
        auto bars = part.window_bars.borrow_mut();
        auto entry = std::find_if(bars->begin(), bars->end(), [&](const auto& bar) { return bar.first == window; });
        if (entry != bars->end()) {
            dropped_bar = std::move(entry->second);
            bars->erase(entry);
        }
    }
    std::vector<ToolbarItem> dropped_sent;
    {
        auto sent = part.sent_bars.borrow_mut();
        auto found = sent->find(window);
        if (found != sent->end()) {
            dropped_sent = std::move(found->second);
            sent->erase(found);
        }
    }
    std::vector<std::uint64_t> stable;
    {
        auto handles = part.stable_handles.borrow_mut();
        auto first = handles->lower_bound({window, std::string()});
        auto last = first;
        while (last != handles->end() && last->first.first == window) {
            stable.push_back(last->second);
            ++last;
        }
        handles->erase(first, last);
    }
    {
        auto routes = part.routes.borrow_mut();
        for (std::uint64_t handle : stable) routes->erase(handle);
    }
}

}  // namespace qel_core::toolbar
