#include "qel_piece_settings/nav_rules.hpp"

#include <algorithm>

namespace qel_pieces::nav {

namespace {

constexpr const char* kR1 = "reorder denied: a fixed row or a section header is in the way";
constexpr const char* kR2 = "reorder denied: the row is fixed or the target is out of range";
constexpr const char* kG1 = "regroup denied: no section above the first header";
constexpr const char* kG2 = "regroup denied: the target is out of range";
constexpr const char* kG3 = "regroup denied: the row is a section header or out of range";
constexpr const char* kG4 = "regroup denied: the row keeps its section's sorted order";
constexpr const char* kG5 = "regroup denied: a fixed row holds that section";
constexpr const char* kG6 = "regroup denied: the row it lands before is not in that section";
constexpr const char* kG7 = "regroup denied: no section starts at that row";
constexpr const char* kG8 = "regroup denied: the row is fixed or out of range";

// One entry of the flat list: a header (no row) or the row at that index.
using FlatEntry = std::optional<std::size_t>;

std::vector<FlatEntry> flat_list(std::size_t rows, const std::function<bool(std::size_t)>& starts) {
    std::vector<FlatEntry> flat;
    for (std::size_t i = 0; i < rows; ++i) {
        if (starts(i)) flat.emplace_back(std::nullopt);
        flat.emplace_back(i);
    }
    return flat;
}

NavMobility ask(const CanMove& can_move, const std::string& id) {
    return can_move ? (*can_move)(id) : NavMobility::Fixed;
}

}  // namespace

ReorderResult check_reorder(const std::vector<std::string>& ids,
                            const std::vector<std::optional<std::string>>& section_titles, const CanMove& can_move,
                            const OnReorder& on_reorder, std::uint64_t from, std::uint64_t to) {
    if (ids.empty()) return Refusal{kR2};
    std::vector<FlatEntry> flat = flat_list(
        ids.size(), [&](std::size_t i) { return i < section_titles.size() && section_titles[i].has_value(); });
    if (from >= flat.size() || !flat[from]) return Refusal{kR2};
    if (ask(can_move, ids[*flat[from]]) == NavMobility::Fixed) return Refusal{kR2};
    if (to >= flat.size()) return Refusal{kR2};
    for (std::uint64_t p = std::min(from, to); p <= std::max(from, to); ++p) {
        if (!flat[p] || ask(can_move, ids[*flat[p]]) == NavMobility::Fixed) return Refusal{kR1};
    }
    if (*flat[from] != *flat[to] && on_reorder) (*on_reorder)(ids[*flat[from]], ids[*flat[to]]);
    return to;
}

RegroupResult regroup_rows(const SectionLayout& layout, const CanMove& can_move, std::uint64_t row, std::uint64_t start,
                           std::optional<std::uint64_t> before) {
    const std::size_t n = layout.ids.size();
    auto starts = [&](std::size_t i) { return i < layout.starts_section.size() && layout.starts_section[i]; };
    if (row >= n || ask(can_move, layout.ids[row]) == NavMobility::Fixed) return Refusal{kG8};
    if (start >= n || (start > 0 && !starts(start))) return Refusal{kG7};
    std::size_t end = start + 1;
    while (end < n && !starts(end)) ++end;
    if (before && (*before == row || *before < start || *before >= end)) return Refusal{kG6};
    for (std::size_t k = start; k < end; ++k) {
        if (ask(can_move, layout.ids[k]) == NavMobility::Fixed) return Refusal{kG5};
    }
    std::size_t current = 0;
    for (std::size_t k = 0; k <= row; ++k) {
        if (starts(k)) current = k;
    }
    if (current == start) {
        if (ask(can_move, layout.ids[row]) == NavMobility::Sorted) return Refusal{kG4};
        if ((!before && row + 1 == end) || (before && *before == row + 1)) return NoChange{};
    }
    RegroupMove move;
    move.row = layout.ids[row];
    if (starts(start) && start < layout.section_keys.size()) move.section = layout.section_keys[start];
    if (before) move.before = layout.ids[*before];
    return move;
}

RegroupResult regroup_at(const SectionLayout& layout, const CanMove& can_move, std::uint64_t from, std::uint64_t to) {
    std::vector<FlatEntry> flat = flat_list(
        layout.ids.size(), [&](std::size_t i) { return i < layout.starts_section.size() && layout.starts_section[i]; });
    if (from >= flat.size() || !flat[from]) return Refusal{kG3};
    if (to >= flat.size()) return Refusal{kG2};
    std::size_t row = *flat[from];
    // The new order of flat positions, with the moved row at index `to`.
    std::vector<std::size_t> order;
    for (std::size_t p = 0; p < flat.size(); ++p) {
        if (p != from) order.push_back(p);
    }
    order.insert(order.begin() + static_cast<std::ptrdiff_t>(to), from);

    std::optional<std::size_t> start;
    for (std::size_t i = to; i-- > 0;) {
        std::size_t p = order[i];
        if (!flat[p]) {
            start = *flat[p + 1];
            break;
        }
    }
    if (!start) {
        if (!flat.front()) return Refusal{kG1};
        start = 0;
    }
    std::optional<std::uint64_t> before;
    if (to + 1 < order.size()) {
        const FlatEntry& next = flat[order[to + 1]];
        if (next) before = *next;
    }
    return regroup_rows(layout, can_move, row, *start, before);
}

SectionLayout section_layout_from_list_rows(const std::vector<ListRowView>& rows) {
    SectionLayout layout;
    bool pending = false;
    std::optional<std::string> pending_key;
    for (const ListRowView& row : rows) {
        if (!row.row_id) {
            pending = true;
            pending_key = row.section_key;
            continue;
        }
        layout.ids.push_back(*row.row_id);
        layout.starts_section.push_back(pending);
        layout.section_keys.push_back(pending ? pending_key : std::nullopt);
        pending = false;
        pending_key.reset();
    }
    return layout;
}

}  // namespace qel_pieces::nav
