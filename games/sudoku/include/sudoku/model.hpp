#pragma once
// The sudoku game: a 9 × 9 board of givens and the player's digits, pencil notes, one move history
// with undo and redo, a checkpoint (a tentative branch that is later committed or reverted), hints,
// giving up, and the completion test that keeps the best times and the solved count.
//
// Pure: no toolkit, no element tree, no storage and no clock. A puzzle comes from the game's own
// xorshift state, so it is fully determined by its seed and difficulty. Operations never report
// errors: a request the rules refuse leaves the game unchanged and answers false (or nothing).
//
// Cells are numbered 0 to 80 row by row (index = 9 × row + column). The peers of a cell are the
// other 20 cells of its row, its column and its 3 × 3 box. A notes mask has bit d set for digit d.

#include "qel_json/codec.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace sudoku {

inline constexpr std::size_t kCells = 81;

enum class Difficulty : std::uint8_t { Easy = 0, Medium = 1, Hard = 2, Expert = 3 };
inline constexpr std::array<Difficulty, 4> kDifficulties = {Difficulty::Easy, Difficulty::Medium, Difficulty::Hard,
                                                            Difficulty::Expert};

constexpr std::size_t index_of(Difficulty difficulty) { return static_cast<std::size_t>(difficulty); }

using Board = std::array<std::uint8_t, kCells>;
using NoteBoard = std::array<std::uint16_t, kCells>;
using Marks = std::array<bool, kCells>;

// The one solved grid every puzzle is derived from.
inline constexpr Board BASE_GRID = {
    5, 3, 4, 6, 7, 8, 9, 1, 2,  //
    6, 7, 2, 1, 9, 5, 3, 4, 8,  //
    1, 9, 8, 3, 4, 2, 5, 6, 7,  //
    8, 5, 9, 7, 6, 1, 4, 2, 3,  //
    4, 2, 6, 8, 5, 3, 7, 9, 1,  //
    7, 1, 3, 9, 2, 4, 8, 5, 6,  //
    9, 6, 1, 5, 3, 7, 2, 8, 4,  //
    2, 8, 7, 4, 1, 9, 6, 3, 5,  //
    3, 4, 5, 2, 8, 6, 1, 7, 9,  //
};

// Indexed by difficulty.
inline constexpr std::array<std::uint8_t, 4> CLUES_BY_DIFFICULTY = {46, 36, 30, 26};
// A negative count is unlimited.
inline constexpr std::array<std::int32_t, 4> HINTS_BY_DIFFICULTY = {-1, 3, 0, 0};

// The best time per difficulty in whole seconds, 0 for none yet.
struct BestTimes : std::array<std::uint64_t, 4> {};

// One cell's state: the unit of undo.
struct CellSnap {
    std::uint8_t value = 0;
    std::uint16_t notes = 0;
    bool provisional = false;

    static constexpr auto json_record() {
        return qel_json::record(qel_json::required("value", &CellSnap::value),
                                qel_json::required("notes", &CellSnap::notes),
                                qel_json::required("provisional", &CellSnap::provisional))
            .accept_array();
    }
    friend bool operator==(const CellSnap&, const CellSnap&) = default;
};

// A peer's notes mask before and after an edit cleared one of its notes.
struct PeerChange {
    std::size_t cell = 0;
    std::uint16_t old = 0;
    std::uint16_t new_ = 0;
    friend bool operator==(const PeerChange&, const PeerChange&) = default;
};

// One history entry: the change of one cell, with the notes it cleared in its peers (ascending).
struct Edit {
    std::size_t i = 0;
    CellSnap old;
    CellSnap new_;
    std::vector<PeerChange> peers;

    static constexpr auto json_record() {
        return qel_json::record(qel_json::required("i", &Edit::i), qel_json::required("old", &Edit::old),
                                qel_json::required("new", &Edit::new_), qel_json::required("peers", &Edit::peers))
            .accept_array();
    }
    friend bool operator==(const Edit&, const Edit&) = default;
};

struct SaveState;

struct Game {
    // The cell that digit entry, erase and hint work on.
    std::optional<std::size_t> selected;
    Board values{};
    // The givens.
    Marks original{};
    Board solution{};
    NoteBoard notes{};
    // Entries made while a checkpoint was open.
    Marks provisional{};
    // Digits that giving up filled in.
    Marks given_up_fill{};
    Board checkpoint_values{};
    NoteBoard checkpoint_notes{};
    std::vector<Edit> history;
    // How many history entries are applied; the entries from here on can be redone. Never beyond
    // the history's length.
    std::size_t cursor = 0;
    std::size_t checkpoint_cursor = 0;
    double elapsed_secs = 0;
    BestTimes best{};
    std::uint64_t solved = 0;
    // The xorshift state; never 0 once a puzzle was generated.
    std::uint64_t rng_state = 0;
    std::int32_t hints_remaining = 0;
    bool notes_mode = false;
    bool paused = false;
    bool checkpoint_active = false;
    bool complete = false;
    bool given_up = false;
    bool new_best = false;
    Difficulty difficulty = Difficulty::Easy;

    // A game with a new puzzle of `difficulty` from `seed`.
    static Game fresh(std::uint64_t seed, Difficulty difficulty);

    // Neither complete, given up nor paused: the board takes moves.
    bool in_play() const { return !complete && !given_up && !paused; }

    // Places, takes back or (in notes mode) toggles the note of `digit` in the selected cell.
    bool enter_digit(std::uint8_t digit);
    // Clears the selected cell's digit, notes and provisional mark.
    bool erase();
    // Fills the selected cell, or else the first open cell that differs from the solution, with its
    // solution digit (Easy and Medium only, while hints remain).
    bool hint();
    void undo();
    void redo();
    void set_checkpoint();
    void commit_checkpoint();
    void revert_checkpoint();
    // Fills every empty open cell with its solution digit and ends the game without a record.
    void give_up();
    // Whether the cell's digit repeats in one of its peers; marked on Easy only, never for a given.
    bool has_conflict(std::size_t cell) const;
    // Takes a stored game's play state when it passes the checks; false (nothing changed) when not.
    bool from_save(SaveState state);

    friend bool operator==(const Game&, const Game&) = default;

private:
    CellSnap snapshot(std::size_t cell) const;
    void push_edit(std::size_t cell, CellSnap old, std::vector<PeerChange> peers);
    std::vector<PeerChange> strip_peer_notes(std::size_t cell, std::uint8_t digit);
    void check_complete();
};

// One xorshift64 draw (shifts 13, 7, 17): the new state is the output.
std::uint64_t next_random(std::uint64_t& state);

// The 20 peers of a cell, ascending.
const std::array<std::uint8_t, 20>& peers_of(std::size_t cell);

// Regenerates `game` in place: a relabelled and shuffled copy of `BASE_GRID` with the difficulty's
// clue count left in half-turn pairs, a puzzle with that grid as its only solution; every play field
// is reset, the records are kept.
void generate_puzzle(Game& game, Difficulty difficulty, std::uint64_t seed);

// `grid` with cells emptied in half-turn pairs, in an order drawn from `state`, each removal kept
// only when `grid` stays the one solution, until `target` clues remain (at most one of them without
// its partner); nullopt when that order runs out first.
std::optional<Board> remove_clues(const Board& grid, std::uint8_t target, std::uint64_t& state);

// True when the board has 81 cells, none above 9, and no digit twice in a row, column or box
// (empty cells allowed).
bool is_valid_board(std::span<const std::uint8_t> board);

}  // namespace sudoku

// A peer change is stored as an array of exactly three integers: [cell, old, new].
template <>
struct qel_json::Codec<sudoku::PeerChange> {
    static sudoku::PeerChange read(Reader& reader);
    static void write(Writer& writer, const sudoku::PeerChange& change);
};
