#pragma once
// The Mini Golf match: seven rounds of one putt per player on courses of walls, posts, wind zones
// and turning walls. Course units, y up, the origin at the middle of the surface (x in ±2.7, y in
// ±7.1); the ball is a disc of radius 0.5 whose centre the cushions keep within ±2.2 by ±6.6.
// Players 0 and 3 putt from (0, -5) up to the hole at (0, 5), players 1 and 2 the other way.
//
// Everything is plain data and pure functions: the rolling ball advances in fixed steps of 1/240 s
// taken from an accumulator fed by the frame time, so the same shot rolls the same way at any frame
// rate, and the computer's putt is a deterministic search. Nothing here draws or stores.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "gamekit/settings.hpp"

namespace minigolf {

using gamekit::Vec2;

// A point of a course: written as the pair [x, y], never as a `Vec2` object.
struct Point {
    double x = 0;
    double y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

// A closed loop of points; the edge from the last back to the first is implied.
using Outline = std::vector<Point>;

// A round post: the ball touches it when its centre comes closer than r + 0.5 to p.
struct Circle {
    Point p;
    double r = 0;
    friend bool operator==(const Circle&, const Circle&) = default;
};

struct Course {
    // Solid walls.
    std::vector<Outline> polygons{};
    std::vector<Circle> circles{};
    // Not solid: a ball whose centre lies inside one (even-odd) is blown towards -x.
    std::vector<Outline> wind{};
    // Solid walls turning about the origin with the match clock.
    std::vector<Outline> rotating{};

    bool keeps_moving() const { return !wind.empty() || !rotating.empty(); }
    friend bool operator==(const Course&, const Course&) = default;
};

inline constexpr std::size_t kCourses = 9;
inline constexpr std::uint64_t kRounds = 7;
inline constexpr std::uint64_t kMaxPlayers = 4;
inline constexpr double kStep = 1.0 / 240;
inline constexpr double kBallRadius = 0.5;
inline constexpr double kHoleReach = 0.65;
inline constexpr double kCushionX = 2.2;
inline constexpr double kCushionY = 6.6;
inline constexpr double kTurnDelay = 0.8;
inline constexpr double kSinkTime = 0.6;
inline constexpr double kBrakeTime = 0.5;
inline constexpr double kShotLimit = 12;
inline constexpr double kTurnRate = 1.5;
// Wind: about 45 units/s² towards -x, tilted 15 degrees towards +y.
inline constexpr Vec2 kWind{-43.47, 11.65};
// Coordinates at or beyond this are not a course or a ball: a stored one is refused.
inline constexpr double kFar = 10000;
// The most points a course holds in its walls, wind zones and turning walls together, and the most
// posts: a few times what a course on the 5.4 by 14.2 surface needs (the shipped ones hold at most
// 12 and 7), and few enough that the computer's search over every edge stays within a few frames.
inline constexpr std::size_t kMostCoursePoints = 64;
inline constexpr std::size_t kMostCoursePosts = 16;
// The ball positions a rolling shot keeps for its trail, one a frame.
inline constexpr std::size_t kTrailLength = 16;

// What happened, for the screen to sound: a shot taken, a step that bounced (value: the speed
// after it over 25), the ball in the hole, the turn passed or the match over.
struct Feedback {
    std::uint64_t kind = 0;
    double value = 0;
    friend bool operator==(const Feedback&, const Feedback&) = default;
};
inline constexpr std::uint64_t kShot = 0;
inline constexpr std::uint64_t kBounce = 2;
inline constexpr std::uint64_t kSunk = 3;
inline constexpr std::uint64_t kTurnOver = 5;

// The pointer's phases as the board reports them.
enum class Pointer : std::uint8_t { Press = 0, Move = 1, Still = 2, Release = 3, Cancel = 4 };

// Holes sunk by player index; exactly four, written as an array.
struct Scores {
    std::array<std::uint32_t, kMaxPlayers> values{};
    std::uint32_t& operator[](std::size_t i) { return values[i]; }
    std::uint32_t operator[](std::size_t i) const { return values[i]; }
    friend bool operator==(const Scores&, const Scores&) = default;
};

// Where the hole of `turn` lies: (0, 5) for players 0 and 3, (0, -5) for 1 and 2.
constexpr double hole_y(std::uint64_t turn) { return turn == 1 || turn == 2 ? -5.0 : 5.0; }

struct Game {
    std::uint64_t humans = 1;
    // Players: humans, at least 2; with one human, player 1 is the computer.
    std::uint64_t count = 2;
    std::uint64_t turn = 0;
    Scores scores;
    std::uint64_t round = 0;
    // Round r plays courses[order[r]].
    std::vector<std::uint64_t> order;
    std::vector<Course> courses;
    Vec2 ball{0, -5};
    Vec2 velocity{};
    bool moving = false;
    // Steps with at least one reflection since the shot began.
    std::uint32_t bounces = 0;
    double brake = 0;
    // Seconds of sinking; 0 while the ball is not in the hole.
    double sink = 0;
    // Seconds before the next shot may be taken.
    double delay = kTurnDelay;
    double shot_age = 0;
    // The match clock: turns the rotating walls. It runs with the frames, and while the ball rolls
    // with the fixed steps, so the walls a putt meets do not depend on the frame rate.
    double elapsed = 0;
    bool finished = false;
    // Where the pointer is while the player aims.
    std::optional<Vec2> drag;
    // The last ball positions of the shot, one per frame, oldest first.
    std::vector<Vec2> trail;
    // The generator after the course shuffle.
    std::uint64_t seed = 0;
    // Frame time not yet stepped.
    double accumulator = 0;

    // A new match for `players` humans (0 counts as 1, more than 4 as 4) on `courses`: course 0
    // first, then six of the courses 1 to 8 shuffled by `seed`.
    static Game create(std::uint64_t players, std::uint64_t seed, std::vector<Course> courses);

    // The frame update: the turn delay, the sinking ball, the computer's putt and the fixed steps of
    // `dt` seconds of frame time (at most 0.1 s of it stepped).
    std::vector<Feedback> tick(double dt);
    // Starts a shot with the pull (dx, dy) (the ball centre minus the release point): speed
    // 5 × clamp(|pull|, 1, 5). Refused (false, nothing changed) while rolling, sinking, waiting
    // or finished, and for a pull shorter than 0.15, not finite, or a component of 10000 or more.
    bool shoot(double dx, double dy);
    // One fixed step of the rolling ball.
    void step(std::vector<Feedback>& events, double dt);
    // The walls of the current course now: the fixed ones, then the turning ones at their angle.
    std::vector<Outline> walls() const;
    // One pointer event at (u, v), fractions of the W × H canvas.
    std::vector<Feedback> handle_pointer(Pointer phase, double u, double v, double width, double height);
    // Whether a stored match may be played on.
    bool is_valid() const;

    // The computer's pull vector: the first of 196 candidate putts that sinks, else the one that
    // passes nearest the hole.
    Vec2 computer_pull() const;

    const Course& course() const;
    bool computer_turn() const { return humans == 1 && turn == 1; }
    bool sinking() const { return sink > 0; }
    double hole() const { return hole_y(turn); }

    // The stored form (documents.hpp): every member in this order, `drag` alone optional.
    static constexpr auto json_record() {
        using qel_json::required;
        return qel_json::record(
                   required("humans", &Game::humans), required("count", &Game::count), required("turn", &Game::turn),
                   required("scores", &Game::scores), required("round", &Game::round), required("order", &Game::order),
                   required("courses", &Game::courses), required("ball", &Game::ball),
                   required("velocity", &Game::velocity), required("moving", &Game::moving),
                   required("bounces", &Game::bounces), required("brake", &Game::brake), required("sink", &Game::sink),
                   required("delay", &Game::delay), required("shot_age", &Game::shot_age),
                   required("elapsed", &Game::elapsed), required("finished", &Game::finished),
                   qel_json::defaulted("drag", &Game::drag), required("trail", &Game::trail),
                   required("seed", &Game::seed), required("accumulator", &Game::accumulator))
            .accept_array();
    }
    friend bool operator==(const Game&, const Game&) = default;

private:
    void pass_turn(std::vector<Feedback>& events);
};

// The board's scale in pixels per course unit: the board needs 9.75 × 21.2 units.
double board_scale(double width, double height);

// Whether (x, y) lies inside the outline by the even-odd rule.
bool contains(const Outline& zone, double x, double y);

// Whether the course's geometry is finite and near (every coordinate and radius below 10000 in
// magnitude, no radius negative) and no larger than `kMostCoursePoints` and `kMostCoursePosts`.
bool is_sound(const Course& course);

// The players at the top score, ascending.
std::vector<std::size_t> winners(const Game& game);

}  // namespace minigolf
