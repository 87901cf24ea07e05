#pragma once
// The open screen's state and everything that acts on it without building pieces: the one way the
// phase changes, the card actions, the pause hook, the frame tick with its sounds, the swipe that
// becomes a throw, Escape, the settings effect's body, and how the screen opens from the stored
// documents. UI thread only.

#include "basketball/model.hpp"
#include "gamekit/settings.hpp"
#include "gamekit/sprites.hpp"
#include "qel/borrow_cell.hpp"
#include "qel_core/input/native_event.hpp"
#include "qel_core/tree/frame.hpp"
#include "qel_reactive/signal.hpp"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace basketball {

// What the screen shows; one byte, 0 the court in play.
enum class Phase : std::uint8_t { Playing = 0, Paused = 1, Instructions = 2, Settings = 3, GameOver = 4 };

// The swipe in progress, in design units: where it began and where the pointer is now.
struct Swipe {
    double start_x = 0;
    double start_y = 0;
    double x = 0;
    double y = 0;
    std::uint64_t pointer = 0;
    double start_time = 0;
};

// A recent point of the swipe, with the time it was seen.
struct Sample {
    double x = 0;
    double y = 0;
    double t = 0;
};

inline constexpr std::array<std::string_view, 13> kSounds = {
    "sounds/basketball/bounce_0.wav", "sounds/basketball/bounce_1.wav", "sounds/basketball/bounce_2.wav",
    "sounds/basketball/bounce_3.wav", "sounds/basketball/bounce_4.wav", "sounds/basketball/bounce_5.wav",
    "sounds/basketball/bounce_6.wav", "sounds/basketball/rim.wav",      "sounds/basketball/throw.wav",
    "sounds/basketball/spawn.wav",    "sounds/basketball/score.wav",    "sounds/basketball/turn.wav",
    "sounds/basketball/finish.wav",
};

// Seconds of frame time between the end of a match and its result card.
inline constexpr double kResultDelay = 1.3;
// Bounce and rim sounds closer together than this are dropped.
inline constexpr double kBounceGap = 0.075;
// A press this close to the waiting ball's centre takes it.
inline constexpr double kGrabDistance = kReadyRadius + 18;

struct Screen {
    gamekit::sprites::ImageSignal ball_image{std::nullopt};
    qel_reactive::Signal<Phase> phase{Phase::Playing};
    qel_reactive::Trigger redraw = qel_reactive::create_trigger();
    // The phase is Playing: the board holds the keyboard focus exactly then.
    qel_reactive::Signal<bool> playing{true};
    qel_reactive::Signal<std::uint64_t> players{std::uint64_t{1}};
    qel_reactive::Signal<bool> sounds{true};
    qel_reactive::Signal<bool> vibrations{true};
    qel_reactive::Signal<Difficulty> difficulty{Difficulty::Medium};
    qel::BorrowCell<Game> game{"basketball: the match is already borrowed"};
    std::optional<Swipe> drag{};
    qel::BorrowCell<std::vector<Sample>> trail{"basketball: the swipe is already borrowed"};
    double canvas_width = 0;
    double canvas_height = 0;
    double finish_time = 0;
    double bounce_cooldown = 0;
    Phase return_phase = Phase::Playing;
    // Seconds of a monotonic clock, for the swipe's speed; tests hold it still or move it.
    std::function<double()> clock = qel_core::clock_seconds;
};
using ScreenPtr = std::shared_ptr<Screen>;

// One sound to play: at once, or after `delay_ms`.
struct SoundCall {
    std::string_view path;
    float volume = 1;
    std::uint32_t delay_ms = 0;
    friend bool operator==(const SoundCall&, const SoundCall&) = default;
};

// Drops the swipe, writes the phase and `playing`, and redraws.
void set_phase(Screen& screen, Phase phase);

// The card buttons.
void open_overlay(Screen& screen, Phase target);
void close_overlay(Screen& screen);
void resume(Screen& screen);
// A new series: no round wins carried.
void new_series(Screen& screen);
// Play Again: the next match of the series.
void next_match(Screen& screen);
// A fresh match for the current players and difficulty, keeping the round wins only from the
// result card; plays the restart sound and goes to play.
void new_match(Screen& screen);
// The app goes to the background: a match in play pauses.
void pause_hook(Screen& screen);
// Escape pauses a match in play and resumes a paused one; nothing else.
void handle_key(Screen& screen, const qel_core::event::Key& key);
// A batch of pointer points on the board, in canvas units.
void handle_swipe(Screen& screen, std::span<const qel_core::event::TouchPoint> points);

// One frame of `dt` seconds in play: the match stepped, its events turned into sounds (returned,
// not played), the result card after the delay, a redraw. Nothing outside play.
std::vector<SoundCall> advance_frame(Screen& screen, double dt);
// The frame callback: `advance_frame` with the sounds played. True asks the frames to stop.
bool frame_tick(Screen& screen, const qel_core::frame::FrameTick& frame);

// The bounce clip for a match clock of `elapsed` seconds, and the volume of an impact.
std::string_view bounce_sound(double elapsed);
float impact_volume(double speed);

// The settings effect's body: a changed difficulty moves the waiting ball; both documents stored.
void settings_effect(Screen& screen);

// The leaders of a finished match (all seats with the top score), as the celebration shows them.
std::vector<std::size_t> leaders(const Game& game);

// What the screen opens with, read from the stored documents for `players` from the home screen.
struct Opening {
    Game game;
    gamekit::GameSettings settings;
    Phase phase = Phase::Playing;
    Phase return_phase = Phase::Playing;
};
Opening read_opening(std::uint64_t players);

// The screen state of an opening: signals and cells filled, nothing registered.
ScreenPtr make_screen(Opening opening);

// Where the waiting ball rests in the design space.
double ready_screen_x(const Game& game);

}  // namespace basketball
