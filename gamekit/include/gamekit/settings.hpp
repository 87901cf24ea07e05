#pragma once
// Small shared pieces of nearly every game: the per-game settings record, the app-wide feedback
// defaults a game starts from, the seed of every new game, and the two-dimensional vector of the
// physics games.

#include "qel_json/codec.hpp"

#include <chrono>
#include <cstdint>
#include <optional>

namespace gamekit {

// Stored alone as "<game>.settings", or as the member "shell" of a game's own settings record.
struct GameSettings {
    bool sounds = true;
    bool vibrations = true;
    bool instructions_shown = false;

    // A stored document may leave out "sounds" (then on); without either of the other two it is
    // unreadable. It may also be the array of the three switches in this order.
    static constexpr auto json_record() {
        return qel_json::record(qel_json::defaulted("sounds", &GameSettings::sounds),
                                qel_json::required("vibrations", &GameSettings::vibrations),
                                qel_json::required("instructions_shown", &GameSettings::instructions_shown))
            .accept_array();
    }
    friend bool operator==(const GameSettings&, const GameSettings&) = default;
};

// The settings of a game without a settings document: sounds and vibrations from the app-wide
// switches "games.sounds" and "games.vibrations", instructions not yet shown. The switches are read
// without subscribing, so an effect that calls this does not re-run when they change.
GameSettings default_feedback();

// From now on every new game on this thread takes `value` with its lowest bit set.
void set_fixed_seed(std::uint64_t value);
// The fixed seed of this thread (none when new games take the clock's), and its setting back to a
// value that returned, none included.
std::optional<std::uint64_t> fixed_seed_now();
void restore_fixed_seed(std::optional<std::uint64_t> value);
// The seed of a new game: the fixed seed when one is set, else `clock_seed` of the wall clock.
std::uint64_t seed();
// Nanoseconds since the Unix epoch with the lowest bit set (wrapping in 64 bits); a clock before
// the epoch gives 0x9e3779b97f4a7c15. Never 0, always odd.
std::uint64_t clock_seed(std::chrono::system_clock::time_point now);

// Stored as {"x": .., "y": ..}; also read from the array [x, y].
struct Vec2 {
    double x = 0;
    double y = 0;

    double length() const;
    static double distance(Vec2 a, Vec2 b);
    // The unit vector in the same direction; (0, 0) for a vector of length at most 1e-9 or NaN.
    Vec2 normalized() const;

    static constexpr auto json_record() {
        return qel_json::record(qel_json::required("x", &Vec2::x), qel_json::required("y", &Vec2::y)).accept_array();
    }
    friend bool operator==(const Vec2&, const Vec2&) = default;
};

}  // namespace gamekit
