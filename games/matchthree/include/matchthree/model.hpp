#pragma once
// Match Three's rules and state: the 7 × 7 board, the six levels with their holes, frost, move
// allowances and goals, the game's own generator, runs and legal swaps, dealing, stars, the check of
// a restored game, and the resolution of one swap into the steps the screen animates. Pure values:
// no drawing, no sound, no storage, no clock.
//
// Cells are numbered row × 7 + column, row 0 at the top; every loop over the board runs in that order.

#include "qel_json/codec.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace matchthree {

inline constexpr std::size_t kColumns = 7;
inline constexpr std::size_t kRows = 7;
inline constexpr std::size_t kCells = 49;
inline constexpr std::size_t kLevelCount = 6;
// A cascade that still makes runs after this many waves ends with a fresh deal.
inline constexpr std::uint32_t kWaveLimit = 64;
// The largest score a restored game may carry.
inline constexpr std::uint32_t kScoreLimit = 9'999'999;

enum class Special : std::uint8_t { Plain = 0, Row = 1, Column = 2, Wrapped = 3, Rainbow = 4 };

struct Candy {
    // 0 up to the level's colours − 1; colour 0 is the collectable one ("red circles").
    std::uint8_t color = 0;
    Special special = Special::Plain;

    static constexpr auto json_record() {
        return qel_json::record(qel_json::required("color", &Candy::color),
                                qel_json::required("special", &Candy::special))
            .accept_array();
    }
    friend bool operator==(const Candy&, const Candy&) = default;
};

// An empty cell (or a hole) holds nothing.
using Cell = std::optional<Candy>;
using Grid = std::vector<Cell>;

struct Level {
    // The catalog key of the level's name.
    std::string_view label;
    std::uint32_t moves = 0;
    std::uint32_t points = 0;
    // Colour-0 candies to clear; 0 for none.
    std::uint32_t collect = 0;
    std::uint8_t colors = 5;
};

inline constexpr std::array<Level, kLevelCount> LEVELS = {{
    {"mt_classic", 22, 1200, 0, 5},
    {"mt_corners", 26, 1600, 18, 5},
    {"mt_bridges", 28, 1600, 0, 5},
    {"mt_diamond", 28, 2200, 24, 6},
    {"mt_windows", 32, 2600, 0, 5},
    {"mt_mixed", 34, 3200, 28, 6},
}};

// Whether `cell` of level `level` (clamped to 5) is a hole: never a candy, never frost.
bool is_hole(std::uint64_t level, std::size_t cell);
// The frost layers `cell` starts level `level` with.
std::uint8_t starting_frost(std::uint64_t level, std::size_t cell);
// The frost layers level `level` starts with in all.
std::uint32_t frost_total(std::uint64_t level);
// Whether two cells are neighbours: one apart in one row, or one above the other.
bool are_neighbours(std::size_t a, std::size_t b);

enum class GoalKind : std::uint8_t { Score = 0, Collect = 1, Frost = 2 };

struct GoalProgress {
    std::uint32_t have = 0;
    std::uint32_t need = 0;
    GoalKind kind = GoalKind::Score;

    bool met() const { return have >= need; }
    friend bool operator==(const GoalProgress&, const GoalProgress&) = default;
};

enum class MoveStepKind : std::uint8_t { Swap = 0, SwapBack = 1, Clear = 2, Fall = 3, Reshuffle = 4 };

struct Game;

// One step of a resolved swap, for the screen to animate.
struct MoveStep {
    Grid grid;
    std::vector<std::uint8_t> frost;
    // (from, to); a `from` of 49 + m is a new candy dropping in from m rows above `to`.
    std::vector<std::pair<std::size_t, std::size_t>> shifts;
    // The cells a `Clear` step clears, in index order.
    std::vector<std::size_t> cleared;
    std::uint32_t wave = 0;
    std::uint32_t points = 0;
    MoveStepKind kind = MoveStepKind::Swap;

    // Copies of the board and frost, empty lists, wave and points 0.
    static MoveStep snapshot(const Game& state, MoveStepKind kind);
    friend bool operator==(const MoveStep&, const MoveStep&) = default;
};

struct SwapResult {
    std::vector<MoveStep> steps;
    // True when the swap spent a move.
    bool consumed = false;
};

struct Save;

// The running level.
struct Game {
    std::uint64_t level = 0;
    Grid grid = Grid(kCells);
    std::vector<std::uint8_t> frost = std::vector<std::uint8_t>(kCells, 0);
    std::uint32_t moves = 0;
    std::uint32_t score = 0;
    std::uint32_t collected = 0;
    // The generator's state; never 0.
    std::uint64_t rng = 1;

    // Level `level` (clamped to 5) from `seed` (its lowest bit is set), freshly dealt.
    static Game new_level(std::uint64_t level, std::uint64_t seed);
    // Deals the whole board anew, keeping the frost, until a legal swap exists.
    void deal();
    // Score, then Collect (levels that collect), then Frost (levels that start with frost).
    std::vector<GoalProgress> goal_progress() const;
    // Every goal met, or no move left.
    bool is_over() const;
    // The first legal swap (i, j), i < j, trying (i, i + 1) then (i, i + 7) for each i in order.
    std::optional<std::pair<std::size_t, std::size_t>> find_move() const;
    // Plays the player's move of the candy at `a` onto its neighbour `b` and everything that follows.
    // A refused swap changes nothing and yields no steps.
    SwapResult resolve_swap(std::size_t a, std::size_t b);

    // Raises the level's stars when every goal is met: 3 with 10 or more moves left, 2 with 5 to 9,
    // 1 with fewer. Stars are never lowered.
    static void check_level_end(Save& state);
    // The save when it is sound (see model.cpp for the checks), otherwise none. A sound level that is
    // not over but offers no legal swap comes back dealt anew, its frost and counters kept.
    static std::optional<Save> from_save(const Save& save);

    // Stored as the member "game" of the saved game; every member is required.
    static constexpr auto json_record() {
        return qel_json::record(qel_json::required("level", &Game::level), qel_json::required("grid", &Game::grid),
                                qel_json::required("frost", &Game::frost), qel_json::required("moves", &Game::moves),
                                qel_json::required("score", &Game::score),
                                qel_json::required("collected", &Game::collected),
                                qel_json::required("rng", &Game::rng))
            .accept_array();
    }
    friend bool operator==(const Game&, const Game&) = default;
};

// The best stars of each level, 0 to 3; exactly six entries in a document.
struct Stars : std::array<std::uint8_t, kLevelCount> {};

// The live state the screen holds: the level and the best stars of every level.
struct Save {
    Game game;
    Stars stars{};

    // The document "matchthree.v1"; every member is required.
    static constexpr auto json_record() {
        return qel_json::record(qel_json::required("game", &Save::game), qel_json::required("stars", &Save::stars))
            .accept_array();
    }
    friend bool operator==(const Save&, const Save&) = default;
};

// What the screen starts from: the stored save when `from_save` accepts it; otherwise level 0 from
// `seed`, keeping the stored stars when they read sound (each at most 3), so a damaged board does
// not cost the player the progress of every level.
Save restore_or_start(const std::optional<Save>& stored, std::uint64_t seed);

// Every run on the board: lines of three or more candies of one colour, rows first (top to bottom,
// each left to right), then columns (left to right, each top to bottom). A Rainbow, an empty cell
// and a hole break a line.
std::vector<std::vector<std::size_t>> find_runs(const Grid& grid);
// Whether the swap of neighbours `a` and `b` is legal on `grid`.
bool is_legal_swap(const Grid& grid, std::size_t a, std::size_t b);
// The candies of rows top..bottom − 1 of `column`, from the bottom up, skipping empty cells.
std::vector<std::pair<std::size_t, Candy>> lane_candies(const Game& state, std::size_t column, std::size_t top,
                                                        std::size_t bottom);

namespace detail {
// `Game::resolve_swap` with the cascade ending in a fresh deal at wave `wave_limit` instead of 64, so
// the limit can be reached from a fixture.
SwapResult resolve_swap(Game& state, std::size_t a, std::size_t b, std::uint32_t wave_limit);
}  // namespace detail

}  // namespace matchthree

template <>
struct qel_json::Enum<matchthree::Special> {
    static constexpr EnumForm form = EnumForm::Name;
    static constexpr std::array<EnumValue<matchthree::Special>, 5> values{{
        {matchthree::Special::Plain, "Plain"},
        {matchthree::Special::Row, "Row"},
        {matchthree::Special::Column, "Column"},
        {matchthree::Special::Wrapped, "Wrapped"},
        {matchthree::Special::Rainbow, "Rainbow"},
    }};
};

template <>
struct qel_json::Codec<matchthree::Stars> {
    static matchthree::Stars read(Reader& reader) {
        matchthree::Stars stars{};
        read_exactly(reader, matchthree::kLevelCount,
                     [&](std::size_t i) { stars[i] = Codec<std::uint8_t>::read(reader); });
        return stars;
    }
    static void write(Writer& writer, const matchthree::Stars& stars) {
        writer.begin_array();
        for (std::uint8_t value : stars) Codec<std::uint8_t>::write(writer, value);
        writer.end_array();
    }
};
