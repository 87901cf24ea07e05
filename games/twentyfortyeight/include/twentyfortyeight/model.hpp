#pragma once
// The sliding-tile game: a 4 × 4 board, moves in four directions that merge equal tiles, a seeded
// spawn of new tiles, the win at 2048, the loss when nothing can move, and the one-step undo of the
// Easy difficulty. A move goes through three stages the screen drives: `drag` prepares it while the
// player drags (the tiles follow the pointer), `release` commits or abandons it, and `tick` plays
// the slide and the pop of new tiles frame by frame. The model never plays sounds or opens cards:
// it queues events that the screen drains after each tick.
//
// Pure: no toolkit, no element tree, no storage and no clock. Every random choice comes from the
// game's own xorshift state, so a game is fully determined by its seed and its inputs.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace twentyfortyeight {

inline constexpr std::size_t kSide = 4;
inline constexpr std::size_t kCells = kSide * kSide;
// The tile that wins.
inline constexpr std::uint32_t kWinningTile = 2048;
// The largest tile a board of sixteen cells can ever hold: a second 2^17 would need 2^16 down to
// 2^3 and two 4s beside the first, seventeen tiles.
inline constexpr std::uint32_t kLargestTile = 1u << 17;
// Whether a cell may hold `value`: 0 (empty) or a power of two from 2 to kLargestTile.
constexpr bool is_reachable_tile(std::uint32_t value) {
    return value == 0 || (value >= 2 && value <= kLargestTile && (value & (value - 1)) == 0);
}

// Tile values, row-major (row 0 on top, column 0 on the left); 0 is an empty cell.
using Grid = std::array<std::uint32_t, kCells>;

enum class Difficulty : std::uint8_t { Easy = 0, Normal = 1, Hard = 2 };
enum class Direction : std::uint8_t { Left = 0, Right = 1, Up = 2, Down = 3 };
enum class Phase : std::uint8_t { Idle = 0, Sliding = 1, Popping = 2 };

struct Cell {
    std::size_t row = 0;
    std::size_t column = 0;
    friend bool operator==(const Cell&, const Cell&) = default;
};

constexpr std::size_t index_of(Cell cell) { return cell.row * kSide + cell.column; }

// A tile on its way from one cell to another, carrying its value before any merge.
struct TilePath {
    Cell from;
    Cell to;
    std::uint32_t value = 0;
    friend bool operator==(const TilePath&, const TilePath&) = default;
};

// A list of at most N values held in place: a move has at most 16 paths and 8 merges, so preparing
// and animating moves never allocates.
template <class T, std::size_t N>
class FixedList {
public:
    void push_back(const T& value) { items_[size_++] = value; }
    void clear() { size_ = 0; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const T& operator[](std::size_t i) const { return items_[i]; }
    T& operator[](std::size_t i) { return items_[i]; }
    const T* begin() const { return items_.data(); }
    const T* end() const { return items_.data() + size_; }
    T* begin() { return items_.data(); }
    T* end() { return items_.data() + size_; }
    bool contains(const T& value) const {
        for (const T& item : *this) {
            if (item == value) return true;
        }
        return false;
    }

    friend bool operator==(const FixedList& a, const FixedList& b) {
        if (a.size_ != b.size_) return false;
        for (std::size_t i = 0; i < a.size_; ++i) {
            if (!(a.items_[i] == b.items_[i])) return false;
        }
        return true;
    }

private:
    std::array<T, N> items_{};
    std::size_t size_ = 0;
};

using Paths = FixedList<TilePath, kCells>;
// Merge targets (at most 8) and then the spawned cells (at most 2).
using Cells = FixedList<Cell, kCells>;

// The move the current drag would make.
struct PendingMove {
    Paths slide_paths;
    // Cells that receive a merged tile.
    Cells merge_cells;
    // The board after the move, before a new tile spawns.
    Grid grid{};
    // The sum of the merged values.
    std::int64_t points = 0;
    Direction direction = Direction::Left;
    friend bool operator==(const PendingMove&, const PendingMove&) = default;
};

struct GameEvent {
    enum class Kind : std::uint32_t { Moved = 0, Won = 1, Lost = 2 };
    Kind kind = Kind::Moved;
    // For `Moved`: the largest tile a merge of the move produced, 0 without merges.
    std::uint32_t value = 0;
    friend bool operator==(const GameEvent&, const GameEvent&) = default;
};

// The position before the last committed move.
struct UndoSnapshot {
    Grid grid{};
    std::int64_t score = 0;
    friend bool operator==(const UndoSnapshot&, const UndoSnapshot&) = default;
};

inline constexpr std::int32_t kUndosPerGame = 3;
// A drag released at this progress or further commits its move; below it the tiles slide back.
inline constexpr double kCommitProgress = 0.4;
// Seconds a full slide and a pop take.
inline constexpr double kSlideSeconds = 0.11;
inline constexpr double kPopSeconds = 0.09;

struct SaveState;

struct Game {
    Grid grid{};
    std::int64_t score = 0;
    // Never below `score` after a committed move.
    std::int64_t best = 0;
    // The xorshift state; never 0.
    std::uint64_t rng = 1;
    Difficulty difficulty = Difficulty::Normal;
    bool won = false;
    bool over = false;
    // Easy only.
    std::optional<UndoSnapshot> undo;
    std::int32_t undos_left = kUndosPerGame;
    std::optional<PendingMove> pending;
    // How far the current drag has carried the tiles along their paths, 0 to 1.
    double drag_progress = 0;
    Phase phase = Phase::Idle;
    // Time parameter of the running phase, 0 to 1.
    double anim_t = 0;
    Paths slide_paths;
    // Becomes `grid` when a committing slide ends.
    Grid target_grid{};
    // The running slide commits a move (tiles spawn at its end); false for a snap-back.
    bool spawn_after = false;
    // The first tile placed by the last spawn; it grows in while popping.
    std::optional<Cell> last_spawn;
    // Merge targets, then spawned cells: what pops.
    Cells pop_cells;
    std::vector<GameEvent> events;

    // A new Normal game from `seed` with two tiles.
    static Game fresh(std::uint64_t seed);
    // The game the screen opens with: `fresh(seed)`, then the saved document (when there is one)
    // repaired where it cannot be played, and the best score stored on its own.
    static Game from_save(const std::optional<SaveState>& saved, std::uint64_t seed, std::int64_t stored_best);
    // The document to store; a game that is over stores a fresh Normal game seeded from `fresh_seed`
    // with this game's best, so reopening after a loss starts over.
    SaveState to_save(std::uint64_t fresh_seed) const;

    // Prepares (or keeps) the move in `direction` and sets the drag's progress, clamped to 0..1.
    // Does nothing while animating or when the game is over.
    void drag(Direction direction, double progress);
    // Commits the pending move (progress at least 0.4), slides it back (less), or drops it (0).
    void release();
    void cancel_drag();
    // Advances the running animation by `dt` seconds.
    void tick(double dt);
    // Places a 2 (sometimes a 4) on a random empty cell; nothing on a full board.
    std::optional<Cell> spawn_tile();
    bool can_move() const;

    // Steps back to the position before the last move: only on Easy, with undos left, while idle and
    // with a snapshot. False (nothing changed) when refused.
    bool take_back();
    // A new game on `difficulty`, keeping the best score and the generator.
    void restart(Difficulty difficulty);

    // One xorshift step; the new state is the output.
    std::uint64_t next_random();
};

// The empty cells in row-major order.
FixedList<Cell, kCells> empty_cells(const Grid& grid);

// A non-empty cell of a line: its value and where it is.
struct LineTile {
    std::uint32_t value = 0;
    Cell cell;
    friend bool operator==(const LineTile&, const LineTile&) = default;
};

// The tiles among `positions`, in their order.
FixedList<LineTile, kSide> line_tiles(std::span<const Cell, kSide> positions, const Grid& grid);

// The four cells of line `line` in the order tiles pile up when moving in `direction`: the cell at
// the wall the tiles move toward first.
std::array<Cell, kSide> line_cells(Direction direction, std::size_t line);

// The move in `direction`; none when nothing would shift or merge.
std::optional<PendingMove> plan_move(const Grid& grid, Direction direction);

// True when the grid has an empty cell or two equal neighbours in a row or a column.
bool grid_can_move(const Grid& grid);

}  // namespace twentyfortyeight
