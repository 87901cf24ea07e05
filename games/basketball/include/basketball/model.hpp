#pragma once
// The match: balls swiped at the hoop, flown in fixed steps of 1/240 s through gravity, the
// backboard, the rim, the floor, the side walls and each other, the points they score, the turn
// clock that starts with a turn's first throw, the hand-over that turns the court for the players on
// the far side, and the end of the match with its round win. Pure: no screen, no sound, no storage.
//
// World units: x to the right, y upwards, z away from the shooter. The screen side ("design space",
// 360 by 780, y downwards) appears only where a swipe becomes a throw.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace basketball {

enum class Difficulty : std::uint8_t { Easy = 0, Medium = 1, Hard = 2 };

struct V3 {
    double x = 0;
    double y = 0;
    double z = 0;
    friend bool operator==(const V3&, const V3&) = default;
};

struct Ball {
    V3 p{};
    V3 v{};
    // Seconds since the throw.
    double age = 0;
    // The drawn rotation, radians.
    double spin = 0;
    bool scored = false;
    // The ball has crossed the rim's plane downwards once; it can score no more.
    bool below = false;
    // 0 opaque to 1 gone.
    double fade = 0;
    friend bool operator==(const Ball&, const Ball&) = default;
};

// What happened, for the frame tick to sound; `value` is an impact speed for Bounce and Rim.
struct Event {
    enum class Kind : std::uint64_t { Throw = 0, Bounce = 1, Rim = 2, Score = 3, TurnOver = 4, Finished = 5 };
    Kind kind = Kind::Throw;
    double value = 0;
    friend bool operator==(const Event&, const Event&) = default;
};

inline constexpr std::size_t kMaxPlayers = 4;
inline constexpr std::size_t kMaxBalls = 32;
inline constexpr double kStep = 1.0 / 240.0;
// The most frame time one call takes in: a stalled frame runs 60 steps, not thousands.
inline constexpr double kMaxIntake = 0.25;
inline constexpr double kTurnSeconds = 30;
inline constexpr double kSoloSeconds = 45;
inline constexpr double kHandOver = 0.8;
inline constexpr double kRunOut = 2;
// The earliest a new ball may be thrown after the last one.
inline constexpr double kReadyDelay = 0.16;
// Where the ready, net and rim ages stop counting, seconds: each matters only for its first second.
inline constexpr double kLongAgo = 1000;

// Scale of the drawing at the throwing plane z = 7.5, and where the waiting ball rests on screen.
inline constexpr double kThrowScale = 54.0399851961216;
inline constexpr double kReadyScreenY = 665.6039245002202;
inline constexpr double kRimScreenY = 245.25;
// Drawn radius of a ball at the throwing plane: the grab distance builds on it.
inline constexpr double kReadyRadius = 35.12599037747904;

struct Game {
    Difficulty difficulty = Difficulty::Medium;
    std::uint64_t humans = 1;
    std::uint64_t count = 1;
    std::uint64_t turn = 0;
    std::array<std::uint32_t, kMaxPlayers> scores{};
    std::array<std::uint32_t, kMaxPlayers> round_wins{};
    bool recorded = false;
    double remaining = kSoloSeconds;
    bool running = false;
    bool finished = false;
    double elapsed = 0;
    // A start countdown; nothing here sets it, a stored match may carry one.
    double countdown = 0;
    std::vector<Ball> balls{};
    double ready_x = 0;
    double ready_age = 0;
    double net_age = 10;
    double rim_age = 10;
    double rotation = 0;
    double transition = 0;
    double end_wait = 0;
    std::uint32_t shot_index = 0;
    double accumulator = 0;
    // Taken by the frame tick; never stored.
    std::vector<Event> events{};

    // Advances the match by a frame of `dt` seconds: the turn clock by all of it, the balls by the
    // whole fixed steps of at most `kMaxIntake` of it. A zero, negative or non-finite dt, or a
    // finished match, changes nothing.
    void step(double dt);
    // A swipe from (x0, y0) to (x1, y1) in the design space taking `duration` seconds: a ball flies
    // unless the throw is refused (the clock out, the hand-over, too soon, too many balls, a rise
    // under 18 units, input out of range). Returns whether one flew.
    bool throw_ball(double x0, double y0, double x1, double y1, double duration);
    // Whether a loaded match may be played.
    bool is_valid() const;
    // Counts a finished match in round_wins, once; a tie for the top score gives nobody a win.
    void record_result();
    // The seats with the top score among the players, in seat order.
    std::vector<std::size_t> leaders() const;
    // A stored match taken back as one play can reach: its leftover frame time less than one step,
    // so opening it never replays seconds of play at once; its clocks, scores and waiting ball
    // within what play gives; its balls within the court and no faster than play throws them, so
    // that what it plays on to always passes `is_valid` again.
    void admit_stored();

private:
    void fixed_step();
    void move_ball(Ball& ball);
    // Keeps a ball on the side of the board's face where it began the step (`start`), when its
    // step's path would take it through the face, and bounces it off.
    void hold_to_board(Ball& ball, const V3& start);
    void end_turn_if_due();
};

// A new match for `players` (clamped to 1 to 4) at `difficulty`.
Game new_game(std::uint64_t players, Difficulty difficulty);

// The waiting ball's x for the n-th throw of a turn: a golden-ratio sequence over [-1, 1), pushed
// outwards and widened the harder the difficulty.
double ready_x_for_shot(std::uint32_t n, Difficulty difficulty);

// The first ready_x of a turn, as a table of its own (equal to `ready_x_for_shot(0, d)`).
double first_ready_x(Difficulty difficulty);
double rim_radius(Difficulty difficulty);

}  // namespace basketball
