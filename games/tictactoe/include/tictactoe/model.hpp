#pragma once
// Tic-Tac-Toe: a match as a series of rounds on nine cells, and the computer that answers the
// person in the one-person mode. Plain values and pure functions: no screen, no clock of its own
// (the computer's pause is counted in the match's `wait` from the frame times it is handed), no
// randomness.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace tictactoe {

// Cell values: empty, a cross (player 1, index 0) and a ring (player 2, index 1).
inline constexpr std::uint8_t kEmpty = 0;
inline constexpr std::uint8_t kCross = 1;
inline constexpr std::uint8_t kRing = 2;

// Seconds the computer waits after the person's mark before it places its ring.
inline constexpr double kComputerWait = 0.45;

// A round win count saturates here instead of wrapping.
inline constexpr std::uint32_t kMaxRoundWins = 4294967295u;

using Cells = std::array<std::uint8_t, 9>;

// The eight lines in the order they are tested: rows, columns, then the two diagonals.
inline constexpr std::array<std::array<std::size_t, 3>, 8> kLines = {{
    {0, 1, 2},
    {3, 4, 5},
    {6, 7, 8},
    {0, 3, 6},
    {1, 4, 7},
    {2, 5, 8},
    {0, 4, 8},
    {2, 4, 6},
}};

// The order in which the computer tries cells: the centre, the corners, then the edges.
inline constexpr std::array<std::size_t, 9> kCandidateOrder = {4, 0, 2, 6, 8, 1, 3, 5, 7};

// The index in `kLines` of the first complete line (three equal non-empty cells), or none.
std::optional<std::size_t> first_line(const Cells& cells);

// The whole state of a match; the members are in the order of the saved document.
struct Match {
    // Human players: 1 against the computer, 2 on one device.
    std::uint64_t players = 1;
    // The participant to move; after the round ends, the one who placed the last mark.
    std::uint64_t turn = 0;
    // This round's result per participant slot: 1 for the one who completed a line.
    std::array<std::uint32_t, 4> scores{};
    Cells cells{};
    // Seconds the computer has waited since the last mark; 0 outside its turn.
    double wait = 0.0;
    std::uint32_t moves = 0;
    bool finished = false;
    std::array<std::uint32_t, 4> round_wins{};
    // The finished round has been counted in `round_wins` (a draw counts for nobody).
    bool recorded = false;

    // A new round on an empty board: 0 players play as 1, more than 2 as 2.
    static Match create(std::uint64_t player_count, std::array<std::uint32_t, 4> round_wins = {});

    // The participant to move places its mark on the cell. Refused (nothing changes) when the round
    // is over, the cell is above 8 or occupied, or it is the computer's turn.
    void play(std::size_t cell);
    // The owner of the first complete line, in line order.
    std::optional<std::size_t> winner() const;
    // The end cells of that line, for the stroke across it.
    std::optional<std::pair<std::size_t, std::size_t>> winning_line() const;
    // Every participant whose score is the highest: the winner alone after a win, both otherwise.
    std::vector<std::size_t> winners() const;
    // Counts a finished round once: one round win for a single winner, saturating.
    void record_round();
    // The computer's turn: adds `elapsed` to `wait` and, once the wait reaches 0.45 s, places the
    // best ring of a full search. Elapsed times that are negative or not finite change nothing.
    void computer_step(double elapsed);
    // Whether a loaded match can be resumed: values in range, counts of marks that alternate, and a
    // result (`finished`, `turn`, `scores`) that agrees with the board.
    bool is_consistent() const;

    // The participant slots in play: the first max(players, 2).
    std::size_t participants() const;
    // The computer is to move.
    bool computer_to_move() const { return players == 1 && turn == 1 && !finished; }

    friend bool operator==(const Match&, const Match&) = default;
};

// The value of `cells` for the computer (rings) with `side` (1 or 2) to place the next mark: +1 a
// win for the rings with best play, -1 a win for the crosses, 0 a draw. A full search: no depth
// limit, no pruning, every win counts alike however deep.
std::int8_t minimax(Cells cells, std::uint8_t side);

// The cell the computer places its ring on: the first empty cell in `kCandidateOrder` whose
// `minimax` (crosses to move next) is strictly the highest; none on a full board.
std::optional<std::size_t> computer_choice(const Cells& cells);

}  // namespace tictactoe
