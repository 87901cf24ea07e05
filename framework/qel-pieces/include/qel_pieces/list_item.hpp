#pragma once
// The props and updates of a list item row ("qel.list_item"): an icon, a title, a subtitle, a
// trailing value and a check mark shown while the item is selected.

#include "qel_pieces/leaves.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace qel_pieces::leaves {

struct ListItemProps {
    std::string title;
    // Hidden while empty, as is the value.
    std::string subtitle;
    std::string value;
    Icon icon;
    // A named icon's colour; without one it takes the appearance's icon colour.
    std::optional<Color> icon_tint;
    bool selected = false;
    static constexpr auto kLeadingText = &ListItemProps::title;
    friend bool operator==(const ListItemProps&, const ListItemProps&) = default;
};

// One field of a list item row replaced.
struct ListItemUpdate {
    struct Title {
        std::string title;
    };
    struct Subtitle {
        std::string subtitle;
    };
    struct Value {
        std::string value;
    };
    struct IconChange {
        Icon icon;
    };
    struct IconTint {
        std::optional<Color> tint;
    };
    struct Selected {
        bool selected = false;
    };
    std::variant<Title, Subtitle, Value, IconChange, IconTint, Selected> change;
};

}  // namespace qel_pieces::leaves
