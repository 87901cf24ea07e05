#pragma once
// What the open screen does with the game between frames and on input, as plain operations on the
// game: the frame's advance (paddle smoothing, the waiting ball following the paddle, the step, the
// events taken out), the sound of each event, the phase each event leads to, and the handlers'
// arithmetic for pointer motion, drags, taps, keys and the pause button. The screen wires these to
// its signals, triggers and sounds; nothing here touches them.

#include "breakout/model.hpp"
#include "gamekit/settings.hpp"

#include <array>
#include <optional>
#include <string_view>
#include <vector>

namespace breakout {

// What the screen shows.
enum class Phase : std::uint8_t {
    Playing = 0,
    Paused = 1,
    LevelComplete = 2,
    GameOver = 3,
    Settings = 4,
    Instructions = 5,
};

// How fast the paddle closes in on its target: 1 − e^(−22 dt) of the way per frame.
inline constexpr double kPaddleSmoothing = 22;
// A finger steers the paddle this far above itself until a mouse has been seen.
inline constexpr double kTouchLift = 72;
// The arrow keys move the paddle's target this far.
inline constexpr double kKeyNudge = 40;

// The game's sounds, in the order the screen preloads them.
inline constexpr std::string_view kBrick1Sound = "sounds/breakout/brick_1.wav";
inline constexpr std::string_view kBrick2Sound = "sounds/breakout/brick_2.wav";
inline constexpr std::string_view kBrick4Sound = "sounds/breakout/brick_4.wav";
inline constexpr std::string_view kPaddleSound = "sounds/breakout/paddle.wav";
inline constexpr std::string_view kPowerSound = "sounds/breakout/power.wav";
inline constexpr std::string_view kLifeSound = "sounds/breakout/life.wav";
inline constexpr std::string_view kSmashSound = "sounds/breakout/smash.wav";
inline constexpr std::string_view kLevelSound = "sounds/breakout/level.wav";
inline constexpr std::array<std::string_view, 8> SOUNDS = {kBrick1Sound, kBrick2Sound, kBrick4Sound, kPaddleSound,
                                                           kPowerSound,  kLifeSound,   kSmashSound,  kLevelSound};
// The kit's shared sounds the game plays.
inline constexpr std::string_view kLaunchSound = "sounds/shared/pluck.wav";
inline constexpr std::string_view kLifeLostSound = "sounds/shared/letdown.wav";
inline constexpr std::string_view kGameOverSound = "sounds/shared/over_arcade.wav";
inline constexpr std::string_view kStartSound = "sounds/shared/start.wav";
inline constexpr std::string_view kSelectSound = "sounds/shared/select.wav";

// How an event sounds: a path at a volume. `by_volume` sounds are played by path at that volume
// (only the sounds switch counts); the others as an effect at volume 1.
struct EventSound {
    std::string_view path;
    double volume = 1.0;
    bool by_volume = false;
    friend bool operator==(const EventSound&, const EventSound&) = default;
};
EventSound event_sound(const Event& event);

// One display frame of play: dt = min(elapsed, 0.1) (0 for a negative or NaN time), the paddle
// smoothed toward its target (prev_paddle keeps where it was), the waiting ball put back on the
// paddle, one step; returns the events the step queued, leaving the game's queue empty.
std::vector<Event> advance_frame(Game& game, double elapsed_seconds);

// The phase after the events of a frame, starting from Playing: the card of the last LevelComplete
// or GameOver, else Playing.
Phase phase_after(const std::vector<Event>& events);

// True when a GameOver or LevelComplete among the events raised the best: the screen then stores
// the game's best as "breakout.best".
bool raised_best(const std::vector<Event>& events);

// What the status row and the brick layer last showed. The starting values differ from every game,
// so the first refresh reports both as changed.
struct Published {
    std::int64_t score = -1;
    std::int32_t lives = -1;
    std::int32_t level = -1;
    std::uint32_t brick_version = 0;
};
struct Changes {
    // The brick layer must redraw (brick_version moved).
    bool bricks = false;
    // The score, lives or level texts must refresh.
    bool hud = false;
    friend bool operator==(const Changes&, const Changes&) = default;
};
// Compares the game with what was published, takes over what changed and says which triggers fire.
Changes refresh(Published& published, const Game& game);

// The pointer's own phase in a motion event.
enum class PointerPhase : std::uint8_t { Enter = 0, Motion = 1, Leave = 2 };

// What the field's handlers remember between events.
struct InputState {
    // A pointer-motion event has been seen on the field: drags then steer at the finger.
    bool mouse_seen = false;
};

// Pointer motion over the field: marks the mouse as seen; while playing a game that goes on, a point
// in the lower half steers the paddle there. Returns whether the pointer is in the control zone
// (false on leave), which hides the cursor.
bool pointer_move(Game& game, InputState& input, Phase phase, double x, double y, PointerPhase pointer);
// A drag over the field: launches a waiting ball, then steers at the pointer once a mouse was seen,
// otherwise 72 above the finger. Only while playing a game that goes on.
void pan(Game& game, const InputState& input, Phase phase, double x, double y);
// A tap on the field: launches a waiting ball while playing.
void tap(Game& game, Phase phase);

enum class Key : std::uint8_t { Escape, ArrowLeft, ArrowRight, ArrowUp, Other };
// The toolkit's key name ("Escape", "ArrowLeft", …) as a key of the game.
Key key_from_name(std::string_view name);
// A key press: Escape pauses a game in play and resumes a paused one (the new phase is returned);
// the arrows nudge the paddle's target and ArrowUp launches a waiting ball, in every phase.
std::optional<Phase> press_key(Game& game, Phase phase, Key key);

// The pause button: pauses while playing a game that goes on. The screen plays the select sound on
// every tap.
std::optional<Phase> pause_tap(const Game& game, Phase phase);
// The app is leaving the foreground: a ball in flight is paused.
bool should_pause(const Game& game, Phase phase);

// The instructions card's Done: back to the pause menu when a game is under way (a ball in flight),
// else straight into play.
Phase help_done_target(const Game& game);

// The phase a screen opens in: Instructions until they were shown; then Paused for a game restored
// in flight; then GameOver, LevelComplete or Playing by the game's flags.
Phase opening_phase(const gamekit::GameSettings& settings, const Game& game, bool resumed_in_flight);

}  // namespace breakout
