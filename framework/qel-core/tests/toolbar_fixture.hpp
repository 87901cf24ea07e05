#pragma once
// Small builders of toolbar items for the toolbar tests.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "qel_core/toolbar/items.hpp"

namespace toolbar_test {

using qel_core::toolbar::ToolbarItem;
using qel_core::toolbar::ToolbarItemKind;
using qel_core::toolbar::ToolbarItemUpdate;
using qel_core::toolbar::ToolbarOp;
using qel_core::toolbar::ToolbarPlacement;

inline ToolbarItem item_of(std::string id, ToolbarItemKind kind, std::uint64_t action = 0,
                           ToolbarPlacement placement = ToolbarPlacement::Default) {
    ToolbarItem item;
    item.id = std::move(id);
    item.label = item.id;
    item.kind = std::move(kind);
    item.action = action;
    item.placement = placement;
    return item;
}

inline ToolbarItem button(std::string id, std::uint64_t action = 0,
                          ToolbarPlacement placement = ToolbarPlacement::Default) {
    return item_of(std::move(id), {qel_core::toolbar::ButtonKind{}}, action, placement);
}

inline ToolbarItem toggle(std::string id, bool on, std::uint64_t action = 0) {
    return item_of(std::move(id), {qel_core::toolbar::ToggleKind{on}}, action);
}

inline ToolbarItem search(std::string id, std::string text = {}, std::uint64_t action = 0) {
    return item_of(std::move(id), {qel_core::toolbar::SearchKind{std::move(text), "Find", {}}}, action);
}

inline ToolbarItem segmented(std::string id, std::vector<std::string> labels, std::uint64_t selected,
                             std::uint64_t action = 0) {
    qel_core::toolbar::SegmentedKind kind;
    for (std::string& label : labels) kind.segments.push_back({std::move(label), {}});
    kind.selected = selected;
    return item_of(std::move(id), {std::move(kind)}, action);
}

inline ToolbarItem text_item(std::string id) { return item_of(std::move(id), {qel_core::toolbar::TextKind{}}); }

inline ToolbarItem separator(std::string id) { return item_of(std::move(id), {qel_core::toolbar::SeparatorKind{}}); }

inline std::vector<std::string> ids(const std::vector<ToolbarItem>& items) {
    std::vector<std::string> out;
    for (const ToolbarItem& item : items) out.push_back(item.id);
    return out;
}

// "-id" for a removal, "+id@index" for an insertion: the ops of one set_header_items call.
inline std::vector<std::string> describe(const std::vector<ToolbarOp>& ops) {
    std::vector<std::string> out;
    for (const ToolbarOp& op : ops) {
        if (const auto* remove = std::get_if<ToolbarOp::Remove>(&op.op)) out.push_back("-" + remove->item.id);
        if (const auto* insert = std::get_if<ToolbarOp::Insert>(&op.op)) {
            out.push_back("+" + insert->item.id + "@" + std::to_string(insert->index));
        }
    }
    return out;
}

}  // namespace toolbar_test
