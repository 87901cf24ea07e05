#pragma once
// The toolbar piece: puts items (buttons, toggles, segmented controls, menus, labels, separators)
// into the bar of the window being built. It mounts no node of its own: its items become one scope
// of the core's toolbar service, and effects and item callbacks keep every native control and the
// app's state in step in both directions. Disposing the owner current at mounting removes the
// scope again. UI thread only.

#include "qel_pieces/menus.hpp"
#include "qel_core/menu/item.hpp"
#include "qel_core/tree/node_id.hpp"
#include "qel_core/toolbar/toolbar.hpp"
#include "qel_core/toolbar/items.hpp"
#include "qel_pieces/inputs.hpp"
#include "qel_pieces/sources.hpp"
#include "qel_pieces/text.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace qel_pieces::toolbar {

using qel_core::NodeId;
using Icon = qel_core::menu::MenuIcon;
using Action = std::shared_ptr<const std::function<void()>>;
// The record the toolbar service stores and the native bar shows.
using ToolbarItemSpec = qel_spec::toolbar::ToolbarItem;

struct Segment {
    Text label;
    Icon icon;
};

// What an item is, with what it needs to stay in step with the app.
struct ToolbarItemKind {
    struct Button {};
    struct Segmented {
        std::vector<Segment> segments;
        Binding<std::uint64_t> selection;
    };
    // A toggle the user switches and the app reads back through the binding.
    struct BoundToggle {
        Binding<bool> on;
    };
    // A toggle that only shows the app's state: switching it runs the action, and the control then
    // shows whatever `is_on` answers.
    struct Toggle {
        std::shared_ptr<const std::function<bool()>> is_on;
    };
    struct Menu {
        std::vector<menus::MenuEntry> entries;
    };
    // The title, shown dimmed.
    struct Label {};
    struct Separator {};

    std::variant<Button, Segmented, BoundToggle, Toggle, Menu, Label, Separator> value;

    template <class K>
    requires std::is_constructible_v<decltype(value), K&&> ToolbarItemKind(
        K&& kind)  // NOLINT(google-explicit-constructor)
        : value(std::forward<K>(kind)) {}
};

struct ToolbarItem {
    // Unique within its window's bar; updates address the item by it.
    std::string id;
    // Absent: an empty label.
    std::optional<Text> title;
    // Absent: the native side falls back to the title.
    std::optional<Text> tooltip;
    Icon icon;
    ToolbarItemKind kind;
    Source<bool> enabled{true};
    // Run when the item is used; ignored by labels and separators.
    Action action;
    // The bar's default group unless given; the leading placements are kept apart from it.
    qel_core::toolbar::ToolbarPlacement placement = qel_core::toolbar::ToolbarPlacement::Default;

    // Every other field at its default.
    ToolbarItem(std::string id, ToolbarItemKind kind) : id(std::move(id)), kind(std::move(kind)) {}
};

using ItemsFunction = std::shared_ptr<const std::function<std::vector<ToolbarItem>()>>;

// A list fixed for the life of the piece, or a function whose list is rebuilt whenever what it
// reads (or the locale) changes.
struct ToolbarItems {
    std::variant<std::vector<ToolbarItem>, ItemsFunction> value;

    ToolbarItems(std::vector<ToolbarItem> items) : value(std::move(items)) {}  // NOLINT(google-explicit-constructor)
    ToolbarItems(ItemsFunction function) : value(std::move(function)) {}       // NOLINT(google-explicit-constructor)
    template <class F>
    requires std::is_invocable_r_v<std::vector<ToolbarItem>, F&> static ToolbarItems dynamic(F&& function) {
        return ToolbarItems(ItemsFunction(
            std::make_shared<const std::function<std::vector<ToolbarItem>()>>(std::forward<F>(function))));
    }
};

// The key under which a piece's items are addressed in the toolbar service: the target when
// given, else the scope (window or pane) that is current now, which is where the items go. Keying
// untargeted toolbars by their scope keeps an update for one window's item from reaching another
// window's item of the same id.
qel_core::toolbar::ToolbarOwner toolbar_owner(std::optional<NodeId> target);

// Converts the items into records, registering their commands and item callbacks and creating
// their effects under the current owner. Updates are addressed to `target`.
ToolbarItemSpec convert_item(ToolbarItem item, const qel_core::toolbar::ToolbarOwner& target,
                             qel_core::toolbar::ToolbarPlacement scope_placement);
std::vector<ToolbarItemSpec> convert_items(std::vector<ToolbarItem> items,
                                           const qel_core::toolbar::ToolbarOwner& target,
                                           qel_core::toolbar::ToolbarPlacement scope_placement);

// Installs the items as one toolbar scope until the current owner is disposed.
void mount_toolbar(std::optional<NodeId> target, ToolbarItems items);

// A button item with the title.
ToolbarItem button(std::string id, Text title);

}  // namespace qel_pieces::toolbar

namespace qel_pieces {

// The button that shows or hides the sidebar of the split view at `node`, in the bar's leading
// group. Its title is translated once, now.
toolbar::ToolbarItem sidebar_toggle_button(NodeId node);

std::vector<toolbar::ToolbarItem> one_item_vec(toolbar::ToolbarItem item);

}  // namespace qel_pieces
