#pragma once
// One round of Paint Fight and the running series: up to four riders on a 360 × 560 arena, each
// painting a band of the floor in its seat's colour while it moves; after 45 seconds of play the
// seat with the largest painted area wins the round. The floor is a grid of 180 × 280 cells of two
// by two units, one byte each (0 bare, k painted last by seat k − 1).
//
// `step` is the whole rule engine: the countdown, a round clock on real time, fixed steps of
// 1/120 s (at most 0.1 s simulated per call), movement, the rollers painting in a rotating order,
// the pickups, the computer's steering and the area count. It is deterministic and draws no chance.
//
// A plain value: no reactive state, no I/O, no clock of its own.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "gamekit/settings.hpp"

namespace paintfight {

using gamekit::Vec2;

inline constexpr double ARENA_WIDTH = 360;
inline constexpr double ARENA_HEIGHT = 560;
inline constexpr std::size_t GRID_COLUMNS = 180;
inline constexpr std::size_t GRID_ROWS = 280;
inline constexpr std::size_t CELL_COUNT = GRID_COLUMNS * GRID_ROWS;
inline constexpr double STEP_SECONDS = 1.0 / 120.0;
inline constexpr double ROUND_SECONDS = 45;
inline constexpr std::size_t kMaxSeats = 4;
inline constexpr double kCountdownSeconds = 3.0;
inline constexpr double kFirstPickup = 5.0;
// The most simulation one call takes from its frame.
inline constexpr double kMaxSimulated = 0.1;
inline constexpr double kSpeed = 100;
inline constexpr double kBoostSpeed = 180;
// A stick of this length or less counts as released.
inline constexpr double kDeadZone = 0.1;
inline constexpr double kPickupReach = 33;
inline constexpr double kBoostSeconds = 5;
inline constexpr double kPickupPause = 5;
// No pickup appears from this much play on.
inline constexpr double kLastPickup = 40;

struct Rider {
    Vec2 pos;
    double angle = 0;
    friend bool operator==(const Rider&, const Rider&) = default;
};

// The most recent star splash: where, when (seconds of play) and whose.
struct Burst {
    Vec2 centre;
    double time = 0;
    std::uint64_t owner = 0;
    friend bool operator==(const Burst&, const Burst&) = default;
};

// One optional stick vector per seat; absent while the seat's stick is not held.
using Sticks = std::array<std::optional<Vec2>, kMaxSeats>;

struct Game {
    std::uint64_t humans = 1;
    std::uint64_t count = 2;
    std::vector<Rider> riders;
    std::vector<std::uint8_t> paint;
    std::array<std::uint32_t, kMaxSeats> scores{};
    double elapsed = 0;
    double countdown = kCountdownSeconds;
    bool finished = false;
    std::array<std::uint32_t, kMaxSeats> round_wins{};
    bool recorded = false;
    std::uint64_t steps = 0;
    std::optional<Vec2> pickup;
    // The kind of the pickup last placed: a star (true) or a lightning bolt.
    bool pickup_burst = false;
    std::optional<Burst> burst;
    double next_pickup = kFirstPickup;
    std::array<double, kMaxSeats> boosted_until{};
    double accumulator = 0;
    // A pickup was collected during the latest call of `step` that ran; never stored.
    bool picked_up = false;

    // A fresh round for the home player count (0 counts as 1, more than 4 as 4); one human meets
    // the computer in seat 1.
    static Game create(std::uint64_t players);

    // The seats in play whose score is the best, in ascending order: one is a winner, more a tie.
    std::vector<std::size_t> leaders() const;
    // Counts a finished round into `round_wins`, once.
    void record_result();
    // Whether a loaded match is consistent enough to continue.
    bool is_valid() const;
    // Makes a loaded match that `is_valid` admitted ready to step: less than one fixed step left
    // over, so its first frame runs no more steps than any other.
    void admit_stored();
    // Advances the match by a frame of `dt` seconds with the seats' sticks (only human seats read
    // theirs). A time that is not a finite number above 0, or a finished round, changes nothing.
    void step(const Sticks& sticks, double dt);

    friend bool operator==(const Game&, const Game&) = default;
};

// The heading the computer takes for seat `seat` from where it stands: five probes 55 units ahead
// at −1.1 to +1.1 radians, the best scored (wall clearance, floor not yet its own, going straight).
double computer_heading(const Game& game, std::size_t seat);
// The score of one probe at heading offset `offset`.
double probe_score(const Game& game, std::size_t seat, double offset);
// Paints the eleven-pointed star of seat `owner` around `centre`.
void splash(Game& game, Vec2 centre, std::size_t owner);
// Recounts every seat's painted cells.
void count_area(Game& game);

}  // namespace paintfight
