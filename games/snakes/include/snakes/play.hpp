#pragma once
// The open screen's own state around the match, and what a frame, a key and a touch do to it: the
// controls, the sounds a frame asks for, the crash bursts, the time since the round ended and the
// results card 1.3 s after it, the pause card asked for by Escape, and new rounds that keep or
// restart the series. Pure: the screen plays the cues and shows the cards it is told to.

#include "gamekit/arena_input.hpp"
#include "snakes/model.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace snakes {

inline constexpr double kResultsDelay = 1.3;
// The growth sound never follows another sound sooner than this.
inline constexpr double kSoundSpacing = 0.09;

inline constexpr std::string_view kHissSound = "sounds/snakes/hiss.wav";
inline constexpr std::string_view kGrowthSound = "sounds/snakes/growth.wav";
inline constexpr std::string_view kTickSound = "sounds/shared/tick.wav";
inline constexpr std::string_view kSuccessSound = "sounds/shared/success.wav";
inline constexpr std::string_view kTapSound = "sounds/shared/tap.wav";

// A card the play asks the screen for.
enum class Card : std::uint8_t { None = 0, Paused = 1, Instructions = 2, Settings = 3, Results = 4 };

struct Cue {
    std::string_view sound;
    double volume = 0.55;
    friend bool operator==(const Cue&, const Cue&) = default;
};

struct Play {
    Game game;
    // The corner joysticks and keyboard seats.
    gamekit::arena_input::Seats joysticks;
    // Seconds of frame time since the round finished.
    double finish_time = 0;
    // Time before the growth sound may play again.
    double sound_timer = 0;
    // Each seat's crash burst, 0 to 1, running while its snake is out.
    std::array<double, kMaxSeats> bursts{};
    // The card asked for, taken once by the screen.
    std::optional<Card> wanted;

    // The play around a match as the screen opens on it: controls released, clocks at 0.
    static Play of(Game game);

    // One display frame of `dt` seconds: the match steps, a finished round is counted, at most one
    // sound plays (a crash before a countdown second before a growth beat), the bursts and the
    // celebration run, and the results card is asked for 1.3 s after the end.
    std::vector<Cue> frame(double dt);
    // A key pressed, repeated or released while no card shows: Escape asks for the pause card, a
    // seat key steers its person's snake.
    void key(std::string_view name, bool pressed);
    // The next round for the same people; the round wins carry over when `series_goes_on`.
    std::vector<Cue> new_game(bool series_goes_on);
};

}  // namespace snakes
