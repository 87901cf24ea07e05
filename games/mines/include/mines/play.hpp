#pragma once
// The plain state of one open Mines screen and what its input does to it: the board with its
// difficulty, records and animations, the press on the board and the keyboard cursor, the layout of
// the last paint, and the once-per-round bookkeeping. Every operation returns what the screen must
// do about it (sounds to play, documents to write, cards to open), so the whole round is played and
// tested without a window; the screen keeps this record behind its signals and triggers.

#include "mines/documents.hpp"
#include "gamekit/sound.hpp"
#include "mines/draw.hpp"
#include "mines/effects.hpp"
#include "mines/model.hpp"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace mines {

// The card over the board.
enum class Overlay : std::uint8_t { None = 0, Pause = 1, Picker = 2, Won = 3, Lost = 4, Settings = 5, Help = 6 };

// A press turns into a flag toggle after this long without moving more than kPressSlop.
inline constexpr double kLongPress = 0.35;
inline constexpr double kPressSlop = 12;
// The end cards open this long after the explosion or the sweep.
inline constexpr double kLostCardDelay = 1.7;
inline constexpr double kWonCardDelay = 1.3;

inline constexpr gamekit::SoundEffect kRevealSound{.path = "sounds/mines/reveal.wav", .haptic_pattern = {{0, 0}}};
inline constexpr gamekit::SoundEffect kChordSound{.path = "sounds/mines/chord.wav", .haptic_pattern = {{0, 1}}};
inline constexpr gamekit::SoundEffect kFlagSound{.path = "sounds/mines/flag.wav", .haptic_pattern = {{0, 6}}};
inline constexpr gamekit::SoundEffect kUnflagSound{.path = "sounds/mines/unflag.wav", .haptic_pattern = {{0, 6}}};
inline constexpr gamekit::SoundEffect kBoomSound{.path = "sounds/mines/boom.wav", .haptic_pattern = {{0, 5}, {120, 2}}};
inline constexpr gamekit::SoundEffect kWinSound{.path = "sounds/mines/win.wav",
                                                .haptic_pattern = {{0, 3}, {80, 0}, {160, 1}, {240, 2}, {400, 3}}};

struct Press {
    enum class Tap : std::uint8_t { Pending = 0, Handled = 1, None = 2 };

    std::uint64_t cell = 0;
    double hold = 0;
    bool cancelled = false;
    Tap tap = Tap::None;
    std::optional<std::uint64_t> cursor;

    bool shown() const { return tap == Tap::Pending && !cancelled; }
};

// What the screen does after an operation.
struct Reaction {
    // In order; each with its own delay and volume.
    std::vector<gamekit::SoundEffect> sounds;
    // The round ended and was counted: store the records and remove the saved game.
    bool round_recorded = false;
    // The board and the status texts must be drawn again.
    bool changed = false;
    // The card to show instead of the current one.
    std::optional<Overlay> overlay;

    void merge(Reaction other);
};

struct Play {
    Board board;
    Difficulty difficulty = Difficulty::Easy;
    Records records;
    Effects effects;
    Press press;
    // The board canvas at its last paint.
    double area_width = 0;
    double area_height = 0;
    Layout layout;
    // The whole second last shown by the clock.
    std::uint32_t shown_second = 0xffffffffu;
    bool recorded = false;
    bool new_best = false;

    // The board picture's view of the press and the cursor.
    BoardView view() const;
    // The clock runs from the first reveal until the round ends.
    bool clock_running() const { return board.laid && !board.finished(); }
};

// A new round on `difficulty` (the long side across on a wide area): board, effects, press, cursor
// and round flags start afresh; the new-game sound.
Reaction new_game(Play& play, Difficulty difficulty, std::uint64_t seed);

// The animations, sounds and record of an outcome of a move on `cell`.
Reaction apply_outcome(Play& play, std::uint64_t cell, const Outcome& outcome);
// The primary action on a cell (a flag toggle in flag mode, else a reveal), and the other one.
Reaction tap_cell(Play& play, std::uint64_t cell, bool flag_mode);
Reaction alt_cell(Play& play, std::uint64_t cell, bool flag_mode);

// A press and the pan that follows it, at canvas points; the release and the tap event of one press
// act once between them, in either order.
void press_at(Play& play, double x, double y);
void drag_by(Play& play, double dx, double dy);
Reaction release_at(Play& play, double x, double y, bool flag_mode);
Reaction tap_at(Play& play, double x, double y, bool flag_mode);

// A key with `overlay` showing: arrows move the cursor (wrapping), Space and Enter act on it, F
// flags, Escape pauses or resumes.
Reaction on_key(Play& play, Overlay overlay, std::string_view key, bool flag_mode);
// The pause card, unless a card shows or the round is over.
Reaction pause(const Play& play, Overlay overlay);

// One display frame of `dt` seconds while no card shows: the clock, the animations, the long press
// and the end cards. `changed` also when the clock's second turned.
Reaction frame_tick(Play& play, double dt, bool flag_mode);
// Frames are wanted while the clock runs or something moves or waits to happen.
bool needs_frames(const Play& play);

}  // namespace mines
