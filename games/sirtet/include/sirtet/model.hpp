#pragma once
// The falling-blocks game: a well of 10 columns by 20 rows, seven pieces with four rotations each,
// a seven-piece bag shuffled by the game's own xorshift state, gravity that quickens with the
// level, full rows held for a short pause before they go, scoring, the best score and game over.
// The model never plays sounds or opens cards: it queues events that the frame step drains.
//
// Pure: no toolkit, no element tree, no storage and no clock. A game is fully determined by its
// seed and the calls made on it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace sirtet {

inline constexpr std::int32_t kColumns = 10;
inline constexpr std::int32_t kRows = 20;
inline constexpr std::size_t kCells = static_cast<std::size_t>(kColumns * kRows);
inline constexpr std::uint64_t kKinds = 7;
inline constexpr std::uint64_t kRotations = 4;
inline constexpr std::int8_t kEmpty = -1;

// Where every piece enters: rotation 0 with its box's top-left corner here.
inline constexpr std::int32_t kSpawnRow = -1;
inline constexpr std::int32_t kSpawnColumn = 3;

// Points for 1 to 4 rows cleared at once (index 0 unused), times the level.
inline constexpr std::array<std::int64_t, 5> kLinePoints = {0, 100, 300, 500, 800};
// How long completed rows stay on show before they go.
inline constexpr double kClearPause = 0.28;
// How long the banner announcing a clear stays.
inline constexpr double kBannerTime = 1.0;
inline constexpr std::int64_t kMaxLevel = 15;

// One block of a piece: its row and column inside the piece's 4 × 4 box.
struct Offset {
    std::int32_t row = 0;
    std::int32_t column = 0;
    friend constexpr bool operator==(const Offset&, const Offset&) = default;
};

using PieceCells = std::array<Offset, 4>;

// For each kind (I, O, T, S, Z, J, L) and rotation, its four blocks top to bottom, left to right.
// Rotation r + 1 is rotation r turned a quarter clockwise. Every walk over a piece uses this order.
extern const std::array<std::array<PieceCells, kRotations>, kKinds> PIECE_CELLS;

// What happened since the frame step last looked, in order.
struct GameEvent {
    enum class Kind : std::uint8_t {
        // A piece locked and completed no row.
        Locked = 0,
        // A piece locked and completed `rows` rows.
        Cleared = 1,
        // A new piece found no room: the game is over.
        GameOver = 2,
    };
    Kind kind = Kind::Locked;
    std::uint64_t rows = 0;
    friend constexpr bool operator==(const GameEvent&, const GameEvent&) = default;
};

// The banner announcing a clear: the rows it counts and the seconds it still shows.
struct ClearBanner {
    std::uint64_t rows = 0;
    double seconds = 0;
    friend constexpr bool operator==(const ClearBanner&, const ClearBanner&) = default;
};

// The level for a count of cleared lines: min(lines / 10, 14) + 1, 1 to 15 for counts of 0 or more.
std::int64_t level_for(std::int64_t lines);
// Seconds between two gravity steps: 0.8 at level 1, 0.045 less per level, 0.17 from level 15.
double gravity_interval(std::int64_t lines);

struct Game {
    // Row-major from the top row: -1 empty, 0 to 6 a settled block of that kind.
    std::array<std::int8_t, kCells> grid{};
    // The falling piece, which is not part of `grid`: kind 0-6, rotation 0-3, its box's corner.
    std::uint64_t kind = 0;
    std::uint64_t rot = 0;
    std::int32_t prow = kSpawnRow;
    std::int32_t pcol = kSpawnColumn;
    // Kinds still to be dealt; the next deal takes the last.
    std::vector<std::uint64_t> bag;
    std::uint64_t next = 0;
    std::int64_t score = 0;
    // Kept across new games. Only a clear raises it to the score: soft-drop points never reach it
    // until the next clear.
    std::int64_t best = 0;
    std::int64_t lines = 0;
    // Completed rows waiting for the clearing pause to end, top first; empty outside it.
    std::vector<std::uint64_t> clearing;
    bool over = false;
    std::optional<ClearBanner> banner;
    std::vector<GameEvent> events;
    double gravity_elapsed = 0;
    double clear_timer = 0;
    // Xorshift state of the bag; never 0.
    std::uint64_t rng = 1;
    // The board canvas's size as it last reported it, which the drag reads its cell size from.
    double board_width = 0;
    double board_height = 0;
    // The current drag on the board: where it was anchored and the column the piece had then.
    double drag_anchor_x = 0;
    double drag_anchor_y = 0;
    std::int32_t drag_column = 0;

    // A new game dealt from `seed` (0 counts as 1): an empty well, the first two kinds of a fresh
    // bag as the falling and the next piece.
    static Game fresh(std::uint64_t seed);

    // A new game in place: keeps the best score, the random sequence, the banner and the board size.
    void restart();

    // Whether the piece of `kind` in rotation `rot` fits with its corner at (row, column): every
    // block inside the side walls and above the floor, on an empty cell or above the well.
    bool fits(std::uint64_t kind, std::uint64_t rot, std::int32_t row, std::int32_t column) const;
    // The next kind from the bag, refilling and shuffling it when empty.
    std::uint64_t draw_from_bag();
    // The next piece enters at the top; when it finds no room the game is over.
    void spawn();

    // The falling piece one step sideways, when it fits there. Refused during the clearing pause
    // (the piece has locked into the well) and once the game is over. True when it moved.
    bool shift(std::int32_t delta);
    // The falling piece one row down for a point, when it fits there; refused like `shift`.
    bool soft_drop();
    // A quarter turn clockwise, kicked up to two columns either way; refused like `shift`. True
    // when it turned.
    bool rotate();

    // Advances the game by `dt` seconds: the banner, the clearing pause, gravity and locking.
    void tick(double dt);

    // The level of this game, 1 to 15.
    std::int64_t level() const { return level_for(lines); }
    // Whether the clearing pause is on.
    bool clearing_rows() const { return !clearing.empty(); }

private:
    void deal_first_pieces();
    void end_if_blocked();
    void lock();
    void remove_cleared_rows();
};

}  // namespace sirtet
