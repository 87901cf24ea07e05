// Small routines of the settings surface.

#include "qel_piece_settings/routines.hpp"

#include <algorithm>
#include <cmath>

namespace qel_piece_settings {

namespace {

// The characters Unicode counts as white space, in UTF-8: translated credits may carry no-break
// and ideographic spaces around a name.
constexpr std::string_view kWideSpaces[] = {
    "\u0085", "\u00A0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003", "\u2004", "\u2005", "\u2006",
    "\u2007", "\u2008", "\u2009", "\u200A", "\u2028", "\u2029", "\u202F", "\u205F", "\u3000",
};

bool routine_ascii_space(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r') || c == '\x1c' || c == '\x1d' || c == '\x1e' || c == '\x1f';
}

// The length of the white space the line starts (or ends) with, 0 when it does not.
std::size_t leading_space(std::string_view line) {
    if (routine_ascii_space(line.front())) return 1;
    for (std::string_view space : kWideSpaces) {
        if (line.starts_with(space)) return space.size();
    }
    return 0;
}

std::size_t trailing_space(std::string_view line) {
    if (routine_ascii_space(line.back())) return 1;
    for (std::string_view space : kWideSpaces) {
        if (line.ends_with(space)) return space.size();
    }
    return 0;
}

constexpr std::string_view kHeaderPrefix = "header:";

}  // namespace

std::vector<RowState> nav_row_states(const std::vector<RowStateRequest>& requests,
                                     const std::vector<qel_pieces::Text>& row_ids) {
    std::vector<std::string> ids;
    ids.reserve(row_ids.size());
    for (const qel_pieces::Text& id : row_ids) ids.push_back(qel_pieces::text_get_untracked(id));
    std::vector<RowState> states;
    for (const RowStateRequest& request : requests) {
        std::string name = qel_pieces::text_get_untracked(request.name);
        auto found = std::find(ids.begin(), ids.end(), name);
        if (found == ids.end()) continue;
        auto row = static_cast<std::uint64_t>(found - ids.begin());
        if (request.present && std::isfinite(request.fraction)) {
            states.push_back({row, true, std::clamp(request.fraction, 0.0, 1.0)});
        } else {
            states.push_back({row, false, request.fraction});
        }
    }
    return states;
}

void collect_unheaded_ids(const std::vector<SidebarEntry>& entries, const std::set<std::string, std::less<>>& skip,
                          std::set<std::string, std::less<>>& out) {
    for (const SidebarEntry& entry : entries) {
        if (entry.value) continue;
        std::string_view name = entry.id;
        if (name.starts_with(kHeaderPrefix)) name.remove_prefix(kHeaderPrefix.size());
        if (skip.contains(name)) continue;
        out.insert(entry.id);
    }
}

std::vector<std::string> trimmed_lines(std::string_view text) {
    std::vector<std::string> lines;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        while (!line.empty()) {
            std::size_t n = leading_space(line);
            if (n == 0) break;
            line.remove_prefix(n);
        }
        while (!line.empty()) {
            std::size_t n = trailing_space(line);
            if (n == 0) break;
            line.remove_suffix(n);
        }
        if (!line.empty()) lines.emplace_back(line);
    }
    return lines;
}

}  // namespace qel_piece_settings
