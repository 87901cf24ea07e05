#include "qel_piece_settings/tree_model.hpp"

#include <algorithm>
#include <array>
#include <cstring>

#include "qel/log.hpp"

namespace qel_pieces::structure {
namespace {

constexpr const char* kTreeLogTarget = "qel_piece_settings::tree";

std::uint64_t siphash_rotl(std::uint64_t value, int bits) { return (value << bits) | (value >> (64 - bits)); }

struct SipState {
    // Both keys 0: the initial words are the constants alone.
    std::uint64_t v0 = 0x736f6d6570736575ULL;
    std::uint64_t v1 = 0x646f72616e646f6dULL;
    std::uint64_t v2 = 0x6c7967656e657261ULL;
    std::uint64_t v3 = 0x7465646279746573ULL;

    void round() {
        v0 += v1;
        v1 = siphash_rotl(v1, 13);
        v1 ^= v0;
        v0 = siphash_rotl(v0, 32);
        v2 += v3;
        v3 = siphash_rotl(v3, 16);
        v3 ^= v2;
        v0 += v3;
        v3 = siphash_rotl(v3, 21);
        v3 ^= v0;
        v2 += v1;
        v1 = siphash_rotl(v1, 17);
        v1 ^= v2;
        v2 = siphash_rotl(v2, 32);
    }
    void compress(std::uint64_t word) {
        v3 ^= word;
        round();
        v0 ^= word;
    }
};

std::uint64_t siphash13_zero_keys(const unsigned char* data, std::size_t size) {
    SipState state;
    std::size_t full = size - size % 8;
    for (std::size_t i = 0; i < full; i += 8) {
        std::uint64_t word = 0;
        for (int b = 7; b >= 0; --b) word = (word << 8) | data[i + static_cast<std::size_t>(b)];
        state.compress(word);
    }
    std::uint64_t last = static_cast<std::uint64_t>(size & 0xFF) << 56;
    for (std::size_t i = full; i < size; ++i) {
        last |= static_cast<std::uint64_t>(data[i]) << (8 * (i - full));
    }
    state.compress(last);
    state.v2 ^= 0xFF;
    state.round();
    state.round();
    state.round();
    return state.v0 ^ state.v1 ^ state.v2 ^ state.v3;
}

const std::vector<RowId>& empty_row_list() {
    static const std::vector<RowId> empty;
    return empty;
}

void warn_parent_cycle(RowId row) {
    QEL_LOG_WARN(kTreeLogTarget,
                 "qel-pieces: the parent links of tree row {:#x} lead back to a row already seen; "
                 "the walk stops there",
                 row);
}

// Walks up from `row` through the parents, calling `visit` for each parent met, until the top
// level, an unknown row, or a row already seen (warned once per walk).
template <class Visit>
void walk_parents(const TreeIndex& index, RowId row, Visit visit) {
    std::unordered_set<RowId> seen{row};
    RowId current = row;
    for (;;) {
        auto found = index.parents.find(current);
        if (found == index.parents.end() || !found->second) return;
        RowId parent = *found->second;
        if (!seen.insert(parent).second) {
            warn_parent_cycle(row);
            return;
        }
        if (!visit(parent)) return;
        current = parent;
    }
}

}  // namespace

RowId row_id_of_key(std::string_view key) {
    std::string bytes(key);
    bytes.push_back(static_cast<char>(0xFF));
    return siphash13_zero_keys(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

RowId row_id_of_key(std::uint64_t key) {
    std::array<unsigned char, 8> bytes{};
    for (std::size_t i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(key >> (8 * i));
    return siphash13_zero_keys(bytes.data(), bytes.size());
}

const std::vector<RowId>& TreeIndex::children_of(std::optional<RowId> parent) const {
    if (!parent) return top_level;
    auto found = children.find(*parent);
    return found == children.end() ? empty_row_list() : found->second;
}

std::uint64_t TreeIndex::child_count(std::optional<RowId> parent) const { return children_of(parent).size(); }

RowId TreeIndex::child_id_at(std::optional<RowId> parent, std::uint64_t index) const {
    const std::vector<RowId>& list = children_of(parent);
    return index < list.size() ? list[index] : 0;
}

std::optional<std::size_t> TreeIndex::position_of(RowId row) const {
    auto found = positions.find(row);
    if (found == positions.end()) return std::nullopt;
    return found->second;
}

std::size_t TreeIndex::depth_of(RowId row) const {
    std::size_t depth = 0;
    walk_parents(*this, row, [&](RowId) {
        ++depth;
        return true;
    });
    return depth;
}

std::vector<RowId> TreeIndex::ancestors_of(RowId row) const {
    std::vector<RowId> ancestors;
    walk_parents(*this, row, [&](RowId parent) {
        ancestors.push_back(parent);
        return true;
    });
    std::reverse(ancestors.begin(), ancestors.end());
    return ancestors;
}

bool TreeIndex::reaches(RowId row, RowId ancestor) const {
    if (row == ancestor) return true;
    bool met = false;
    walk_parents(*this, row, [&](RowId parent) {
        met = parent == ancestor;
        return !met;
    });
    return met;
}

TreeIndex reindex_tree(const std::vector<TreeRowKeys>& rows) {
    std::vector<RowId> ids;
    ids.reserve(rows.size());
    std::unordered_set<RowId> known;
    for (const TreeRowKeys& row : rows) {
        ids.push_back(row_id_of_key(row.key));
        known.insert(ids.back());
    }
    TreeIndex index;
    index.order.reserve(rows.size());
    for (std::size_t k = 0; k < rows.size(); ++k) {
        RowId id = ids[k];
        std::optional<RowId> parent;
        if (rows[k].parent) {
            RowId candidate = row_id_of_key(*rows[k].parent);
            if (known.contains(candidate)) parent = candidate;
        }
        index.order.push_back(id);
        index.parents[id] = parent;
        if (parent) {
            index.children[*parent].push_back(id);
        } else {
            index.top_level.push_back(id);
        }
        index.positions[id] = k;
    }
    return index;
}

std::vector<RowId> expansion_order(const TreeIndex& index, const std::vector<RowId>& wanted) {
    std::vector<std::pair<std::size_t, RowId>> kept;
    for (RowId row : wanted) {
        if (index.contains(row)) kept.emplace_back(index.depth_of(row), row);
    }
    std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<RowId> ordered;
    ordered.reserve(kept.size());
    for (const auto& entry : kept) ordered.push_back(entry.second);
    return ordered;
}

bool move_denied(const TreeIndex& index, const MoveRules& rules, RowId row, std::optional<RowId> parent,
                 std::uint64_t position, std::uint64_t extra) {
    std::optional<std::string> row_key = rules.key_of ? rules.key_of(row) : std::nullopt;
    if (!row_key) return true;
    std::optional<std::string> parent_key;
    if (parent) {
        if (*parent == row) return true;
        bool expandable = rules.expandable ? rules.expandable(*parent) : index.child_count(*parent) > 0;
        if (!expandable) return true;
        // A row cannot move into its own subtree.
        if (index.reaches(*parent, row)) return true;
        parent_key = rules.key_of(*parent);
        if (!parent_key) return true;
    }
    if (!rules.guard) return false;
    return rules.guard(*row_key, parent_key, position, extra);
}

bool apply_expansion(std::unordered_set<RowId>& expanded, RowId row, bool expand) {
    if (expand) return expanded.insert(row).second;
    return expanded.erase(row) > 0;
}

}  // namespace qel_pieces::structure
