#pragma once
// The match at the pool table: sixteen balls on a portrait table of 360 by 560 units (x to the
// right, y downwards), the rack drawn from a seed, the shot, the bookkeeping of a ball that drops,
// the settlement once every ball rests (turn, scratch and re-spot, the early black, the winner),
// the series count, the end of the aiming guide, the computer's aim and the check a stored match
// must pass. The fixed physics step lives in physics.cpp, the frame's time in `Game::step`.
//
// 8-ball with fixed groups: player 0 always plays the solids (1 to 7), player 1 the stripes (9 to
// 15). The black wins when it drops after the shooter's seven, and loses when it drops earlier or
// with the cue ball. With one human, player 1 is the computer.
//
// Pure: no screen, no sound, no storage.

#include "gamekit/settings.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace pool {

using gamekit::Vec2;
// A unit quaternion x, y, z, w: the rolling orientation of a ball.
using Quaternion = std::array<double, 4>;

inline constexpr double kTableWidth = 360;
inline constexpr double kTableHeight = 560;
inline constexpr double kBallRadius = 15;
// Two balls touch when their centres are this far apart.
inline constexpr double kContactDistance = 30;
inline constexpr std::size_t kBallCount = 16;
inline constexpr std::uint32_t kCueBall = 0;
inline constexpr std::uint32_t kBlack = 8;
inline constexpr std::uint32_t kGroupSize = 7;

// Pocket centres in the order they are tested and tried.
inline constexpr std::array<Vec2, 6> kPockets = {
    Vec2{18, 18}, Vec2{342, 18}, Vec2{16, 280}, Vec2{344, 280}, Vec2{18, 542}, Vec2{342, 542},
};
// A ball drops when its centre comes closer than this to a pocket centre.
inline constexpr double kPocketCapture = 25;
// The lines a ball centre bounces off.
inline constexpr double kCushionMin = 26;
inline constexpr double kCushionMaxX = 334;
inline constexpr double kCushionMaxY = 534;

inline constexpr double kStepLength = 1.0 / 120.0;
// The most frame time one step call takes.
inline constexpr double kMaxFrame = 0.1;
inline constexpr std::size_t kMaxStepsPerCall = 12;
inline constexpr double kComputerWait = 0.8;
inline constexpr Vec2 kCueStart{180, 410};
inline constexpr Vec2 kCueFallback{180, 410};

// Shot strength: 4.5 units/s per unit of aim, between 70 and 700; shorter aims than 4 are refused.
inline constexpr double kShortestAim = 4;
inline constexpr double kSpeedPerUnit = 4.5;
inline constexpr double kSlowestShot = 70;
inline constexpr double kFastestShot = 700;
inline constexpr double kLargestAimComponent = 10000;

inline constexpr Quaternion kIdentity{0, 0, 0, 1};

struct Ball {
    Vec2 pos;
    Vec2 velocity;
    bool pocketed = false;
    Quaternion orientation = kIdentity;
    friend bool operator==(const Ball&, const Ball&) = default;
};

// A ball captured by a pocket in one step: as it was at the capture.
struct PocketEvent {
    Quaternion orientation = kIdentity;
    Vec2 pos;
    Vec2 velocity;
    std::uint32_t ball = 0;
    std::uint32_t pocket = 0;
    friend bool operator==(const PocketEvent&, const PocketEvent&) = default;
};

struct Game {
    // 1 or 2; with 1, player 1 is the computer.
    std::uint64_t humans = 1;
    std::uint64_t count = 2;
    // Index = ball number: 0 the cue ball, 1-7 solids, 8 the black, 9-15 stripes.
    std::vector<Ball> balls;
    // Balls dropped per group: [0] solids, [1] stripes.
    std::array<std::uint32_t, 4> scores{};
    std::uint64_t turn = 0;
    double elapsed = 0;
    // While above 0, frame time is spent on it first and no shot is taken.
    double countdown = 0;
    bool finished = false;
    std::array<std::uint32_t, 4> round_wins{};
    // This finished match is counted in `round_wins`.
    bool recorded = false;
    // A shot is in progress: balls may roll and the shot is not yet settled.
    bool moving = false;
    bool scratch = false;
    // Balls of the shooter's own group dropped in this shot.
    std::uint32_t shot_score = 0;
    double ai_wait = 0;
    std::optional<std::uint64_t> winner;
    bool black_early = false;
    // Frame time not yet stepped.
    double accumulator = 0;

    // What the last step call saw; never stored.
    std::vector<PocketEvent> pocket_events;
    double peak_ball_impact = 0;
    double peak_cushion_impact = 0;
    // The speed the last shot gave the cue ball.
    double cue_strike = 0;

    // A new rack from `seed`: humans 1 for 0 or 1, else 2.
    static Game create(std::uint64_t humans, std::uint64_t seed);

    // Takes a shot along `aim` with strength 4.5 × its length (70 to 700). Refused, changing
    // nothing, while finished, moving or counting down, or for an aim not finite, with a
    // component of 10000 or more, or shorter than 4. True when taken.
    bool shoot(Vec2 aim);
    // Ball `number` has dropped, during a shot.
    void pot(std::uint32_t number);
    // Every ball rests: the winner when the black is down, the cue ball back after a scratch, the
    // next shooter.
    void settle_shot();
    // The cue ball on the first free point of the re-spot grid.
    void respot_cue();
    // The decided winner, else every player whose group count is the highest.
    std::vector<std::size_t> winners() const;
    // Counts a finished match in `round_wins`, once.
    void record_result();
    // Whether a stored match may be resumed: every bound the rules rely on, and a table play could
    // have left: the balls on it within the table and none inside another, the black down only while
    // its shot still rolls or once the match is over.
    bool is_valid() const;
    // A stored match made sound for play: a cue ball pocketed while no shot runs goes back on the
    // table (else every shot would move nothing and the computer would wait for ever).
    void admit();
    // The computer is at the table: one human, player 1 to play, the match running.
    bool computers_turn() const;

    // One physics step of 1/120 s (physics.cpp); only while moving.
    void substep();
    // One frame of `dt` seconds: the countdown, the play time, the physics steps the accumulated
    // time holds (at most 12 a call) and the computer's wait and shot. Answers the physics steps run.
    std::size_t step(double dt);

    friend bool operator==(const Game&, const Game&) = default;
};

// Where a spot of the rack lies (0 the apex, 4 the middle of the third row, 10 and 14 the back
// corners).
Vec2 rack_spot(std::size_t spot);

// Where the cue ball's centre first touches a ball along `aim` from where it rests, or meets a
// cushion line; the cue ball's own position when neither happens within 699 units.
Vec2 aim_point(std::span<const Ball> balls, Vec2 aim);

// The computer's shot: the cheapest contact point that sends a target ball straight at a pocket
// (its own stripes, or the black once all seven are down), costed by the cue ball's travel plus
// 0.4 × the ball's travel. An aim too short to shoot keeps its direction at the shortest length;
// one with no direction gives way to the next cheapest; with none at all, straight up the table.
Vec2 computer_aim(const Game& game);
// The same rule played for `player`'s group (the computer is always player 1, the stripes).
Vec2 aim_for(const Game& game, std::size_t player);

// The orientation after rolling a ball of radius 15 by the displacement (dx, dy).
Quaternion roll(const Quaternion& q, double dx, double dy);

// The ball's group: 0 solids, 1 stripes; none for the cue ball and the black.
std::optional<std::uint32_t> group_of(std::uint32_t number);

}  // namespace pool
