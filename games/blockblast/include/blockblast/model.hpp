#pragma once
// Block Blast's rules: an 8 × 8 board, the fixed table of 33 shapes, a tray of three slots, placing
// a piece (clearing full rows and columns, scoring, the combo), the refill of an empty tray by
// difficulty, and the game-over test.
//
// Pure: no toolkit, no element tree, no storage and no clock. All randomness comes from the game's
// own xorshift64 state, so a game is determined by its seed and its moves. A refused request changes
// nothing and returns nothing; nothing here logs.

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "gamekit/random.hpp"

namespace blockblast {

inline constexpr int kSide = 8;
inline constexpr std::size_t kCells = 64;
inline constexpr std::size_t kShapeCount = 33;
inline constexpr std::size_t kSlots = 3;
inline constexpr std::size_t kColours = 8;

// A board cell; the colour means something only while `filled` is 1 (emptying keeps the byte).
struct Cell {
    std::uint8_t filled = 0;
    std::uint8_t colour = 0;
    friend bool operator==(const Cell&, const Cell&) = default;
};

// Row-major: the cell of row r and column c is r × 8 + c, row 0 on top.
using Grid = std::array<Cell, kCells>;

// The filled cells of a grid as a 64-bit word, bit r × 8 + c.
std::uint64_t occupancy(const Grid& grid);

struct Offset {
    std::uint8_t row = 0;
    std::uint8_t column = 0;
    friend bool operator==(const Offset&, const Offset&) = default;
};

struct Shape {
    std::string_view name;
    std::array<Offset, 9> offsets{};
    std::uint8_t count = 0;

    // The cells in row-major order, measured from the top-left corner.
    constexpr std::span<const Offset> cells() const { return {offsets.data(), count}; }
    constexpr int height() const {
        int h = 0;
        for (const Offset& o : cells()) h = o.row + 1 > h ? o.row + 1 : h;
        return h;
    }
    constexpr int width() const {
        int w = 0;
        for (const Offset& o : cells()) w = o.column + 1 > w ? o.column + 1 : w;
        return w;
    }
    // The shape's cells as board bits with its corner on (0, 0).
    constexpr std::uint64_t mask() const {
        std::uint64_t m = 0;
        for (const Offset& o : cells()) m |= std::uint64_t{1} << (o.row * kSide + o.column);
        return m;
    }

    // Inside the board (bounds tested first) and over empty cells only.
    bool fits_at(const Grid& grid, int row, int column) const;
    // Some column from 0 to 8 − width of the row fits.
    bool fits_in_row(const Grid& grid, int row) const;
    // Some row from 0 to 8 − height fits.
    bool fits_anywhere(const Grid& grid) const;
};

namespace detail {
constexpr Shape shape(std::string_view name, std::initializer_list<Offset> cells) {
    Shape s{name, {}, 0};
    for (const Offset& o : cells) s.offsets[s.count++] = o;
    return s;
}
}  // namespace detail

// The 33 shapes; a piece names its shape by its index here, a saved game by its name. The order
// and the count are part of the game: a deal draws an index uniformly.
// clang-format off
inline constexpr std::array<Shape, kShapeCount> SHAPES = {
    detail::shape("dot", {{0, 0}}),
    detail::shape("h2", {{0, 0}, {0, 1}}),
    detail::shape("h3", {{0, 0}, {0, 1}, {0, 2}}),
    detail::shape("h4", {{0, 0}, {0, 1}, {0, 2}, {0, 3}}),
    detail::shape("h5", {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}}),
    detail::shape("v2", {{0, 0}, {1, 0}}),
    detail::shape("v3", {{0, 0}, {1, 0}, {2, 0}}),
    detail::shape("v4", {{0, 0}, {1, 0}, {2, 0}, {3, 0}}),
    detail::shape("v5", {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}),
    detail::shape("sq2", {{0, 0}, {0, 1}, {1, 0}, {1, 1}}),
    detail::shape("sq3", {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}, {2, 0}, {2, 1}, {2, 2}}),
    detail::shape("L_bl", {{0, 0}, {1, 0}, {1, 1}}),
    detail::shape("L_br", {{0, 1}, {1, 0}, {1, 1}}),
    detail::shape("L_tl", {{0, 0}, {0, 1}, {1, 0}}),
    detail::shape("L_tr", {{0, 0}, {0, 1}, {1, 1}}),
    detail::shape("L23_bl", {{0, 0}, {1, 0}, {2, 0}, {2, 1}}),
    detail::shape("L23_br", {{0, 1}, {1, 1}, {2, 0}, {2, 1}}),
    detail::shape("L23_tl", {{0, 0}, {0, 1}, {1, 0}, {2, 0}}),
    detail::shape("L23_tr", {{0, 0}, {0, 1}, {1, 1}, {2, 1}}),
    detail::shape("L33_bl", {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}}),
    detail::shape("L33_br", {{0, 2}, {1, 2}, {2, 0}, {2, 1}, {2, 2}}),
    detail::shape("L33_tl", {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {2, 0}}),
    detail::shape("L33_tr", {{0, 0}, {0, 1}, {0, 2}, {1, 2}, {2, 2}}),
    detail::shape("rect2x3", {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}}),
    detail::shape("rect3x2", {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}}),
    detail::shape("T_up", {{0, 0}, {0, 1}, {0, 2}, {1, 1}}),
    detail::shape("T_dn", {{0, 1}, {1, 0}, {1, 1}, {1, 2}}),
    detail::shape("T_lt", {{0, 0}, {1, 0}, {1, 1}, {2, 0}}),
    detail::shape("T_rt", {{0, 1}, {1, 0}, {1, 1}, {2, 1}}),
    detail::shape("S_h", {{0, 1}, {0, 2}, {1, 0}, {1, 1}}),
    detail::shape("Z_h", {{0, 0}, {0, 1}, {1, 1}, {1, 2}}),
    detail::shape("S_v", {{0, 0}, {1, 0}, {1, 1}, {2, 1}}),
    detail::shape("Z_v", {{0, 1}, {1, 0}, {1, 1}, {2, 0}}),
};
// clang-format on

// The index of the shape with exactly this name (byte for byte), or none.
std::optional<std::uint32_t> shape_index(std::string_view name);

struct Piece {
    std::uint32_t shape = 0;  // index into SHAPES
    std::uint8_t colour = 0;  // 0 to 7
    friend bool operator==(const Piece&, const Piece&) = default;
};

// Slots 0, 1, 2 from the left; slots never shift.
using Tray = std::array<std::optional<Piece>, kSlots>;

enum class Difficulty : std::uint8_t { Easy = 0, Normal = 1, Hard = 2 };

struct Position {
    int row = 0;
    int column = 0;
    friend bool operator==(const Position&, const Position&) = default;
};

// Rows and columns (ascending) of a placement.
struct Lines {
    std::vector<std::uint32_t> rows;
    std::vector<std::uint32_t> columns;
    std::size_t count() const { return rows.size() + columns.size(); }
    friend bool operator==(const Lines&, const Lines&) = default;
};

struct ClearedCell {
    std::uint32_t cell = 0;
    std::uint8_t colour = 0;
    friend bool operator==(const ClearedCell&, const ClearedCell&) = default;
};

// What one placement did.
struct PlaceOutcome {
    std::vector<std::uint32_t> placed;  // board indices in the shape's cell order
    std::vector<std::uint32_t> rows;    // full after the piece went down, ascending
    std::vector<std::uint32_t> columns;
    std::vector<ClearedCell> cleared;  // cell-index order, each cell once
    std::int64_t points = 0;
    std::uint32_t combo = 0;
    bool perfect = false;
    bool refilled = false;
    bool game_over = false;

    std::size_t lines() const { return rows.size() + columns.size(); }
    friend bool operator==(const PlaceOutcome&, const PlaceOutcome&) = default;
};

// The answer of the placement search.
enum class SequenceFit : std::uint8_t { No = 0, Yes = 1, OutOfBudget = 2 };

// Trial placements allowed per candidate set, shared by its six orders.
inline constexpr std::uint32_t kSearchBudget = 20000;
// The bonus for emptying the board, added after the multiplier.
inline constexpr std::int64_t kPerfectBonus = 5000;

// Shape indices 0 to 32, ascending, of the shapes that fit anywhere.
std::vector<std::uint32_t> fitting_shapes(const Grid& grid);
std::vector<std::uint32_t> full_rows(const Grid& grid);
std::vector<std::uint32_t> full_columns(const Grid& grid);
// Empties every cell of the rows and columns (index order) and lists those that were filled, once
// each.
std::vector<ClearedCell> clear_lines(Grid& grid, std::span<const std::uint32_t> rows,
                                     std::span<const std::uint32_t> columns);
std::vector<std::uint32_t> placed_cells(const Shape& shape, int row, int column);

// Whether the shapes (one to three indices) can be put down one after another in this order, each
// followed by its clears. Every trial placement of a shape that is not the last costs one unit of
// `budget`; an exhausted budget stops the search with OutOfBudget.
SequenceFit sequence_fits(const Grid& grid, std::span<const std::uint32_t> shapes, std::uint32_t& budget);

// One step of the kit's xorshift64 generator.
constexpr std::uint64_t xorshift(std::uint64_t x) { return gamekit::random::xorshift64(x); }

// a + b without overflow: the 64-bit limits hold the result instead.
std::int64_t saturating_add(std::int64_t a, std::int64_t b);

struct SaveState;

struct Game {
    // Three (shape, colour) pairs in drawing order: A, B, C.
    using Candidates = std::array<Piece, kSlots>;

    Tray tray{};
    Grid grid{};
    std::int64_t score = 0;
    std::int64_t best = 0;
    std::uint64_t rng = 1;  // never 0
    std::uint32_t combo = 0;
    std::uint32_t since_clear = 0;
    bool game_over = false;
    Difficulty difficulty = Difficulty::Normal;

    // An empty board, a freshly dealt tray, rng = seed | 1, best 0.
    static Game create(std::uint64_t seed, Difficulty difficulty);
    // A new game on the difficulty that keeps this game's best.
    void restart(Difficulty new_difficulty, std::uint64_t seed);

    // Deals three pieces into the three slots; changes only the tray and rng.
    void refill_tray();
    // A candidate set with three different colours; rng advances six steps.
    Candidates draw_candidates();

    // The slot holds a piece that fits at (row, column); game over is not looked at.
    bool can_place(std::size_t slot, int row, int column) const;
    // Puts the slot's piece down; none (and nothing changed) when refused.
    std::optional<PlaceOutcome> place(std::size_t slot, int row, int column);
    // The lines the placement would complete; both empty when it is not possible.
    Lines preview_clears(std::size_t slot, int row, int column) const;
    // The fitting position whose piece centre is nearest the board centre (first met wins ties).
    std::optional<Position> centered_fit(std::size_t slot) const;
    // Some tray piece fits somewhere.
    bool any_fit() const;

    // Rebuilds this game from a stored one; false (and nothing changed) when the document holds
    // something the game cannot be: a grid value other than -1 to 7, an unknown shape name, a
    // colour of 8 or more, a wrong count of cells or slots.
    bool from_save(const SaveState& save);
    SaveState to_save() const;

    friend bool operator==(const Game&, const Game&) = default;
};

}  // namespace blockblast
