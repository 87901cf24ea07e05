#pragma once
// The paddle-and-ball game: a field the size of the board canvas, a paddle steered anywhere in the
// lower half, a main ball and up to eight extra balls, a wall of 80 bricks (10 columns, 8 rows) with
// hit points by level and row and two to four power-up carriers, falling capsules, sparks, floating
// score texts, power-up timers, the combo window, score, best, lives and levels.
//
// Units: logical pixels of the board canvas, origin at its top-left corner, y growing downward;
// seconds; units per second; radians.
//
// Pure: no toolkit, no element tree, no storage and no clock. Every random draw comes from the game's
// own xorshift state in a fixed order, so a game is fully determined by its seed and its inputs. The
// model never plays sounds or opens cards: what the screen must react to is queued in `events`,
// which the screen takes after every step.

#include "qel_draw/color.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace breakout {

using Rgba = qel_draw::canvas::Rgba;

inline constexpr double kBallRadius = 7;
inline constexpr double kPaddleHeight = 14;
inline constexpr double kPaddleWidth = 72;
inline constexpr double kWidePaddleWidth = 112;
// The waiting ball's centre sits this far above the paddle's centre.
inline constexpr double kBallRest = 16;

inline constexpr std::size_t kColumns = 10;
inline constexpr std::size_t kRows = 8;
inline constexpr std::size_t kBrickCount = kColumns * kRows;
inline constexpr double kBrickGap = 2;
inline constexpr double kBrickTop = 80;
inline constexpr double kBrickHeight = 16;
inline constexpr double kRowPitch = kBrickHeight + kBrickGap;

inline constexpr std::size_t kMaxExtraBalls = 8;
inline constexpr std::size_t kTrailLength = 7;
inline constexpr int kMaxLives = 5;
inline constexpr int kStartLives = 3;
inline constexpr double kMinHeight = 10;
inline constexpr double kComboWindow = 1.4;
inline constexpr std::int64_t kMaxMultiplier = 4;
inline constexpr double kPopupLife = 0.85;

inline constexpr double kWideTime = 14;
inline constexpr double kSlowTime = 13;
inline constexpr double kFireTime = 8;
inline constexpr double kSlowFactor = 0.62;

// The power-up a brick carries or a capsule holds.
enum class PowerKind : std::uint8_t { Wide = 0, Multi = 1, Slow = 2, Life = 3, Fire = 4 };
inline constexpr std::uint8_t kPowerKindCount = 5;
// A brick's power byte when it carries nothing.
inline constexpr std::uint8_t kNoPower = 255;

// The colour of a kind's capsule, popup, timer pill and brick mark (opaque).
Rgba power_colour(PowerKind kind);

// Brick colours by row, row 0 at the top; sparks and popups of a row share them.
inline constexpr std::array<Rgba, kRows> ROW_COLOURS = {{
    {0.9, 0.2, 0.2, 1},
    {0.95, 0.4, 0.15, 1},
    {0.95, 0.6, 0.1, 1},
    {0.95, 0.8, 0.15, 1},
    {0.4, 0.8, 0.25, 1},
    {0.2, 0.7, 0.55, 1},
    {0.3, 0.5, 0.9, 1},
    {0.55, 0.35, 0.85, 1},
}};
// Points of a destroyed brick by row.
inline constexpr std::array<std::int64_t, kRows> ROW_POINTS = {7, 7, 5, 5, 3, 3, 1, 1};

// Hit points of a brick of `row` on `level` (levels below 1 count as level 1).
std::uint8_t hit_points(std::int32_t level, std::size_t row);
// The ball speed of a level before any bonus: 320 + 25 × (level − 1).
double base_speed_of(std::int32_t level);
// Whether a ball moving at (vx, vy) can be in play on `level` (below 1 counts as 1): a launch gives
// it the level's base speed, a paddle's hit at most 1.8 times the base speed plus 1.5 per fallen
// brick, and walls and bricks only turn it. A ball at rest, crawling, racing or with a speed that is
// not a number was never put in play.
bool speed_in_play(double vx, double vy, std::int32_t level);
// Whether a ball moving at (vx, vy) heads as play can send a ball: with a vertical speed of at least
// 6.1e-17 of its speed, the least a ball turned by Multi's splits keeps (successive splits can turn
// a ball as near the horizontal as a double can come to a quarter turn). A ball straight across
// the field (vy 0) was never in play: it would run from wall to wall for ever.
bool heading_in_play(double vx, double vy);

struct Point {
    double x = 0;
    double y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

// A ball's centre and velocity; every ball has radius 7.
struct Ball {
    double x = 0;
    double y = 0;
    double vx = 0;
    double vy = 0;
    friend bool operator==(const Ball&, const Ball&) = default;
};

struct Brick {
    // A `PowerKind`, or `kNoPower`.
    std::uint8_t power = kNoPower;
    // Hit points left; 0 once destroyed.
    std::uint8_t hp = 0;
    // Hit points the brick was built with.
    std::uint8_t max_hp = 0;
    friend bool operator==(const Brick&, const Brick&) = default;
};

using Bricks = std::array<Brick, kBrickCount>;

// A falling capsule's centre; it counts as 30 wide and 16 high when caught.
struct PowerUp {
    double x = 0;
    double y = 0;
    PowerKind kind = PowerKind::Wide;
    friend bool operator==(const PowerUp&, const PowerUp&) = default;
};

struct Particle {
    Rgba colour;
    double x = 0;
    double y = 0;
    double vx = 0;
    double vy = 0;
    double life = 0;
    double max_life = 0;
    double size = 0;
};

// A floating score text.
struct Popup {
    std::string text;
    double x = 0;
    double y = 0;
    double life = kPopupLife;
    Rgba colour;
};

enum class EventKind : std::uint8_t {
    Launch = 0,
    BrickBroken = 1,
    PaddleHit = 2,
    PowerCaught = 3,
    LifeLost = 4,
    LevelComplete = 5,
    GameOver = 6,
};

struct Event {
    EventKind kind = EventKind::Launch;
    // The caught kind, for PowerCaught.
    PowerKind power = PowerKind::Wide;
    // The combo multiplier 1 to 4, for BrickBroken.
    std::int64_t multiplier = 0;
    // How sharply the ball turned, 0 to 1, for PaddleHit.
    double magnitude = 0;
    // For LevelComplete and GameOver: the step raised `best` to the score, which the screen stores.
    bool new_best = false;

    friend bool operator==(const Event&, const Event&) = default;
};

enum class WallSide : std::uint8_t { Left = 0, Right = 1, None = 2 };

// Where the main ball will meet a side wall, for drawing.
struct WallHint {
    WallSide side = WallSide::None;
    double y = 0;
    friend bool operator==(const WallHint&, const WallHint&) = default;
};

// One step of the 64-bit xorshift (13, 7, 17); returns the new state.
std::uint64_t xorshift(std::uint64_t& state);

// The 80 bricks of `level`: hit points by row, and for each index of `carriers` a kind drawn below 5
// from `rng` in index order (255 elsewhere).
Bricks collect_bricks(std::int32_t level, const std::vector<std::size_t>& carriers, std::uint64_t& rng);

// Adds with saturation at the ends of the signed 64-bit range.
std::int64_t add_saturating(std::int64_t a, std::int64_t b);

struct Game {
    std::vector<Ball> extra_balls;
    // The main ball's last positions, oldest first, at most 7.
    std::vector<Point> trail;
    Bricks bricks{};
    std::vector<PowerUp> power_ups;
    std::vector<Particle> particles;
    std::vector<Popup> popups;
    std::vector<Event> events;
    WallHint wall_hint;
    double width = 400;
    double height = 700;
    double paddle_x = 200;
    double paddle_y = 0;
    double paddle_width = kPaddleWidth;
    // The paddle centre before the last smoothing step: the paddle's sweep and speed.
    Point prev_paddle;
    // Where the paddle is being steered to.
    Point target;
    Ball ball;
    double wide_timer = 0;
    double slow_timer = 0;
    double fire_timer = 0;
    // Bricks the main ball destroyed since it last touched the paddle, while the window lasts.
    std::int64_t combo = 0;
    double combo_timer = 0;
    std::int64_t score = 0;
    std::int64_t best = 0;
    double brick_width = 36;
    double brick_left = 2;
    double base_speed = 320;
    std::uint64_t rng = 1;
    std::int32_t lives = kStartLives;
    std::int32_t level = 1;
    // Bumped on every change of the bricks; the brick layer redraws when it changes.
    std::uint32_t brick_version = 0;
    bool game_over = false;
    bool level_complete = false;
    bool launched = false;

    // A fresh game on a 400 × 700 field, level 1, seeded with `seed`.
    static Game create(std::uint64_t seed);

    // The generator: the next state, an integer below n, a real in [0, 1).
    std::uint64_t draw();
    std::uint64_t draw_below(std::uint64_t n);
    double draw_unit();

    // Replaces the bricks with a fresh layout of `level` (2 to 4 carriers drawn first).
    void build_level();
    // Prepares `next` for play; score, best, lives, the generator and game_over are kept.
    void start_level(std::int32_t next);
    // The level after this one (a restored level at the top of the range stays where it is).
    void next_level();
    // A new match on the open game: level 1, score 0, three lives; best, generator and paddle_x kept.
    void new_match();
    // Adopts a field of w × h (heights below 10 count as 10); the same size changes nothing.
    void resize(double w, double h);
    // Starts the waiting ball upward at most 0.4 from vertical; false when it was not waiting.
    bool launch();
    // Steers to a pointer point; false (and nothing changes) when it is outside the lower half.
    bool press(double x, double y);
    // Steers to a touch point raised by `offset`, wherever it is.
    void steer(double x, double y, double offset);
    // Moves the target sideways by `dx` within the paddle's range.
    void nudge(double dx);

    // True while the ball waits on the paddle of a game that goes on.
    bool waiting() const { return !launched && !game_over && !level_complete; }
    // Over for input: the game ended or the level is cleared.
    bool finished() const { return game_over || level_complete; }
    // A launched ball of a game that goes on.
    bool in_flight() const { return launched && !finished(); }
    // The paddle's rest line: 0.75 × height − 7.
    double rest_line() const { return 0.75 * height - 7; }
    // Bricks destroyed so far.
    std::size_t destroyed_bricks() const;
    // The box of brick i: left, top, width, height.
    std::array<double, 4> brick_box(std::size_t index) const;

    // Advances by `dt` seconds (at most 0.1 from the frame tick): timers, paddle width, balls,
    // capsules, sparks, popups, a lost ball, the end of the level or game.
    void step(double dt);
    // Moves one ball by `dt` × `factor`; true when it fell out of the field.
    bool move_ball(Ball& ball, bool main, double dt, double factor);
    // One hit on brick `index` by the main ball (`main`) or an extra ball.
    void hit_brick(std::size_t index, bool main);
    struct Range {
        double min = 0;
        double max = 0;
    };
    void spawn_burst(Rgba colour, std::size_t count, double x, double y, Range speed, Range life, Range size,
                     double lift);
    void age_popups(double dt);
    // Recomputes the wall hint from the main ball.
    void update_wall_hint();

private:
    void clear_motion();
    void rest_paddle_and_ball();
    void bounce_on_paddle(Ball& ball, bool main, bool up, double px, double py, double pv);
    void catch_capsule(PowerKind kind);
    void add_popup(std::string text, double x, double y, Rgba colour);
};

}  // namespace breakout
