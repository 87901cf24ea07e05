#pragma once
// The move rules of the navigation sidebar and menu: whether a dragged destination row may move
// along its section (reorder) or into another section at a chosen place (regroup). The rules never
// change the rows; an accepted move is handed to the app, which owns the rows.

#include "qel_spec/color.hpp"
#include "qel_core/menu/item.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace qel_pieces::nav {

enum class NavMobility : std::uint8_t { Fixed = 0, Movable = 1, Sorted = 2 };

using CanMove = std::shared_ptr<const std::function<NavMobility(const std::string&)>>;
using OnReorder = std::shared_ptr<const std::function<void(const std::string&, const std::string&)>>;

struct SectionLayout {
    std::vector<std::string> ids;
    std::vector<bool> starts_section;
    std::vector<std::optional<std::string>> section_keys;
};

struct RegroupMove {
    std::string row;
    std::optional<std::string> section;
    std::optional<std::string> before;
    friend bool operator==(const RegroupMove&, const RegroupMove&) = default;
};

struct NoChange {
    friend bool operator==(const NoChange&, const NoChange&) = default;
};
struct Refusal {
    std::string reason;
    friend bool operator==(const Refusal&, const Refusal&) = default;
};
using RegroupResult = std::variant<Refusal, NoChange, RegroupMove>;
using ReorderResult = std::variant<Refusal, std::uint64_t>;

// A sidebar list row: a destination (with its id) or a section header (without one). A
// destination's key is "item:" and its id; a header's is "header:" and its section key (or the id
// of the section's first destination when the section has none).
struct ListRowView {
    std::optional<std::string> row_id;
    std::optional<std::string> section_key;
    std::string key;
    std::string title;
    std::vector<qel_core::menu::MenuItem> menu;
    // The key of the header row of the section the destination belongs to.
    std::optional<std::string> section_header_key;
    std::optional<std::string> icon;
    std::optional<std::string> subtitle;
    std::optional<std::string> badge;
    std::optional<qel_spec::Rgba> icon_tint;
    std::optional<qel_spec::Rgba> badge_tint;
};

// `section_titles` holds, per row, whether a section starts there (a title) or not.
ReorderResult check_reorder(const std::vector<std::string>& ids,
                            const std::vector<std::optional<std::string>>& section_titles, const CanMove& can_move,
                            const OnReorder& on_reorder, std::uint64_t from, std::uint64_t to);
RegroupResult regroup_at(const SectionLayout& layout, const CanMove& can_move, std::uint64_t from, std::uint64_t to);
RegroupResult regroup_rows(const SectionLayout& layout, const CanMove& can_move, std::uint64_t row, std::uint64_t start,
                           std::optional<std::uint64_t> before);
SectionLayout section_layout_from_list_rows(const std::vector<ListRowView>& rows);

}  // namespace qel_pieces::nav
