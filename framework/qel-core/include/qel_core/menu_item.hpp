#pragma once
// The menu records the tree builds native menus from (menu bar, app menu, context menus).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qel_core {

// The declared part of an element id: the text before the first single colon ("::" does not end
// it); the whole text when there is none.
std::string_view declared_id(std::string_view id);

}  // namespace qel_core

namespace qel_core::menu {

struct MenuItem {
    std::string title;
    std::optional<std::string> id;
    // 0 = none; items with command 0 and a standard action are served by the native side.
    std::uint64_t command = 0;
    // 255 = none.
    std::uint8_t standard_action = 255;
    std::optional<std::string> shortcut;
    bool enabled = true;
    bool checked = false;
    bool separator = false;
    std::vector<MenuItem> submenu;
    friend bool operator==(const MenuItem&, const MenuItem&) = default;
};

struct Menu {
    std::string title;
    std::vector<MenuItem> items;
    friend bool operator==(const Menu&, const Menu&) = default;
};

// Walks the items in order (submenus recursively) and calls `add` with the declared part of every
// item id.
template <class Add>
void collect_item_ids(const std::vector<MenuItem>& items, Add&& add) {
    for (const MenuItem& item : items) {
        if (item.id) add(declared_id(*item.id));
        collect_item_ids(item.submenu, add);
    }
}

}  // namespace qel_core::menu
