#pragma once
// The round's controls as plain values, for the screen to wire: the card over the board, the
// quarter turn being animated, the puzzle with its flood, selection and solved time, what a tap or
// a key does to them, the frame step (the turn animation and the delay before the result card) and
// whether frames are needed. No reactive state, no sound, no storage: each operation reports what
// happened, and the screen plays the sounds, stores the records and redraws accordingly.

#include "pipes/documents.hpp"
#include "pipes/model.hpp"
#include "qel_spec/kinds.hpp"

#include <cstdint>
#include <optional>

namespace pipes {

// The card over the board.
enum class Overlay : std::uint8_t { None = 0, Paused = 1, NewGame = 2, SettingsCard = 3, Instructions = 4, Result = 5 };

// A quarter turn being animated: the tile and its mask before the turn.
struct TurnAnimation {
    std::uint64_t tile = 0;
    std::uint8_t previous = 0;
    double elapsed = 0.0;
    friend bool operator==(const TurnAnimation&, const TurnAnimation&) = default;
};

// How long a quarter turn takes on screen, and how long a solved board shows before the result card
// (strictly more than this).
inline constexpr double kTurnSeconds = 0.16;
inline constexpr double kResultDelay = 1.8;

// What acting on a tile did.
enum class TileAction : std::uint8_t {
    // Nothing, silently: the board is solved, or a lock change was refused.
    Ignored,
    // A turn was refused (locked tile, a cross, an index off the board): the warning sound.
    Refused,
    // A lock flipped: the tick sound.
    LockChanged,
    // The tile turned: the turn sound.
    Turned,
    // The tile turned and solved the board: the turn sound, then success; the records changed in
    // `Play::act_on_tile`'s records argument and are to be stored at once.
    Solved,
};

// What a frame did.
struct StepResult {
    bool redraw = false;
    // The result card is due: show it (the select sound).
    bool show_result = false;
    friend bool operator==(const StepResult&, const StepResult&) = default;
};

// The puzzle on the screen with everything that moves on it.
struct Play {
    Board board;
    // Always the flood of `board`'s tiles.
    Flood flood;
    std::uint64_t selection = 0;
    std::optional<TurnAnimation> turn;
    // Time the board has been solved while no card was shown.
    double solved_time = 0.0;

    // A board begun afresh: selection on tile 0, no animation, no solved time.
    static Play begin(Board board);

    bool solved() const { return flood.is_solved(); }
    void refresh_flood() { flood = board.flood(); }

    // A turn (`lock` false) or a lock change (`lock` true) of `tile`, with no card shown. On the turn
    // that solves the board, `records` takes the solve (smaller count kept).
    TileAction act_on_tile(std::uint64_t tile, bool lock, Records& records);

    // One frame of `dt` seconds with no card shown: the turn animation runs on and ends at
    // `kTurnSeconds`; a solved board counts its time (the light wave follows it) and asks for the
    // result card once that time exceeds `kResultDelay`.
    StepResult step(double dt);

    // Frames are wanted only while no card shows and a turn animates or the board is solved.
    bool needs_frames(Overlay overlay) const { return overlay == Overlay::None && (turn || solved()); }
};

// Where the board lies on a canvas: a centred square `side` wide (the smaller canvas side less 16,
// clamped to 0..560), `cell` per tile. Drawing and tap hit testing share it.
struct Geometry {
    double side = 0;
    double left = 0;
    double top = 0;
    double cell = 0;

    static Geometry of(double width, double height, std::uint64_t size);
    friend bool operator==(const Geometry&, const Geometry&) = default;
};

// The tile under (x, y) on a `width` by `height` canvas, or none in the margin, off the board or on
// a canvas too small to hold one.
std::optional<std::uint64_t> hit_tile(double width, double height, std::uint64_t size, double x, double y);

// What a key asks for on the board.
enum class KeyCommand : std::uint8_t { None, Turn, Lock, Pause, Left, Right, Up, Down };
// Space and Enter turn, L locks, P and Escape pause, the arrows move; anything else is none. (Escape
// on the pause card resumes instead: the screen looks at the card first.)
KeyCommand key_command(const qel_spec::Key& key);

// The selection moved one step on a `size` board, wrapping within its row or its column.
std::uint64_t move_selection(std::uint64_t selection, std::uint64_t size, KeyCommand arrow);

// What a key did on the board, for the screen to follow up: play the action's sound, pause or
// resume (each with the select sound), and redraw.
struct KeyResult {
    enum class Kind : std::uint8_t {
        // Not a key of the board, or a card is shown: nothing happened, no redraw.
        Ignored,
        // Escape on the pause card: back to the board (no redraw needed).
        Resume,
        // P or Escape on the board: pause.
        Pause,
        // Space, Enter or L: `action` says what the tile did.
        Acted,
        // An arrow moved the selection.
        Moved,
    };
    Kind kind = Kind::Ignored;
    TileAction action = TileAction::Ignored;
    // Everything but Ignored and Resume redraws, so the selection frame and text follow.
    bool redraw = false;
    friend bool operator==(const KeyResult&, const KeyResult&) = default;
};

// A key pressed (or repeated) on the board with `overlay` showing. Space and Enter always turn and
// L always locks, whatever the lock mode; arrows move the selection even on a solved board.
KeyResult on_key(Play& play, Overlay overlay, const qel_spec::Key& key, Records& records);

// A tap at (x, y) on the `width` by `height` board canvas with no card shown: selects the tile under
// it and turns it, or flips its lock in lock mode. None when the tap is ignored (a card shows, the
// board is solved, or the tap misses the board); the selection then stays.
std::optional<TileAction> on_board_tap(Play& play, Overlay overlay, double width, double height, double x, double y,
                                       bool lock_mode, Records& records);

}  // namespace pipes
