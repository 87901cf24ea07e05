#pragma once
// Small routines of the settings surface whose logic is the piece's own: the row states a
// navigation menu shows, the ids of rows that stand outside every header, and the trimmed lines of
// a multi-line text (credits and similar lists).

#include "qel_pieces/text.hpp"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace qel_piece_settings {

// A row state the app asks for by the row's name: a progress fraction shown on the row when
// `present`, otherwise the row shows none.
struct RowStateRequest {
    qel_pieces::Text name;
    bool present = false;
    double fraction = 0;
};

// What the menu is sent: the row's index, whether it shows progress (the fraction then in [0, 1];
// otherwise the fraction as given).
struct RowState {
    std::uint64_t row = 0;
    bool progress = false;
    double fraction = 0;
    friend bool operator==(const RowState&, const RowState&) = default;
};

// One state per request whose name equals (untracked) a row id, for the first such row, in
// request order; a request that names no row gives nothing.
std::vector<RowState> nav_row_states(const std::vector<RowStateRequest>& requests,
                                     const std::vector<qel_pieces::Text>& row_ids);

// A sidebar entry: its id ("header:<name>" for a section header) and its optional value.
struct SidebarEntry {
    std::string id;
    std::optional<std::string> value;
};

// Adds to `out` the id of every entry without a value, unless the name it stands for (the id after
// "header:", else the whole id) is among `skip`.
void collect_unheaded_ids(const std::vector<SidebarEntry>& entries, const std::set<std::string, std::less<>>& skip,
                          std::set<std::string, std::less<>>& out);

// The lines of a text split at line feeds, a carriage return before the feed dropped, each trimmed
// of (Unicode) white space; empty lines are left out.
std::vector<std::string> trimmed_lines(std::string_view text);

}  // namespace qel_piece_settings
