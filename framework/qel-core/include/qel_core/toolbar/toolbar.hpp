#pragma once
// Window toolbars. Every mounted toolbar piece installs a scope (its items and the window they
// belong to); the rebuild merges a window's scopes into one bar and sends the native side only
// the differences, under handles that stay stable while the pieces behind them are rebuilt.
// Events from the bars come back through `handle_event`. UI thread only.

#include "qel_core/toolbar/items.hpp"
#include "qel_core/tree/node_id.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace qel_core::toolbar {

// What a user did to a bar item: typed into or submitted a search field, switched a toggle, chose
// a segment (tags 0 to 3). The backend queues it as the app-level event 45 with an `event::Keyed`
// payload: the item's handle and the event.
struct ToolbarEvent {
    enum class Tag : std::uint8_t { TextChanged = 0, Submitted = 1, Toggled = 2, Selected = 3 };
    struct TextChanged {
        std::string text;
        friend bool operator==(const TextChanged&, const TextChanged&) = default;
    };
    struct Submitted {
        std::string text;
        friend bool operator==(const Submitted&, const Submitted&) = default;
    };
    struct Toggled {
        bool on = false;
        friend bool operator==(const Toggled&, const Toggled&) = default;
    };
    struct Selected {
        std::uint64_t index = 0;
        friend bool operator==(const Selected&, const Selected&) = default;
    };
    std::variant<TextChanged, Submitted, Toggled, Selected> value;
    Tag tag() const { return static_cast<Tag>(value.index()); }
    friend bool operator==(const ToolbarEvent&, const ToolbarEvent&) = default;
};

using Handler = std::shared_ptr<const std::function<void(const ToolbarEvent&)>>;
using Predicate = std::shared_ptr<const std::function<bool()>>;
using ScopeId = std::uint64_t;

// A key a piece chooses for its scopes; several scopes may share one.
struct ToolbarOwner {
    std::uint32_t word = 0;
    NodeId node;
    friend bool operator==(const ToolbarOwner&, const ToolbarOwner&) = default;
};

// One entry of the scope stack: everything built while it is on top belongs to `scope_node`.
struct ScopeFrame {
    NodeId anchor;
    NodeId scope_node;
    Predicate active;
    // Copied into the `scope_style` of every item mounted while the frame is on top.
    ToolbarPlacement style = ToolbarPlacement::Default;
};

struct ToolbarScope {
    std::vector<ToolbarItem> items;
    NodeId window;
    std::uint64_t order = 0;
    Predicate active;
    ToolbarOwner owner;
};

// Scope stack. With an empty stack the scope is the window whose content is being built, else the
// tree's root node.
NodeId current_scope();
// (true, the top frame's anchor), or (false, the current window root else the root node).
std::pair<bool, NodeId> scope_stack_top();
Predicate scope_predicate();
ToolbarPlacement scope_style();
NodeId owner_node();
// The frame values in force now, for a piece that runs a builder later than its own build.
ScopeFrame capture_frame();
void push_frame(ScopeFrame frame);
void pop_frame();
// Runs `builder` with `frame` pushed, popping it again also when the builder throws.
template <class Builder>
decltype(auto) with_frame(ScopeFrame frame, Builder&& builder) {
    struct Pop {
        ~Pop() { pop_frame(); }
    };
    push_frame(std::move(frame));
    Pop pop;
    return std::forward<Builder>(builder)();
}
// Flips the sidebar of the split view at the node; false when it has none.
bool toggle_sidebar(NodeId node);

// Scopes.
ScopeId install_scope(ToolbarOwner owner, std::vector<ToolbarItem> items, Predicate active = nullptr);
void replace_items(ScopeId scope, std::vector<ToolbarItem> items);
void relabel_items(ScopeId scope, const std::vector<std::pair<std::string, std::optional<std::string>>>& labels);
void remove_scope(ScopeId scope);
void update_owned_item(const ToolbarOwner& owner, const ToolbarItemUpdate& update);

// Handlers and dirty tracking.
std::uint64_t register_item(Handler handler);
void release_handles(const std::vector<ToolbarItem>& items);
void mark_dirty();
void forget_window(NodeId window);

// The rebuild.
void rebuild();
// For each new item: (same structure, index of the first old item with its id), or (false, the
// old list's size) when there is none.
std::vector<std::pair<bool, std::size_t>> match_items(const std::vector<ToolbarItem>& new_items,
                                                      const std::vector<ToolbarItem>& old_items);

// Events and automation.
void handle_event(std::uint64_t handle, const ToolbarEvent& event);
void apply_update_for_automation(std::uint64_t handle, const ToolbarEvent& event);
std::vector<ToolbarItem> snapshot();
std::uint64_t resolve_handle(std::uint64_t handle);
std::optional<Handler> lookup_handler(std::uint64_t handle);
void run_handler(const Handler& handler, const ToolbarEvent& event);
std::optional<std::pair<NodeId, std::string>> find_item_by_handle(std::uint64_t handle);
void apply_to_window_scopes(NodeId window, const ToolbarItemUpdate& update);
void apply_to_sent(NodeId window, const ToolbarItemUpdate& update);

}  // namespace qel_core::toolbar
