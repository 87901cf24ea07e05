#pragma once
// One Snakes match: two to four snakes on a 360 × 560 arena whose edges wrap, steered by people at
// their corner joysticks or by the computer, until at most one is left. The match advances only
// through `Game::step`, which spends a frame's time on the countdown first and then runs fixed steps
// of 1/120 s, so the same inputs give the same snakes whatever the display's frame rate. A round won
// alone counts into the series (`round_wins`) once, through `record_result`.
//
// A plain value: no reactive state, no I/O, no clock of its own; it is copied whole to be stored.

#include "gamekit/settings.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace snakes {

using Vec2 = gamekit::Vec2;

inline constexpr double kArenaWidth = 360;
inline constexpr double kArenaHeight = 560;
inline constexpr std::size_t kMaxSeats = 4;
inline constexpr double kStep = 1.0 / 120.0;
// The most frame time simulated by one call, after the countdown.
inline constexpr double kMaxFrame = 0.1;
inline constexpr double kSpeed = 76;
inline constexpr double kTurnWeight = 29;
// A stick no longer than this steers nothing.
inline constexpr double kDeadZone = 0.1;
inline constexpr double kTrailSpacing = 3;
inline constexpr std::uint64_t kMaxGrowth = 1000;
inline constexpr double kHeadReach = 21;
inline constexpr double kTrailReach = 19;
inline constexpr double kCountdown = 3.0;

// What a restored match may hold.
inline constexpr std::size_t kMaxBodyPoints = 4096;
inline constexpr double kMaxCoordinate = 10000;
inline constexpr double kMaxElapsed = 3600;

// The four seats' stick vectors; none while a joystick is released.
using Sticks = std::array<std::optional<Vec2>, kMaxSeats>;

// The seats leading a round, ascending.
struct SeatList {
    std::array<std::size_t, kMaxSeats> seats{};
    std::size_t count = 0;

    const std::size_t* begin() const { return seats.data(); }
    const std::size_t* end() const { return seats.data() + count; }
    std::size_t size() const { return count; }
    std::size_t operator[](std::size_t i) const { return seats[i]; }
    friend bool operator==(const SeatList& a, const SeatList& b) {
        if (a.count != b.count) return false;
        for (std::size_t i = 0; i < a.count; ++i) {
            if (a.seats[i] != b.seats[i]) return false;
        }
        return true;
    }
};

struct Rider {
    // The head.
    Vec2 pos;
    // Radians; the snake moves along (cos angle, sin angle), so -π/2 is up the screen.
    double angle = 0;
    bool alive = true;
    // The trail, newest point first, points at least 3 units apart across the wrapping edges.
    std::vector<Vec2> body;

    // Coordinates and heading finite and in bounds, a body of at most 4096 points; `alive` is not
    // looked at.
    bool is_plausible() const;
    friend bool operator==(const Rider&, const Rider&) = default;
};

struct Game {
    // People at the device, 1 to 4.
    std::uint64_t humans = 1;
    // Snakes: max(humans, 2); a lone player meets the computer in seat 1.
    std::uint64_t count = 2;
    std::vector<Rider> riders;
    // The round's result: 1 for a survivor, 0 for the rest; all 0 while it runs and after a draw.
    std::array<std::uint32_t, kMaxSeats> scores{};
    // Seconds of play after the countdown, in whole fixed steps.
    double elapsed = 0;
    double countdown = kCountdown;
    bool finished = false;
    // Rounds won alone per seat over the series, stopping at the 32-bit maximum.
    std::array<std::uint32_t, kMaxSeats> round_wins{};
    // The finished round is counted in `round_wins`.
    bool recorded = false;
    std::uint64_t steps = 0;
    // Growth beats so far, at most 1000; each lengthens the trails.
    std::uint64_t growth = 0;
    double next_growth = 1.0;
    // Frame time received and not yet simulated.
    double accumulator = 0;

    // A new round for `players` people (0 counts as 1, more than 4 as 4), round wins at 0.
    static Game create(std::uint64_t players);
    // The people a match for `players` is made for: 1 to 4.
    static std::uint64_t humans_for(std::uint64_t players);

    // Advances the match by a frame of `dt` seconds with the seats' sticks (only people's seats read
    // theirs). A time that is not finite or not above 0, or a finished match, changes nothing.
    void step(double dt, const Sticks& sticks);
    // Counts a finished round once: one round win for a sole leader, none for a draw.
    void record_result();
    // The seats below `count` holding the best score, ascending.
    SeatList leaders() const;
    // Consistent enough to go on with after a restore.
    bool is_valid() const;
    // Makes a restored match that `is_valid` admitted ready to step: less than one fixed step left
    // over, so its first frame runs no more steps than any other.
    void admit_stored();
    // The most trail points each snake keeps now.
    std::size_t body_limit() const;

    friend bool operator==(const Game&, const Game&) = default;
};

// The riders of the seats `first` to `last` − 1 (each below 4) from the spawn table.
std::vector<Rider> spawn_riders(std::size_t first, std::size_t last);
// The seven starting trail points of `seat`, trailing straight behind its head.
std::vector<Vec2> initial_body(std::size_t seat);

// The distance between two arena points the short way round both wrapping edges.
double wrapped_distance(Vec2 a, Vec2 b);
// The heading after one step of turning from `angle` toward the direction of `target`.
double turn_toward(double angle, Vec2 target);
// The direction the computer steers seat `seat` in this step: five probes 55 units ahead, each
// scored by its room from the border and from the other snakes' trails.
Vec2 computer_choice(const Game& game, std::size_t seat);

}  // namespace snakes
