#pragma once
// The minefield and its rules: an empty board for a size, a mine count and a seed; the first reveal,
// which lays the mines away from the tapped cell and its neighbours; uncovering with a breadth-first
// flood that stops at flags; chording on an open number; loss and the sweep; and the conversion to
// and from the stored game. A plain value: no reactive state, no I/O, no clock (the screen advances
// `elapsed`).
//
// Cells are numbered row by row: cell = row × cols + column.

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace mines {

enum class Difficulty : std::uint8_t { Easy = 0, Medium = 1, Hard = 2 };
inline constexpr std::size_t kDifficultyCount = 3;

enum class CellState : std::uint8_t { Hidden = 0, Flagged = 1, Revealed = 2 };

struct BoardSize {
    std::uint64_t cols = 0;
    std::uint64_t rows = 0;
    std::uint64_t mines = 0;
    friend bool operator==(const BoardSize&, const BoardSize&) = default;
};

// The board of a difficulty: the short side across and the long side down, or, when `landscape`,
// the long side across (Easy is square either way).
BoardSize board_size(Difficulty difficulty, bool landscape = false);
// Whether a new game on a board area of `width` by `height` lays the long side across: only when the
// area is wider than 1.05 times its height.
bool is_landscape(double width, double height);
// Whether a board of `cols` by `rows` is no larger than the largest one the game deals (Hard, 20 by
// 12 either way round); no stored game may be larger.
bool within_largest_board(std::uint64_t cols, std::uint64_t rows);

// The result of one move; `ignored` when nothing changed.
struct Outcome {
    std::optional<std::uint64_t> flagged;
    std::optional<std::uint64_t> unflagged;
    std::optional<std::uint64_t> exploded;
    // Cells this move uncovered, in the order uncovered.
    std::vector<std::uint64_t> opened;
    bool chorded = false;
    bool won = false;
    bool ignored = false;

    static Outcome ignore() {
        Outcome outcome;
        outcome.ignored = true;
        return outcome;
    }
    friend bool operator==(const Outcome&, const Outcome&) = default;
};

struct SaveState;

// The in-range neighbours of a cell, up-left, up, up-right, left, right, down-left, down, down-right.
struct Neighbours {
    std::array<std::uint64_t, 8> cells{};
    std::size_t count = 0;

    const std::uint64_t* begin() const { return cells.data(); }
    const std::uint64_t* end() const { return cells.data() + count; }
    std::size_t size() const { return count; }
};
Neighbours neighbours(std::uint64_t cols, std::uint64_t rows, std::uint64_t cell);

struct Board {
    std::uint64_t cols = 0;
    std::uint64_t rows = 0;
    // At most cols × rows − 9, so the first reveal always has room to keep its neighbourhood clear.
    std::uint64_t mines = 0;
    // One entry per cell: 1 where a mine lies (all 0 until the mines are laid).
    std::vector<std::uint8_t> mine;
    // Mines among each cell's neighbours, also for mine cells (all 0 until laid).
    std::vector<std::uint8_t> adjacent;
    std::vector<CellState> state;
    // The uncovered mine; present means the game is lost.
    std::optional<std::uint64_t> exploded;
    // Every safe cell is uncovered.
    bool won = false;
    std::uint64_t flags = 0;
    // Uncovered safe cells (the exploded mine is not counted).
    std::uint64_t revealed = 0;
    double elapsed = 0.0;
    // Start of the mine-laying generator; always odd and never advanced, so the same seed and the same
    // first tap always give the same field.
    std::uint64_t seed = 1;
    bool laid = false;

    static Board create(std::uint64_t cols, std::uint64_t rows, std::uint64_t mines, std::uint64_t seed);
    // The stored game, or none when it cannot be played on: an empty size or one larger than the
    // largest dealt board, arrays of another length, a lost or swept board, a laid board whose mine
    // count is not `mines`, mines or open cells on a board not yet laid, or a negative or non-finite
    // time.
    static std::optional<std::pair<Board, Difficulty>> from_save(const SaveState& save);
    SaveState to_save(Difficulty difficulty) const;

    std::uint64_t cells() const { return cols * rows; }
    bool finished() const { return won || exploded.has_value(); }
    // Mines left on the counter: negative when more flags than mines are planted.
    std::int64_t mines_left() const;

    // Uncovers a hidden cell (laying the mines on the first one) or chords on an open number.
    Outcome reveal(std::uint64_t cell);
    // Plants or lifts a flag on a covered cell; flags are not limited by the mine count.
    Outcome toggle_flag(std::uint64_t cell);

    friend bool operator==(const Board&, const Board&) = default;

private:
    void lay_mines(std::uint64_t cell);
    void count_adjacent();
    void flood(std::uint64_t start, Outcome& outcome);
    Outcome chord(std::uint64_t cell);
    void check_won(Outcome& outcome);
};

}  // namespace mines
