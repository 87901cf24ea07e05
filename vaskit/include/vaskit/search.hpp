#pragma once

// The helpmate searches of the solver and what they share. White is always the colour that wants to
// mate; the entries mirror a position first when Black is the one asked about.

#include "vaskit/vaskit.hpp"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace vaskit::search {

struct PositionHash {
    std::size_t operator()(const SolverPosition& p) const { return std::size_t(p.hash()); }
};
struct MoveHash {
    std::size_t operator()(const Move& m) const {
        return std::size_t(m.from) | std::size_t(m.to) << 8 | std::size_t(m.promotion) << 16;
    }
};

// Searched positions, each with the remaining depth it was last expanded with. The search probes it
// at every node, so it is one flat array with open addressing over the position's 64-bit hash, never
// an allocation per entry; an entry also holds the whole placement, castling rights, en-passant
// square and side to move, so two positions never share an entry however their hashes fall.
class PositionTable {
public:
    explicit PositionTable(std::size_t expected = 0);

    bool empty() const { return size_ == 0; }
    std::size_t size() const { return size_; }
    // The stored value, or null when the position was never stored.
    const std::uint8_t* find(const SolverPosition& p) const;
    // The position's value, stored as 0 when it is new.
    std::uint8_t& operator[](const SolverPosition& p);

    // Left unset when declared: the search makes one per node and fills every field.
    struct Key {
        std::uint64_t hash;
        chessboard::Bitboard white, occupied, castling;
        std::array<chessboard::Bitboard, 3> kind_bits;  // bit i of each piece's kind
        std::uint8_t side, en_passant;
        friend bool operator==(const Key&, const Key&) = default;
    };
    struct Entry {
        Key key;
        std::uint8_t value;
    };
    // One look-up that a later store may reuse while nothing else was stored in between, so that
    // the search works out a position's key and slot once per node.
    struct Probe {
        std::size_t index;
        bool found;
    };
    Probe probe(const SolverPosition& p) const;
    std::uint8_t value(const Probe& probe) const { return entries_[probe.index].value; }
    void store(Probe& probe, const SolverPosition& p, std::uint8_t value);
    // Starts loading the slot where a probe of the position begins.
    void prefetch(const SolverPosition& p) const {
        __builtin_prefetch(&tags_[std::size_t(p.hash()) & (tags_.size() - 1)]);
    }

private:
    static Key key_of(const SolverPosition& p);
    std::size_t slot(const Key& key) const;
    void grow();

    // A probe walks the dense tags (the hash with its lowest bit set; 0 for a free slot) and reads
    // an entry only where the tag matches.
    std::vector<std::uint64_t> tags_;
    std::unique_ptr<Entry[]> entries_;  // unset where the tag is 0
    std::size_t size_ = 0;
};

using PositionSet = std::unordered_set<SolverPosition, PositionHash>;
using MoveSet = std::unordered_set<Move, MoveHash>;

inline constexpr std::uint64_t unlimited = ~std::uint64_t{0};

struct SearchContext {
    std::vector<Move> moves;
    std::uint64_t nodes_per_depth = unlimited;
    std::uint64_t node_limit = 1'000'000;
    std::uint64_t nodes = 0;
    std::uint64_t nodes_before = 0;
    std::optional<PositionTable> position_table;
    std::optional<MoveSet> dead_end_moves;
    bool incomplete = false;
    bool after_free_move = false;
    bool use_corner_distance = false;
    std::array<std::uint8_t, 64> corner_distance{};
    std::uint8_t depth = 0;
    WorkBudget* work = nullptr;  // the caller's, when it gave one

    SearchContext() { moves.reserve(128); }

    // Counts one node before a move is expanded; false (and incomplete set) once a budget is spent.
    bool spend_node() {
        ++nodes;
        if ((nodes_per_depth != unlimited && nodes > nodes_per_depth * depth) || nodes + nodes_before > node_limit ||
            (work && !work->spend())) {
            incomplete = true;
            return false;
        }
        return true;
    }
};

// Black is to move, in check and without a legal move.
bool black_is_mated(const SolverPosition& p, bool has_moves);
// Material with which White can never mate, whatever the moves.
bool trivially_dead(const SolverPosition& p);

// The searches that take a work budget answer Undetermined (or false, or an incomplete set) once it
// is spent; the forms without one have no bound but their own.
HelpmateOutcome helpmate_search(const SolverPosition& position, WorkBudget& budget);
SolverPosition play_forced_moves(const SolverPosition& position, SearchContext& context);
HelpmateOutcome helpmate_dfs(const SolverPosition& position, SearchContext& context, std::uint8_t ply);
HelpmateOutcome check_sequence_search(const SolverPosition& position, PositionSet& seen, unsigned ply,
                                      WorkBudget& budget);
bool reachable_closure(const SolverPosition& position, WorkBudget& budget);
void mobility_probe(const SolverPosition& position, std::array<bool, 2>& mobile, std::uint64_t& counter,
                    std::uint64_t budget);
MoveSet dead_end_moves(const SolverPosition& position, WorkBudget& budget);
void collect_dead_end_moves(const SolverPosition& position, MoveSet& set, WorkBudget& budget);

inline HelpmateOutcome helpmate_search(const SolverPosition& position) {
    WorkBudget unlimited;
    return helpmate_search(position, unlimited);
}
inline HelpmateOutcome check_sequence_search(const SolverPosition& position, PositionSet& seen, unsigned ply) {
    WorkBudget unlimited;
    return check_sequence_search(position, seen, ply, unlimited);
}
inline bool reachable_closure(const SolverPosition& position) {
    WorkBudget unlimited;
    return reachable_closure(position, unlimited);
}
inline MoveSet dead_end_moves(const SolverPosition& position) {
    WorkBudget unlimited;
    return dead_end_moves(position, unlimited);
}

// The corner where a helpmate is sought: the h8 side with a dark white bishop, or with no white
// bishop and a light black one; else the a8 side.
bool mating_corner_flag(const SolverPosition& p);

namespace utils {

constexpr std::array<std::array<std::uint8_t, 64>, 64> knight_distances() {
    std::array<std::array<std::uint8_t, 64>, 64> table{};
    for (int from = 0; from < 64; ++from) {
        auto& row = table[from];
        row.fill(255);
        std::array<int, 64> queue{};
        int head = 0, tail = 0;
        row[from] = 0;
        queue[tail++] = from;
        while (head < tail) {
            int s = queue[head++];
            for (chessboard::Bitboard b = chessboard::knight_attacks[s]; b;) {
                int t = chessboard::pop_lsb(b);
                if (row[t] != 255) continue;
                row[t] = std::uint8_t(row[s] + 1);
                queue[tail++] = t;
            }
        }
    }
    return table;
}

// Least knight moves between two squares of the empty board, fixed when the program is built.
inline constexpr auto KNIGHT_DISTANCE = knight_distances();

std::int8_t distance_change(Move move, chessboard::Kind kind, chessboard::Square target);
}  // namespace utils

namespace heuristics {
// 0 ordinary, 1 free, 2 costly.
std::uint8_t classify_move(const SolverPosition& p, Move move, const std::optional<MoveSet>& dead_end_moves,
                           bool use_corner_distance, const std::array<std::uint8_t, 64>& corner_distance);
}  // namespace heuristics

}  // namespace vaskit::search
