#pragma once
// The structure behind the list and tree pieces: the 64-bit row ids the native views exchange, the
// index of a tree's rows (order, children, parents, positions) rebuilt from the rows' keys, and the
// rules that read it: child queries, moves, the depth order in which expanded rows are opened again
// and the ancestors a revealed row needs open.
//
// Parent links come from the app and may form a cycle (a row naming itself, or a chain leading
// back); the index keeps them as given, and every walk up through the parents stops at a row it has
// already seen, with a warning, instead of looping.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace qel_pieces::structure {

using RowId = std::uint64_t;

// SipHash-1-3 with both keys 0 over the key's bytes followed by one 0xFF byte; a 64-bit key is
// hashed over its eight little-endian bytes. Equal keys give equal ids.
RowId row_id_of_key(std::string_view key);
RowId row_id_of_key(std::uint64_t key);

// One row as the index sees it: its key and, when it has one, its parent's key.
struct TreeRowKeys {
    std::string key;
    std::optional<std::string> parent;
};

struct TreeIndex {
    std::vector<RowId> order;
    std::vector<RowId> top_level;
    std::unordered_map<RowId, std::vector<RowId>> children;
    // None: top level.
    std::unordered_map<RowId, std::optional<RowId>> parents;
    std::unordered_map<RowId, std::size_t> positions;

    // The children of a parent (none: the top level); empty when it has none.
    const std::vector<RowId>& children_of(std::optional<RowId> parent) const;
    std::uint64_t child_count(std::optional<RowId> parent) const;
    // 0 past the end or for a parent with no children.
    RowId child_id_at(std::optional<RowId> parent, std::uint64_t index) const;
    bool contains(RowId row) const { return positions.contains(row); }
    std::optional<std::size_t> position_of(RowId row) const;

    // Steps through the parents to the top level (0 for a top-level row or an unknown one).
    std::size_t depth_of(RowId row) const;
    // The row's ancestors from the top-level one down to its direct parent.
    std::vector<RowId> ancestors_of(RowId row) const;
    // Whether `ancestor` is met walking up from `row` (the row itself included).
    bool reaches(RowId row, RowId ancestor) const;
};

// A parent key that names no row makes the row top level; a later row with the same id overwrites
// the earlier one's parent and position, while both stay in the order and the children lists.
TreeIndex reindex_tree(const std::vector<TreeRowKeys>& rows);

// The wanted expanded rows the index still holds, shallow first (a parent before its children),
// stable otherwise.
std::vector<RowId> expansion_order(const TreeIndex& index, const std::vector<RowId>& wanted);

struct MoveRules {
    // Whether a row can take children; default: it has at least one.
    std::function<bool(RowId)> expandable;
    // The key of a row id, none for a row that does not exist.
    std::function<std::optional<std::string>(RowId)> key_of;
    // Answers true to refuse (key, parent key or none, index, extra word).
    std::function<bool(const std::string&, const std::optional<std::string>&, std::uint64_t, std::uint64_t)> guard;
};

// True refuses moving `row` under `parent` (none: the top level) at `index`: an unknown row, the
// row itself or one of its descendants as parent, a parent that cannot take children, an unknown
// parent, or the guard's refusal.
bool move_denied(const TreeIndex& index, const MoveRules& rules, RowId row, std::optional<RowId> parent,
                 std::uint64_t position, std::uint64_t extra);

// Applies a user's expansion request to the expanded set; answers whether it changed anything
// (a request that matches the current state changes nothing and calls nobody).
bool apply_expansion(std::unordered_set<RowId>& expanded, RowId row, bool expand);

}  // namespace qel_pieces::structure
