#pragma once
// The pool screen's own state beside the match, and what happens to it: the frames (the match's
// step, the falling balls, the impact, pocket and result sounds with their cool-downs, the result
// card 1.3 s after the finish), the drag that aims and shoots, Escape, and a new match or rematch.
// The kit's board-game screen lends this state to one operation at a time; each answers the sounds
// it makes, and a card it wants is asked for through `card_wanted`, which the screen takes after it.
//
// Pure: no tree, no signals, no sound output.

#include "pool/model.hpp"
#include "qel_core/input/native_event.hpp"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace pool {

// The drag in progress, in table units: where the press went down and where the pointer is now.
// The aim it shows is start − current.
struct AimDrag {
    Vec2 start;
    Vec2 current;
    friend bool operator==(const AimDrag&, const AimDrag&) = default;
};

// A ball dropping into its pocket, and the seconds since it was captured.
struct FallingBall {
    PocketEvent event;
    double age = 0;
    friend bool operator==(const FallingBall&, const FallingBall&) = default;
};

// A falling ball is gone at this age; its net swings from 0.28 s.
inline constexpr double kFallingLife = 0.66;
inline constexpr double kNetSwingStart = 0.28;
inline constexpr double kResultCardDelay = 1.3;
// A press closer than this to the cue ball's centre starts a drag.
inline constexpr double kGrabDistance = 65;

// A sound to play at a volume.
struct Cue {
    std::string_view sound;
    double volume = 0;
    friend bool operator==(const Cue&, const Cue&) = default;
};

inline constexpr std::string_view kPocketSound = "sounds/pool/pocket.wav";
inline constexpr std::string_view kSuccessSound = "sounds/shared/success.wav";
inline constexpr double kPocketVolume = 0.75;

// The three impacts that sound in three strengths.
enum class Impact : std::uint8_t { Ball = 0, Cue = 1, Cushion = 2 };

// The sound of an impact at `speed`: none at 8 units/s or below (or not a number); soft below
// 170, medium below 420, firm above, at volume min(speed / 700, 1)^0.65 × 0.68 + 0.16.
std::optional<Cue> impact_sound(Impact kind, double speed);

// The game's sounds, in the order the screen preloads them.
inline constexpr std::string_view kSounds[] = {
    "sounds/pool/ball_soft.wav",    "sounds/pool/ball_medium.wav",    "sounds/pool/ball_firm.wav",
    "sounds/pool/cue_soft.wav",     "sounds/pool/cue_medium.wav",     "sounds/pool/cue_firm.wav",
    "sounds/pool/cushion_soft.wav", "sounds/pool/cushion_medium.wav", "sounds/pool/cushion_firm.wav",
    "sounds/pool/pocket.wav",
};

// The cards this state asks the screen for.
enum class Wanted : std::uint8_t { Pause = 0, Result = 1 };

struct ScreenState {
    Game game;
    // Oldest first.
    std::vector<FallingBall> falling;
    std::optional<AimDrag> aim;
    // Frame time since the match finished: the result card's clock and the celebration's.
    double result_delay = 0;
    double ball_sound_cooldown = 0;
    double cushion_sound_cooldown = 0;
    std::optional<Wanted> card_wanted;
    friend bool operator==(const ScreenState&, const ScreenState&) = default;
};

// The state of a screen opening on `game` (its finished result counted once).
ScreenState make_state(Game game);

// Frames are wanted while the match is finished (until the result card), a shot runs, the
// computer is at the table or a ball is still falling. A card showing stops them (the screen's).
bool needs_ticking(const ScreenState& state);

// One frame of `dt` seconds (at most 0.1 counts).
std::vector<Cue> frame_tick(ScreenState& state, double dt);

// One point of the dragging finger at `at` in table units: a press near the cue ball starts the
// drag, moves follow it, the release shoots along press − release. Ignored while a ball falls;
// ended while a shot runs or the computer is to play.
std::vector<Cue> on_board_pointer(ScreenState& state, qel_core::event::TouchPhase phase, Vec2 at);

// Play Again (`series_goes_on`: round wins kept) or New Game (round wins 0): a new rack for the
// same humans, nothing falling, the clocks at 0.
void next_round(ScreenState& state, bool series_goes_on, std::uint64_t seed);

// Who is to play, for the title's and the status line's colour: none once the match is over.
std::optional<std::size_t> heading_player(const ScreenState& state);

}  // namespace pool
