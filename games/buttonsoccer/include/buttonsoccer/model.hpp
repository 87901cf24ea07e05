#pragma once
// The Button Soccer match: two teams of five flat discs and a ball on one board, flicked in turns by
// two to four players (one human plays against the computer in seat 1). Everything here is plain
// data and pure functions: the frames' time comes in through `step`, the physics runs in fixed steps
// of 1/240 s from the accumulator kept in the match, and the computer's shot is a pure function of
// the bodies, so a restored match goes on exactly as it would have.
//
// Board units: origin at the centre spot, x to the right, y upwards (towards the top of the
// screen). Team A (discs 0 to 4, players 0 and 3) starts in the half of negative y and attacks the
// goal at positive y; team B (discs 5 to 9, players 1 and 2) plays the other way. The ball is body
// 10. Goals are counted per player.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "gamekit/settings.hpp"
#include "qel_json/codec.hpp"

namespace buttonsoccer {

using gamekit::Vec2;

inline constexpr std::uint64_t kMaxPlayers = 4;
inline constexpr std::size_t kDiscs = 10;
inline constexpr std::size_t kBall = 10;
inline constexpr std::size_t kBodies = 11;
inline constexpr std::uint32_t kWinningGoals = 3;

// The board, all in board units.
inline constexpr double kSideWall = 9.22;
inline constexpr double kEndLine = 15.84;
inline constexpr double kMouthHalfWidth = 3.23;
inline constexpr double kGoalBack = 18.48;
inline constexpr double kDiscRadius = 1.012;
inline constexpr double kBallRadius = 0.79;
inline constexpr double kDiscMass = 3.0;
inline constexpr double kBallMass = 1.0;

// One physics step, and the most of one frame the physics takes (the rest of a stalled frame is
// lost rather than caught up).
inline constexpr double kStep = 1.0 / 240.0;
inline constexpr double kFrameCap = 0.1;
// The top speed of a shot, reached by a drag of 4 units; a drag of 1 or less is no shot.
inline constexpr double kTopSpeed = 100.0 / 3.0;
// The input pause after a shot ended and after a kick-off; the countdown after a goal.
inline constexpr double kShotDelay = 0.6;
inline constexpr double kKickOffDelay = 0.7;
inline constexpr double kGoalPause = 2.0;
// Trail entries live this long.
inline constexpr double kTrailLife = 0.22;
// The most trail entries a stored match keeps, the newest: one a frame for 0.22 s is fewer than
// this even at 1000 frames a second.
inline constexpr std::size_t kTrailKept = 256;
// A press picks a disc whose centre is closer than this.
inline constexpr double kPickReach = 1.5;
// Stored values must stay below this in magnitude.
inline constexpr double kFarLimit = 10000.0;

// The sounds the match asks for, in the order they happened; `strength` 0 where a kind has none.
struct Cue {
    std::uint32_t kind = 0;
    double strength = 0;
    friend bool operator==(const Cue&, const Cue&) = default;
};
enum CueKind : std::uint32_t {
    kShotCue = 1,
    kBallHitCue = 2,
    kGoalCue = 3,
    kOwnGoalCue = 4,
    kTurnCue = 5,
    kWallCue = 6,
    kDiscHitCue = 7,
};

struct Body {
    Vec2 p;
    Vec2 v;
    double mass = kDiscMass;
    // The rolling angle: the distance travelled over the radius, never wrapped; only drawn.
    double spin = 0;

    static constexpr auto json_record() {
        return qel_json::record(qel_json::required("p", &Body::p), qel_json::required("v", &Body::v),
                                qel_json::required("mass", &Body::mass), qel_json::required("spin", &Body::spin))
            .accept_array();
    }
    friend bool operator==(const Body&, const Body&) = default;
};

// Goals credited to players 0 to 3; stored as an array of exactly four.
struct Scores {
    std::array<std::uint32_t, 4> goals{};
    std::uint32_t& operator[](std::size_t player) { return goals[player]; }
    std::uint32_t operator[](std::size_t player) const { return goals[player]; }
    friend bool operator==(const Scores&, const Scores&) = default;
};

// Team A's five kick-off places (the fifth the keeper); team B takes them with y negated.
struct Formation {
    std::array<Vec2, 5> points{};
    friend bool operator==(const Formation&, const Formation&) = default;
};

// The layout without a formations file.
inline constexpr Formation kDefaultFormation{{{{-4, -11}, {4, -11}, {-2.4, -6}, {2.4, -6}, {0, -14}}}};

struct TrailPoint {
    Vec2 p;
    double age = 0;
    friend bool operator==(const TrailPoint&, const TrailPoint&) = default;
};

// What a fixed physics step ended with.
enum class StepOutcome : std::uint8_t { Continue, Goal, ShotOver };

constexpr double radius_of(std::size_t body) { return body == kBall ? kBallRadius : kDiscRadius; }
// Player 1 and 2 play for team B (1), the others for team A (0).
constexpr std::uint32_t team_of(std::uint64_t player) { return player == 1 || player == 2 ? 1 : 0; }
constexpr std::uint32_t team_of_disc(std::size_t disc) { return disc >= 5 ? 1 : 0; }

// The formations file: an array of formations, each an array of five [x, y] points. None when the
// text is not exactly that, or when a point is not finite or lies 10000 or more from the centre on
// either axis (the load check of a stored match would refuse bodies placed there).
std::optional<std::vector<Formation>> read_formations(std::string_view text);
// Whether every point of the formation is finite and within 10000 on both axes.
bool is_placeable(const Formation& formation);

struct Game {
    std::uint64_t humans = 1;
    std::uint64_t count = 2;
    std::uint64_t turn = 0;
    Scores scores{};
    std::vector<Body> bodies;
    bool moving = false;
    double shot_time = 0;
    double settle = 0;
    double goal_age = 0;
    std::uint64_t goal_side = 0;
    std::uint64_t last_scorer = 0;
    bool finished = false;
    double elapsed = 0;
    std::optional<std::uint64_t> selected;
    std::optional<Vec2> drag;
    double delay = kKickOffDelay;
    std::uint64_t seed = 0;
    std::uint64_t formation = 0;
    std::vector<Formation> formations;
    std::vector<Vec2> reset_from;
    double reset_progress = 1.0;
    std::vector<TrailPoint> trail;
    double accumulator = 0;

    // A match for the home screen's `players` (0 counts as 1, more than 4 as 4): one human gets
    // the computer as player 1. `formations_file` is the formations file's text, none when it is
    // missing; the layout is chosen from it by the seed.
    static Game create(std::uint64_t players, std::uint64_t seed, std::optional<std::string_view> formations_file);

    // Puts the bodies on the kick-off layout of the match's formation (the default past the end of
    // the list); with 11 bodies before, they slide there from where they were.
    void reset_layout();
    // The load check of a stored match.
    bool is_valid() const;
    // The players among the first `count` with the highest score, ascending.
    std::vector<std::uint64_t> winners() const;

    // Flicks disc `disc` with the drag vector (dx, dy) when the player on turn may: the speed grows
    // from 0 at a length of 1 to the top speed at 4 and beyond. No cue: the callers add it.
    bool shoot(std::uint64_t disc, double dx, double dy);
    // One frame of `dt` seconds: timers, trail, the goal countdown and kick-off, the computer's
    // shot and the physics.
    std::vector<Cue> step(double dt);
    // One fixed physics step of the bodies (motion, walls, three collision passes, goal and settle
    // tests); the caller has already counted it into `shot_time`.
    StepOutcome physics_step(std::vector<Cue>& cues);
    // The computer's shot for player 1; true when it was taken.
    bool computer_shot(std::vector<Cue>& cues);
    // Whether the match still needs frames.
    bool is_busy() const;
    // One pointer sample: phase 0 press, 1 move, 2 ignored, 3 release, 4 cancel; (fx, fy) the
    // point as fractions of the `width` × `height` canvas. A release that shoots gives its cue.
    std::vector<Cue> pointer(std::uint8_t phase, double fx, double fy, double width, double height);
    // A press under way ends without a shot.
    void cancel_press() {
        selected.reset();
        drag.reset();
    }

    bool computer_to_shoot() const { return humans == 1 && turn == 1; }
    // The discs of the team of the player on turn: 5 to 9 for team B, else 0 to 4.
    std::size_t first_shooting_disc() const { return team_of(turn) == 1 ? 5 : 0; }

    // The stored form: an object of the 23 members in this order ("selected" and "drag" may be
    // left out), or an array of all 23 values.
    static constexpr auto json_record() {
        using qel_json::defaulted;
        using qel_json::required;
        return qel_json::record(required("humans", &Game::humans), required("count", &Game::count),
                                required("turn", &Game::turn), required("scores", &Game::scores),
                                required("bodies", &Game::bodies), required("moving", &Game::moving),
                                required("shot_time", &Game::shot_time), required("settle", &Game::settle),
                                required("goal_age", &Game::goal_age), required("goal_side", &Game::goal_side),
                                required("last_scorer", &Game::last_scorer), required("finished", &Game::finished),
                                required("elapsed", &Game::elapsed), defaulted("selected", &Game::selected),
                                defaulted("drag", &Game::drag), required("delay", &Game::delay),
                                required("seed", &Game::seed), required("formation", &Game::formation),
                                required("formations", &Game::formations), required("reset_from", &Game::reset_from),
                                required("reset_progress", &Game::reset_progress), required("trail", &Game::trail),
                                required("accumulator", &Game::accumulator))
            .accept_array();
    }
    friend bool operator==(const Game&, const Game&) = default;

private:
    void end_shot(std::vector<Cue>& cues);
    void score_goal(std::vector<Cue>& cues);
};

// The scale of the board on a `width` × `height` canvas, in pixels per unit: the 21.5 × 47.5 view
// fitted whole.
double board_scale(double width, double height);

// The stored match as it may be played: the load check passed, then the values no frame could
// bring back into range clamped (the accumulator into [0, 1/240), the timers to their own ranges,
// the slide's progress into [0, 1]), trail entries too old, too young or too far dropped and the
// newest `kTrailKept` of the rest kept, and formations with unplaceable points replaced by the
// default layout.
Game admitted(Game game);

}  // namespace buttonsoccer

// The fixed-length arrays of the stored match and the formations file.
template <>
struct qel_json::Codec<buttonsoccer::Scores> {
    static buttonsoccer::Scores read(Reader& reader);
    static void write(Writer& writer, const buttonsoccer::Scores& scores);
};
// [[x, y] × 5]: points as arrays of exactly two numbers, never objects.
template <>
struct qel_json::Codec<buttonsoccer::Formation> {
    static buttonsoccer::Formation read(Reader& reader);
    static void write(Writer& writer, const buttonsoccer::Formation& formation);
};
// [{"x": .., "y": ..}, age]
template <>
struct qel_json::Codec<buttonsoccer::TrailPoint> {
    static buttonsoccer::TrailPoint read(Reader& reader);
    static void write(Writer& writer, const buttonsoccer::TrailPoint& point);
};
