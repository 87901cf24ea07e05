// The pure list operations over toolbar items, shared by the toolbar module and the backends.

#include <algorithm>
#include <type_traits>

#include "qel_core/toolbar/items.hpp"

namespace qel_core::toolbar {

std::uint8_t placement_rank(ToolbarPlacement placement) {
    // Leading group first, then the default place, then the trailing codes. A code outside 0 to 5
    // is treated like the trailing codes, where the GTK backend puts it too.
    static constexpr std::uint8_t kRanks[6] = {2, 0, 1, 3, 4, 4};
    const auto code = static_cast<std::uint8_t>(placement);
    return code < 6 ? kRanks[code] : 4;
}

namespace {

// Applies one change to `item`; false when the change does not fit the item's kind.
bool apply_to(ToolbarItem& item, const ToolbarItemUpdate& update) {
    return std::visit(
        [&](const auto& change) -> bool {
            using Change = std::decay_t<decltype(change)>;
            using U = ToolbarItemUpdate;
            if constexpr (std::is_same_v<Change, U::Focus>) {
                return item.kind.as<SearchKind>() != nullptr;
            } else if constexpr (std::is_same_v<Change, U::SetText>) {
                SearchKind* search = item.kind.as<SearchKind>();
                if (search == nullptr) return false;
                search->text = change.text;
                return true;
            } else if constexpr (std::is_same_v<Change, U::SetOn>) {
                ToggleKind* toggle = item.kind.as<ToggleKind>();
                if (toggle == nullptr) return false;
                toggle->on = change.on;
                return true;
            } else if constexpr (std::is_same_v<Change, U::SetSelected>) {
                SegmentedKind* segmented = item.kind.as<SegmentedKind>();
                if (segmented == nullptr || change.index >= segmented->segments.size()) return false;
                segmented->selected = change.index;
                return true;
            } else if constexpr (std::is_same_v<Change, U::SetEnabled>) {
                item.enabled = change.enabled;
                return true;
            } else if constexpr (std::is_same_v<Change, U::SetSuggestions>) {
                SearchKind* search = item.kind.as<SearchKind>();
                if (search == nullptr) return false;
                search->suggestions = change.suggestions;
                return true;
            } else if constexpr (std::is_same_v<Change, U::SetLabel>) {
                item.label = change.label;
                item.tooltip = change.tooltip;
                return true;
            } else {
                static_assert(std::is_same_v<Change, U::SetPlaceholder>);
                SearchKind* search = item.kind.as<SearchKind>();
                if (search == nullptr) return false;
                search->placeholder = change.placeholder;
                return true;
            }
        },
        update.change);
}

}  // namespace

bool apply_item_update(std::vector<ToolbarItem>& items, const ToolbarItemUpdate& update) {
    auto found =
        std::find_if(items.begin(), items.end(), [&](const ToolbarItem& item) { return item.id == update.id; });
    if (found == items.end()) return false;
    return apply_to(*found, update);
}

bool apply_update_to_items(std::vector<ToolbarItem>& items, const ToolbarItemUpdate& update) {
    return apply_item_update(items, update);
}

void insert_item(std::vector<ToolbarItem>& items, std::uint64_t index, ToolbarItem item) {
    auto position = static_cast<std::size_t>(std::min<std::uint64_t>(index, items.size()));
    items.insert(items.begin() + static_cast<std::ptrdiff_t>(position), std::move(item));
}

std::optional<ToolbarItem> remove_item(std::vector<ToolbarItem>& items, const std::string& id) {
    auto found = std::find_if(items.begin(), items.end(), [&](const ToolbarItem& item) { return item.id == id; });
    if (found == items.end()) return std::nullopt;
    ToolbarItem removed = std::move(*found);
    items.erase(found);
    return removed;
}

ToolbarItem item_structure(const ToolbarItem& item) {
    ToolbarItem structure = item;
    structure.enabled = true;
    structure.label.clear();
    structure.tooltip.reset();
    if (ToggleKind* toggle = structure.kind.as<ToggleKind>()) {
        toggle->on = false;
    } else if (SearchKind* search = structure.kind.as<SearchKind>()) {
        search->text.clear();
        search->placeholder.clear();
        search->suggestions.clear();
    } else if (SegmentedKind* segmented = structure.kind.as<SegmentedKind>()) {
        segmented->selected = 0;
    }
    return structure;
}

bool same_structure(const ToolbarItem& a, const ToolbarItem& b) { return item_structure(a) == item_structure(b); }

}  // namespace qel_core::toolbar
