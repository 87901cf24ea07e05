#pragma once
// The solver's view of a position and its ordered candidate moves.
//
// A `Snapshot` is a flat value of fixed size: the search copies one per node without touching the
// heap. The stock and the waste are one sequence, the talon, with a cursor, so turning cards is not
// a move: a talon card is playable when some number of draws (with recycles) brings it to the waste
// top, and the game-side expansion (lines.hpp) adds those draws back.

#include "solitaire/cards.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace solitaire {

inline constexpr std::size_t kTalonSlots = 24;
// Six face-down cards under a run from the king down to the ace.
inline constexpr std::size_t kColumnSlots = 19;

// A move as a 32-bit code: the kind in the low byte, operands in the next three.
using SolverMove = std::uint32_t;

enum class SolverMoveKind : std::uint8_t {
    TalonToFoundation = 0,   // card
    TalonToColumn = 1,       // card, column
    ColumnToFoundation = 2,  // column
    ColumnToColumn = 3,      // source column, number of cards, destination column
    FoundationToColumn = 4,  // suit, column
};

constexpr SolverMove solver_move(SolverMoveKind kind, std::uint8_t a = 0, std::uint8_t b = 0, std::uint8_t c = 0) {
    return static_cast<SolverMove>(kind) | (SolverMove{a} << 8) | (SolverMove{b} << 16) | (SolverMove{c} << 24);
}
constexpr std::uint8_t move_kind(SolverMove move) { return static_cast<std::uint8_t>(move & 0xff); }
constexpr std::uint8_t move_operand(SolverMove move, int index) {
    return static_cast<std::uint8_t>((move >> (8 * index)) & 0xff);
}

struct SnapshotColumn {
    std::array<Card, kColumnSlots> cards{};
    std::uint8_t len = 0;
    std::uint8_t face_down = 0;
    friend bool operator==(const SnapshotColumn&, const SnapshotColumn&) = default;
};

struct Snapshot {
    // The waste from its bottom to its top, then the stock from its top to its bottom: the order in
    // which the cards come up when turned one at a time.
    std::array<Card, kTalonSlots> talon{};
    // Cards home per suit (not per foundation).
    std::array<std::uint8_t, 4> homes{};
    std::array<SnapshotColumn, kColumnCount> columns{};
    std::uint8_t talon_len = 0;
    // Talon cards in the waste; the waste top is talon[cursor - 1].
    std::uint8_t cursor = 0;

    static Snapshot capture(const Table& table);
    // Applies a code from `legal_moves` (or from a line built of them); no legality test.
    void apply(SolverMove move);
    // Plays safe moves home until none is left, appending each code to `line`.
    void play_safe(bool ordered, std::vector<SolverMove>& line);
    bool won() const { return homes[0] == 13 && homes[1] == 13 && homes[2] == 13 && homes[3] == 13; }

    friend bool operator==(const Snapshot&, const Snapshot&) = default;
};

// The card could go home now.
inline bool playable_home(const Snapshot& snapshot, Card card) {
    return snapshot.homes[suit_of(card)] == rank_of(card);
}
// Every card of the other colour one rank below is home, and the other suit of this colour is not
// far behind: nothing on the table still needs a card of this rank to hold it.
inline bool others_caught_up(const Snapshot& s, std::uint8_t suit, std::uint8_t rank) {
    const int other_colour_min = std::min(s.homes[suit ^ 1], s.homes[suit ^ 3]);
    return rank < other_colour_min + 2 && rank < s.homes[suit ^ 2] + 3;
}
// It could go home and nothing still needs it to hold a lower card of the other colour.
inline bool safe_home(const Snapshot& snapshot, Card card) {
    if (!playable_home(snapshot, card)) return false;
    const std::uint8_t rank = rank_of(card);
    return rank <= 1 || others_caught_up(snapshot, suit_of(card), rank);
}

// Candidate moves, best first. `ordered` is true in Turn Three, where the talon's order and cursor
// decide which cards can come up. With `foundations_first` only moves home are listed when there
// is one. With a jitter state, each priority gets a random 0 to 159 and the state advances.
std::vector<SolverMove> legal_moves(const Snapshot& snapshot, bool ordered, bool foundations_first,
                                    std::uint64_t* jitter = nullptr);

namespace detail {
// The talon positions whose card some number of draws brings to the waste top.
std::array<bool, kTalonSlots> reachable_talon(const Snapshot& snapshot, bool ordered);
// As `legal_moves`, appending to `out`: the solver's frames share one list.
void append_legal_moves(const Snapshot& snapshot, bool ordered, bool foundations_first, std::uint64_t* jitter,
                        std::vector<SolverMove>& out);
}  // namespace detail

}  // namespace solitaire
