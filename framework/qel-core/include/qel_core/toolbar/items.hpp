#pragma once
// The vocabulary shared by the toolbar module, the native tree and the backend: the item record of
// a window's header bar, the in-place item update, the structural bar edit, and the pure list
// operations both sides apply. Nothing here touches the tree state.

#include "qel_core/menu/item.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace qel_core::toolbar {

struct ToolbarSegment {
    std::string label;  // also the segment's tooltip
    qel_core::menu::MenuIcon icon;
    friend bool operator==(const ToolbarSegment&, const ToolbarSegment&) = default;
};

struct ButtonKind {
    friend bool operator==(const ButtonKind&, const ButtonKind&) = default;
};
struct ToggleKind {
    bool on = false;
    friend bool operator==(const ToggleKind&, const ToggleKind&) = default;
};
struct MenuKind {
    std::vector<qel_core::menu::MenuItem> items;
    friend bool operator==(const MenuKind&, const MenuKind&) = default;
};
struct SearchKind {
    std::string text;
    std::string placeholder;
    std::vector<std::string> suggestions;
    friend bool operator==(const SearchKind&, const SearchKind&) = default;
};
struct SegmentedKind {
    std::vector<ToolbarSegment> segments;
    std::uint64_t selected = 0;
    friend bool operator==(const SegmentedKind&, const SegmentedKind&) = default;
};
struct TextKind {
    friend bool operator==(const TextKind&, const TextKind&) = default;
};
struct SeparatorKind {
    friend bool operator==(const SeparatorKind&, const SeparatorKind&) = default;
};

// What an item is. The tag is the wire number, compared wherever kinds are compared.
struct ToolbarItemKind {
    enum class Tag : std::uint8_t {
        Button = 0,
        Toggle = 1,
        Menu = 2,
        Search = 3,
        Segmented = 4,
        Text = 5,
        Separator = 6
    };
    std::variant<ButtonKind, ToggleKind, MenuKind, SearchKind, SegmentedKind, TextKind, SeparatorKind> value;

    Tag tag() const { return static_cast<Tag>(value.index()); }
    template <class K>
    K* as() {
        return std::get_if<K>(&value);
    }
    template <class K>
    const K* as() const {
        return std::get_if<K>(&value);
    }
    friend bool operator==(const ToolbarItemKind&, const ToolbarItemKind&) = default;
};

// Where an item goes in a window's bar. The backend shows Leading and LeadingSecond in the bar's
// leading group and every other code in its trailing group; within the bar the items are ordered
// by `placement_rank`: Leading, LeadingSecond, Default, AfterDefault, then Trailing and
// TrailingAlt together. A byte outside 0 to 5 is carried as is and ranks with Trailing.
enum class ToolbarPlacement : std::uint8_t {
    Default = 0,        // the bar's default group, first of the trailing group
    Leading = 1,        // first in the leading group (the sidebar toggle)
    LeadingSecond = 2,  // in the leading group, after Leading
    AfterDefault = 3,   // in the trailing group, after Default
    Trailing = 4,       // last in the trailing group (the toolbar search field)
    TrailingAlt = 5,    // ranks with Trailing, keeping its order among those items
};

struct ToolbarItem {
    std::string id;
    std::string label;
    std::optional<std::string> tooltip;
    qel_core::menu::MenuIcon icon;
    ToolbarItemKind kind;
    // 0 = none. A command id for Button and Menu items, a toolbar handler id for Toggle, Search and
    // Segmented items; a stable handle in the copies the rebuild makes for a window.
    std::uint64_t action = 0;
    bool enabled = true;
    // The placement of the toolbar scope the item was mounted in (`scope_style`); only carried and
    // compared as part of the item's structure.
    ToolbarPlacement scope_style = ToolbarPlacement::Default;
    ToolbarPlacement placement = ToolbarPlacement::Default;

    friend bool operator==(const ToolbarItem& a, const ToolbarItem& b) {
        return a.id == b.id && a.label == b.label && a.tooltip == b.tooltip && a.icon == b.icon && a.kind == b.kind &&
               a.action == b.action && a.enabled == b.enabled && a.scope_style == b.scope_style &&
               a.placement == b.placement;
    }
};

// The order of placements in a bar: Leading, LeadingSecond, Default, AfterDefault, then Trailing
// and TrailingAlt together (ranks 0 to 4).
std::uint8_t placement_rank(ToolbarPlacement placement);

// An in-place change of one item, named by id. The tag is part of the contract with the backend.
struct ToolbarItemUpdate {
    enum class Tag : std::uint8_t {
        Focus = 0,
        SetText = 1,
        SetOn = 2,
        SetSelected = 3,
        SetEnabled = 4,
        SetSuggestions = 5,
        SetLabel = 6,
        SetPlaceholder = 7,
    };
    struct Focus {
        friend bool operator==(const Focus&, const Focus&) = default;
    };
    struct SetText {
        std::string text;
        friend bool operator==(const SetText&, const SetText&) = default;
    };
    struct SetOn {
        bool on = false;
        friend bool operator==(const SetOn&, const SetOn&) = default;
    };
    struct SetSelected {
        std::uint64_t index = 0;
        friend bool operator==(const SetSelected&, const SetSelected&) = default;
    };
    struct SetEnabled {
        bool enabled = true;
        friend bool operator==(const SetEnabled&, const SetEnabled&) = default;
    };
    struct SetSuggestions {
        std::vector<std::string> suggestions;
        friend bool operator==(const SetSuggestions&, const SetSuggestions&) = default;
    };
    struct SetLabel {
        std::string label;
        std::optional<std::string> tooltip;
        friend bool operator==(const SetLabel&, const SetLabel&) = default;
    };
    struct SetPlaceholder {
        std::string placeholder;
        friend bool operator==(const SetPlaceholder&, const SetPlaceholder&) = default;
    };

    std::string id;
    std::variant<Focus, SetText, SetOn, SetSelected, SetEnabled, SetSuggestions, SetLabel, SetPlaceholder> change;

    Tag tag() const { return static_cast<Tag>(change.index()); }
    friend bool operator==(const ToolbarItemUpdate&, const ToolbarItemUpdate&) = default;
};

// One structural edit of a native bar: remove an item (by its id) or insert one at an index.
struct ToolbarOp {
    struct Remove {
        ToolbarItem item;
        friend bool operator==(const Remove&, const Remove&) = default;
    };
    struct Insert {
        ToolbarItem item;
        std::uint64_t index = 0;
        friend bool operator==(const Insert&, const Insert&) = default;
    };
    std::variant<Remove, Insert> op;
    friend bool operator==(const ToolbarOp&, const ToolbarOp&) = default;
};

// Applies the update to the first item with its id; true when it applied (see the kind rules on
// `ToolbarItemUpdate`). Later items with the same id are never touched.
bool apply_item_update(std::vector<ToolbarItem>& items, const ToolbarItemUpdate& update);
// The same over a whole list; the backend keeps its copy of a bar current with it.
bool apply_update_to_items(std::vector<ToolbarItem>& items, const ToolbarItemUpdate& update);
// Inserts at min(index, size).
void insert_item(std::vector<ToolbarItem>& items, std::uint64_t index, ToolbarItem item);
// Removes and answers the first item with the id; none (list unchanged) when there is none.
std::optional<ToolbarItem> remove_item(std::vector<ToolbarItem>& items, const std::string& id);

// A copy with the state (label, tooltip, enabled and the kind's state fields) reset, so that two
// items compare equal exactly when updates alone can bring one to the other.
ToolbarItem item_structure(const ToolbarItem& item);
bool same_structure(const ToolbarItem& a, const ToolbarItem& b);

}  // namespace qel_core::toolbar

// The shared names of the toolbar vocabulary, as the backend and the pieces know them.
namespace qel_spec::toolbar {

using qel_core::toolbar::ButtonKind;
using qel_core::toolbar::MenuKind;
using qel_core::toolbar::SearchKind;
using qel_core::toolbar::SegmentedKind;
using qel_core::toolbar::SeparatorKind;
using qel_core::toolbar::TextKind;
using qel_core::toolbar::ToggleKind;
using qel_core::toolbar::ToolbarItem;
using qel_core::toolbar::ToolbarItemKind;
using qel_core::toolbar::ToolbarItemUpdate;
using qel_core::toolbar::ToolbarOp;
using qel_core::toolbar::ToolbarPlacement;
using qel_core::toolbar::ToolbarSegment;

using qel_core::toolbar::apply_item_update;
using qel_core::toolbar::apply_update_to_items;
using qel_core::toolbar::insert_item;
using qel_core::toolbar::placement_rank;
using qel_core::toolbar::remove_item;

}  // namespace qel_spec::toolbar
