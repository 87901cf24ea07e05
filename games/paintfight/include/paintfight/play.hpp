#pragma once
// The plain state of one open Paint Fight screen and what its input and frames do to it: the match,
// the seats' sticks (corner joysticks and keyboard seats), the time since the round ended and the
// card a step asks for. Every operation answers the sounds to play; the card wanted is kept for the
// board screen to take, so a whole round is played and tested without a window.

#include "gamekit/arena_input.hpp"
#include "gamekit/board_game.hpp"
#include "paintfight/model.hpp"
#include "qel_core/input/native_event.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace paintfight {

using Cues = std::vector<gamekit::board_game::BoardCue>;
using gamekit::board_game::BoardCard;

// The results card opens this long after the round ended.
inline constexpr double RESULTS_DELAY = 1.3;

inline constexpr std::string_view kTapSound = "sounds/shared/tap.wav";
inline constexpr std::string_view kTickSound = "sounds/shared/tick.wav";
inline constexpr std::string_view kPluckSound = "sounds/shared/pluck.wav";
inline constexpr std::string_view kSuccessSound = "sounds/shared/success.wav";

struct ScreenState {
    Game game;
    gamekit::arena_input::Seats seats;
    // Seconds of (capped) frame time since the round finished.
    double finish_time = 0;
    // The card a step asked for, until the board screen takes it.
    std::optional<BoardCard> wanted;
};

// The screen over a match as it opens: a finished round not yet counted is counted now.
ScreenState open_state(Game game);

// One display frame of `dt` seconds while no card shows: the step, the round counted, the countdown
// and pickup sounds, and the results card 1.3 s after the end.
Cues frame_tick(ScreenState& state, double dt);
// A key down or repeat (`pressed`) or up: Escape asks for the pause card, the seats' keys steer.
Cues key_input(ScreenState& state, std::string_view name, bool pressed);
// One touch event's points, in arena units.
Cues touch_input(ScreenState& state, std::span<const qel_core::event::TouchPoint> points);
// Play Again (`series_goes_on`: the round wins carry over) and New Game: a new round for the same
// people.
Cues new_round(ScreenState& state, bool series_goes_on);

}  // namespace paintfight
