#pragma once
// Data changes of a list: the old and the new version of the data are laid out as rows (with the
// installed spec's sections and decorations), keyed, and turned into an edit script for the native
// list, so that scroll position, animations and mounted cells survive. Large or unusable changes
// become one full refresh instead.

#include "qel_core/list/records.hpp"
#include "qel_core/tree/node_id.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace qel_core::list {

// One version of a list's data, borrowed for the call. Item i has the i-th id and the i-th section
// key (0 past the end of the keys); no keys means the list has no sections.
struct ListSnapshot {
    std::span<const std::uint64_t> item_ids;
    std::optional<std::span<const std::uint64_t>> section_keys;
};

// Beyond this many steps a full refresh is cheaper than an edit script.
inline constexpr std::uint64_t kMaxEditSteps = 512;

struct RowDiff {
    // True when the keys cannot be diffed (duplicates, an empty side) or the script would be too
    // long: the list is refreshed as a whole instead.
    bool reload = false;
    std::vector<RowEdit> edits;
};

enum class ChangeResult : std::uint8_t { Nothing = 0, Edited = 1, Refreshed = 2 };

// Sends the edits from `before` to `after` to the list node (or a full refresh), then tells the
// mounted cells their new indices.
ChangeResult apply_changes(NodeId list, const ListSnapshot& before, const ListSnapshot& after);
// The edit script from the old row keys to the new ones; deletes come first, in descending old
// position, then inserts and moves in descending new position.
RowDiff diff_rows(std::span<const std::uint64_t> old_keys, std::span<const std::uint64_t> new_keys);
// Gives every mounted cell the index of the row that now carries its key.
void rebind_cells(NodeId list);

}  // namespace qel_core::list
