#pragma once
// One match of Whack-a-Mole: eleven holes, one mole of each colour in play always somewhere on the
// field, everyone tapping at once. A mole stays up 1.4 s unless it is hit first (no earlier than at
// 0.12 s); a hit scores for the mole's colour, whoever tapped it, and the first colour to 30 wins.
// One person plays colour 0 against the computer's colour 1, which takes each of its moles once it
// is older than 0.95 s. A new match waits out a 3 s countdown before anything ages.
//
// A plain value: no reactive state, no I/O, no clock of its own. Every draw of chance comes from the
// match's xorshift generator, so a seed gives the same field every time.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "qel_json/codec.hpp"

namespace moles {

inline constexpr std::size_t kHoles = 11;
inline constexpr std::size_t kColours = 4;
inline constexpr std::uint32_t kWinningScore = 30;
inline constexpr double kCountdown = 3.0;
inline constexpr double kMaxStep = 0.1;
inline constexpr double kMaxElapsed = 86400.0;
inline constexpr double kLifetime = 1.4;
inline constexpr double kEmptyAgeCap = 1.5;
inline constexpr double kYoungestHit = 0.12;
inline constexpr double kComputerReaction = 0.95;

// The countdown as it is shown: 3.0 is 3, 2.01 is 3, 0.2 is 1, 0 is 0.
std::int64_t shown_seconds(double countdown);

enum class HitOutcome : std::uint8_t { Hit, Miss, Ignored };

struct Match {
    // People playing, 1 to 4.
    std::uint64_t players = 1;
    // Points of colours 0 to 3; colours not in play stay 0.
    std::array<std::uint32_t, kColours> scores{};
    // Per hole: 0 empty, k a mole of colour k - 1.
    std::array<std::uint8_t, kHoles> cells{};
    // Some colour has 30 points.
    bool finished = false;
    // Matches won by each colour in the current series.
    std::array<std::uint32_t, kColours> round_wins{};
    // This finished match's win is already in `round_wins`.
    bool recorded = false;
    // Seconds played since the countdown ended, at most a day.
    double elapsed = 0;
    // The generator's state; never 0.
    std::uint64_t seed = 1;
    // Per hole: the age of its mole, or for an empty hole the time since it emptied (at most 1.5).
    std::array<double, kHoles> mole_age{};
    // Seconds left before play starts.
    double countdown = kCountdown;

    // A new match for `players` (0 plays as 1, more than 4 as 4) from `seed` with its lowest bit set,
    // carrying `round_wins`; one mole of each colour in play is placed, colour 0 first.
    static Match create(std::uint64_t players, std::uint64_t seed, std::array<std::uint32_t, kColours> round_wins);

    // 2 for one or two players, else `players`.
    std::size_t colours() const;
    // The empty holes, ascending.
    std::vector<std::size_t> empty_cells() const;
    // A mole of `colour` in a random empty hole; nothing (and no draw) when every hole is taken.
    void spawn(std::size_t colour);
    // A tap on `hole` (anything above 10 never hits).
    HitOutcome hit(std::size_t hole);
    // Advances the match by a frame of `dt` seconds: the countdown takes the whole frame, play at
    // most 0.1 s of it. A frame that is not finite, negative, or after the finish changes nothing.
    void tick(double dt);
    // The colours in play with the top score, ascending: one is the winner, several a shared lead.
    std::vector<std::size_t> leaders() const;
    // Counts the finished match's only leader's win, once (a shared lead counts for nobody).
    void record_result();
    // Whether a restored match may be played on.
    bool is_valid() const;

    static constexpr auto json_record() {
        return qel_json::record(
                   qel_json::required("players", &Match::players), qel_json::required("scores", &Match::scores),
                   qel_json::required("cells", &Match::cells), qel_json::required("finished", &Match::finished),
                   qel_json::defaulted("round_wins", &Match::round_wins),
                   qel_json::defaulted("recorded", &Match::recorded), qel_json::required("elapsed", &Match::elapsed),
                   qel_json::required("seed", &Match::seed), qel_json::required("mole_age", &Match::mole_age),
                   qel_json::required("countdown", &Match::countdown))
            .accept_array();
    }
    friend bool operator==(const Match&, const Match&) = default;
};

}  // namespace moles
