#pragma once
// The Same Thing match: two round cards of eight pictures (out of 32) that share exactly one, and
// the race to tap it. Player 0 owns the bottom card, player 1 the top one (the computer when one
// human plays). A right tap scores and, after a short reveal, a new pair is dealt; a wrong tap
// gives the point to the opponent and locks the tapper out for a moment; ten points win.
//
// Everything here is plain data and pure functions: the clock is advanced by `tick` with the time
// the caller measured, and every random choice comes from the 64-bit linear congruential generator
// whose state the match keeps in `seed`, so a restored match deals the same pairs as it would have.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace samething {

inline constexpr std::uint8_t kPictures = 32;
inline constexpr std::size_t kSlots = 8;
inline constexpr std::uint8_t kWinningScore = 10;
// After a right pick the answer shows this long before the next deal.
inline constexpr double kRevealTime = 0.85;
// After a wrong pick the tapper is locked out this long.
inline constexpr double kLockOut = 0.45;
// `deal_age` stops here; the deal-in animation of the cards takes the first `kDealIn` of it.
inline constexpr double kMaxDealAge = 1.0;
inline constexpr double kDealIn = 0.18;
// The computer's wait before it picks: the base of its difficulty plus up to 2.49 s, and its chance
// (in percent) of picking wrong.
inline constexpr std::array<double, 3> kComputerWait = {5.6, 3.5, 1.8};
inline constexpr std::array<std::uint64_t, 3> kComputerErrors = {22, 10, 3};

enum class Outcome : std::uint8_t { Nothing = 0, Right = 1, Wrong = 2 };

using Card = std::array<std::uint8_t, kSlots>;

struct Game {
    // 1: player 1 is the computer; 2: two people share the device.
    std::uint64_t humans = 1;
    // The computer's: 0 easy, 1 medium, 2 hard.
    std::uint64_t difficulty = 1;
    // cards[p][s]: the picture in slot s (0 the centre, 1 to 7 the ring) of player p's card.
    std::array<Card, 2> cards{};
    std::array<std::uint8_t, 2> scores{};
    // The one picture on both cards.
    std::uint8_t answer = 0;
    // Time left of showing the answer after a right pick; 0 while none shows.
    double reveal = 0;
    // Who won the latest point (by their own right pick or the opponent's wrong one).
    std::uint64_t last = 0;
    // The slot of each player's latest wrong pick since the deal.
    std::array<std::optional<std::uint64_t>, 2> misses{};
    // Time left of each player's lock-out.
    std::array<double, 2> cooldown{};
    // Time left before the computer picks (drawn in every match, used with one human only).
    double cpu_wait = 0;
    // Time since the pair was dealt, up to `kMaxDealAge`.
    double deal_age = 0;
    std::uint64_t seed = 0;

    // A new match for `players` humans (0 counts as 1, more than 2 as 2), already dealt.
    static Game create(std::uint64_t players, std::uint64_t seed);
    // A further match from `previous` (New Game, Play Again): a new one that keeps the previous
    // difficulty, with the computer's wait drawn again for it.
    static Game again(const Game& previous, std::uint64_t players, std::uint64_t seed);

    // One step of the generator, then its high half below `n`.
    std::uint64_t next_below(std::uint64_t n);
    // The computer's next wait for the current difficulty (one draw).
    double draw_wait();
    // A new pair (46 draws): a shuffle of the 32 pictures, card 0 its entries 0 to 7 and card 1
    // entries 7 to 14, each card's slots shuffled; lock-outs and miss marks cleared, a new wait.
    void deal();

    // `player` (0 or 1) picks `slot` (0 to 7) of their own card. Nothing while the match is over,
    // the answer shows or the player is locked out.
    Outcome pick(std::uint64_t player, std::uint64_t slot);
    // The clock: the deal-in age, the lock-outs, the reveal (then the next deal) and, with one human,
    // the computer's wait and pick. A finished match no longer changes.
    Outcome tick(double dt);

    // Only with one human and a difficulty of 0 to 2: the computer's wait is drawn again for it.
    void set_difficulty(std::uint64_t d);

    bool is_over() const { return scores[0] == kWinningScore || scores[1] == kWinningScore; }
    // Whether the clock still has something to do: the screen stops its frames otherwise.
    bool wants_frames() const;
    // The consistency of a stored match: see documents.hpp.
    bool is_valid() const;

    friend bool operator==(const Game&, const Game&) = default;
};

// The players at the higher score, in player order.
std::vector<std::size_t> winners(const Game& game);

}  // namespace samething
