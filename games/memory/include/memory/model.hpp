#pragma once
// One match of the pairs game: 30 cards face down, 15 pairs drawn from a sheet of 16 faces, one to
// four humans taking turns (or one human against the computer in seat 1). A pair scores a point and
// keeps the turn; a mismatch stays on show until the turn timer hides it and passes the turn. The
// timer and the computer run in `tick`, which the board calls once per frame; the timer's clock is
// the match's own `wait`, so a stored match resumes where it stood.
//
// A plain value: no reactive state, no I/O, no clock of its own. Every draw of chance comes from
// the match's xorshift generator, so a seed gives the same deal and the same computer every time.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace memory {

inline constexpr std::size_t kCards = 30;
inline constexpr std::size_t kPairs = 15;
// Faces on the sheet; each deal leaves one out.
inline constexpr std::size_t kFaces = 16;
inline constexpr std::size_t kMaxSeats = 4;
inline constexpr std::uint64_t kMaxPlayers = 4;

// A shown mismatch is turned back once `wait` reaches this many seconds.
inline constexpr double kMismatchTime = 1.8;
// The computer turns up one card each time `wait` reaches this on its turn.
inline constexpr double kComputerPause = 1.0;

// One step of the 64-bit xorshift generator (13, 7, 17); the new state is also the number drawn.
// A state of 0 never leaves 0.
std::uint64_t xorshift_step(std::uint64_t& state);

// A short list held in place, so the computer's choice and the leaders never allocate.
template <class T, std::size_t N>
struct SmallList {
    std::array<T, N> items{};
    std::size_t count = 0;

    void push_back(T value) { items[count++] = value; }
    const T* begin() const { return items.data(); }
    const T* end() const { return items.data() + count; }
    std::size_t size() const { return count; }
    bool empty() const { return count == 0; }
    const T& operator[](std::size_t i) const { return items[i]; }
    operator std::span<const T>() const { return {items.data(), count}; }
    friend bool operator==(const SmallList& a, const SmallList& b) {
        if (a.count != b.count) return false;
        for (std::size_t i = 0; i < a.count; ++i) {
            if (!(a.items[i] == b.items[i])) return false;
        }
        return true;
    }
};

using CardList = SmallList<std::uint64_t, kCards>;
using SeatList = SmallList<std::size_t, kMaxSeats>;

struct Match {
    // Humans at the device, 1 to 4.
    std::uint64_t players = 1;
    // The seat in turn, below `seats()`.
    std::uint64_t turn = 0;
    // Pairs collected by each seat; entries from `seats()` on stay 0.
    std::array<std::uint32_t, kMaxSeats> scores{};
    // The face (0 to 15) of each card.
    std::array<std::uint8_t, kCards> cells{};
    std::array<bool, kCards> matched{};
    // Face up at least once in this match: the computer's memory.
    std::array<bool, kCards> seen{};
    std::uint64_t rng = 1;
    // The card turned up first in the current move.
    std::optional<std::uint64_t> first;
    // The second card of a mismatch on show.
    std::optional<std::uint64_t> second;
    // Seconds on the turn timer.
    double wait = 0.0;
    // Two-card moves of all seats together, stopping at the 32-bit maximum.
    std::uint32_t moves = 0;
    // Every card is matched.
    bool finished = false;
    // Matches won by each seat in the current series of rematches, each stopping at the maximum.
    std::array<std::uint32_t, kMaxSeats> round_wins{};
    // This match's result has been added to `round_wins`.
    bool recorded = false;

    // A new deal: `requested_players` 0 counts as 1, more than 4 as 4. The generator starts from
    // the seed with its lowest bit set; its first draw picks the face left out, then the fifteen
    // pairs laid in face order are shuffled by Fisher–Yates from the top (29 draws).
    static Match create(std::uint64_t requested_players, std::uint64_t seed);

    // `players` for two to four humans; 2 for one human against the computer.
    std::size_t seats() const;
    // One human, and seat 1 (the computer) is in turn.
    bool computer_turn() const { return players == 1 && turn == 1; }
    // A mismatch is on show.
    bool mismatch_showing() const { return second.has_value(); }

    // Turns up `card` for the seat in turn. False, and nothing changes, for a card above 29, a
    // finished match, a mismatch on show, a matched card, or the card already up.
    bool reveal(std::uint64_t card);

    // The turn timer and the computer for a frame of `dt` seconds; the card the computer turned up,
    // when it did. A dt that is not finite or below zero is ignored. Time beyond a threshold is not
    // carried over, so a long frame hides a mismatch at once and the next pause starts from 0.
    std::optional<std::uint64_t> tick(double dt);

    // The card the computer turns next: the partner of its first card when it has seen one; else
    // the lowest card of a pair it has seen; else a random unseen card (or any face-down card when
    // all were seen) drawn from the generator, which advances only then.
    std::optional<std::uint64_t> choose_computer_card();

    // Credits the finished match's only leader with a round win, once per match; a draw credits
    // nobody. Nothing before the match ends.
    void record_result();

    // The seats below `n` whose score equals `best`, ascending.
    SeatList leaders(std::uint32_t best, std::size_t n) const;
    // The highest score among the seats.
    std::uint32_t best_score() const;
    // The leading seats: one is the winner, several a draw.
    SeatList leaders() const { return leaders(best_score(), seats()); }

    // The cards, ascending, that are neither matched nor the card in `first`.
    CardList face_down_cells() const;

    // Every invariant a stored match must meet before it is played on: 1 to 4 players and the turn
    // on a seat; `wait` finite within 0 to 1.8; card indices below 30; every face 0 to 15 on no card
    // or on exactly two; pairs matched together; `first` not matched; `second` a shown mismatch
    // (after `first`, another card, another face, not matched); scores at most 15 each, with twice
    // their sum the matched cards; `finished` exactly when every card is matched.
    bool is_valid() const;

    friend bool operator==(const Match&, const Match&) = default;
};

}  // namespace memory
