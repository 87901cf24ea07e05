#pragma once
// The game in play, as far as it is arithmetic: the phases of the screen, the time step of a frame,
// what the frame makes of the game's events (sounds, the stored best, the end), and what a drag, a
// tap or an arrow key does to the game and which sound answers it. The screen borrows the game, calls
// one of these, releases the borrow and then carries out the answer (plays, stores, sets the phase).
//
// Pure: no toolkit, no storage, no clock.

#include "gamekit/frame_step.hpp"
#include "gamekit/sound.hpp"
#include "sirtet/model.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace sirtet {

// Which card the screen shows; the game runs only while Playing.
enum class Phase : std::uint8_t { Playing = 0, Paused = 1, Over = 2, Settings = 3, Instructions = 4 };

// The sounds of the game.
enum class Cue : std::uint8_t {
    Lock = 0,
    Clear1 = 1,
    Clear2 = 2,
    Clear3 = 3,
    Clear4 = 4,
    GameOver = 5,
    Rotate = 6,
    Move = 7,
    PauseButton = 8,
    NewGame = 9,
};

// The effect played for a cue: its file, its haptic steps, no delay, full volume.
const gamekit::SoundEffect& effect(Cue cue);
// The clear of `rows` rows at once: 1 to 4, more counting as 4 (a restored well can hold more).
Cue clear_cue(std::uint64_t rows);

// The game's own sounds, in the order the screen preloads them.
inline constexpr std::array<std::string_view, 6> kSounds = {
    "sounds/sirtet/rotate.wav",  "sounds/sirtet/lock.wav",    "sounds/sirtet/clear_1.wav",
    "sounds/sirtet/clear_2.wav", "sounds/sirtet/clear_3.wav", "sounds/sirtet/clear_4.wav",
};

// A frame advances the game by the time since the previous frame, at most 0.1 s: a stalled window
// never makes the game catch up. A negative or not-a-number time counts as 0.
using gamekit::frame_step;
using gamekit::kMaxFrameStep;

// One thing the screen does after a frame, in order.
struct FrameAction {
    enum class Kind : std::uint8_t {
        // Play `cue`.
        Play = 0,
        // Store `best` as the game's best score.
        StoreBest = 1,
        // Show the game-over card.
        EnterOver = 2,
    };
    Kind kind = Kind::Play;
    Cue cue = Cue::Lock;
    std::int64_t best = 0;
    friend constexpr bool operator==(const FrameAction&, const FrameAction&) = default;
};

// One frame of play: ticks the game by `frame_step(elapsed_seconds)`, takes its events and returns
// what answers them, in the events' order: a lock sound, a clear sound, or at game over the best
// score stored, the game-over sound and the game-over card.
std::vector<FrameAction> step_frame(Game& game, double elapsed_seconds);

// The cell size the drag measures in, from the board size the canvas last reported: the well's cell,
// min((w − 8) / 10, (h − 8) / 20), never below 6 (the first quotient when the second is not a
// number, 6 when neither is).
double drag_cell(double board_width, double board_height);

// A drag on the board begins at (x, y): the piece's column and the point are the anchor.
void drag_begin(Game& game, double x, double y);

// A drag on the board moved to (x, y) (or ended there). Across, the piece follows the finger from
// where the drag began, one column per cell, rounded half away from zero, a step at a time until
// one is refused. Down, every further whole cell past the anchor is a soft drop (a point when the
// piece falls); the anchor moves a cell per step even when the piece cannot, so a blocked piece
// builds no backlog. Moving back up does nothing. The answer is the move sound when the piece
// moved across or a downward step was taken, else none.
std::optional<Cue> drag_to(Game& game, double x, double y);

// A tap on the board: a turn, and the rotate sound whether or not the piece could turn.
Cue tap(Game& game);

enum class Key : std::uint8_t { Left = 0, Right = 1, Up = 2, Down = 3, Escape = 4, Other = 5 };
// "ArrowLeft", "ArrowRight", "ArrowUp", "ArrowDown", "Escape"; anything else is Other.
Key key_from_name(std::string_view name);

// Whether a key event acts: arrows on the press and on every auto-repeat, Escape on the press only
// (a held Escape would open and close the pause card at the repeat rate).
bool key_acts(Key key, bool repeat);

// An arrow key while playing: Left and Right shift, Up turns, Down soft-drops. The answer is the
// rotate sound when the piece turned, else the move sound when it moved, else none (also for keys
// other than the arrows).
std::optional<Cue> press_arrow(Game& game, Key key);

// The phase after the pause key: Paused resumes, Playing pauses unless the game is over; none in
// the other phases (their cards take no pause key).
std::optional<Phase> toggled_pause(Phase phase, bool over);

// The phase the screen opens in: the instructions when they were never shown, else the pause card
// over a restored game with points, else play.
Phase opening_phase(bool instructions_shown, std::int64_t score);

// Where the instructions card's Done leads: back to the pause card during a game with points, else
// straight into play.
Phase help_return_phase(const Game& game);

// The game-over card's "New High Score!": points scored, and at least the best.
bool is_new_high_score(std::int64_t score, std::int64_t best);

}  // namespace sirtet
