#pragma once
// Cards, the thirteen piles of a Klondike table and the seeded deal.
//
// A card is one byte, suit × 13 + rank (rank 0 the ace, 12 the king); its colour is the parity of
// its suit. Foundations are not bound to suits: each holds the suit of its bottom card, and an ace
// always starts the lowest-numbered empty one.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace solitaire {

using Card = std::uint8_t;

inline constexpr std::size_t kCardCount = 52;
inline constexpr std::size_t kColumnCount = 7;
inline constexpr std::size_t kFoundationCount = 4;
inline constexpr std::uint8_t kKing = 12;

constexpr std::uint8_t rank_of(Card card) { return static_cast<std::uint8_t>(card % 13); }
constexpr std::uint8_t suit_of(Card card) { return static_cast<std::uint8_t>(card / 13); }
constexpr bool other_colour(Card a, Card b) { return ((suit_of(a) ^ suit_of(b)) & 1) != 0; }
constexpr Card card_of(std::uint8_t suit, std::uint8_t rank) { return static_cast<Card>(suit * 13 + rank); }

// The generator of deals, of the winnable-deal search's seed sequence and of the solver's jitter.
inline constexpr std::uint64_t kGoldenGamma = 0x9E3779B97F4A7C15ull;
constexpr std::uint64_t splitmix_mix(std::uint64_t z) {
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
// Advances the state and returns the next output.
constexpr std::uint64_t splitmix_next(std::uint64_t& state) {
    state += kGoldenGamma;
    return splitmix_mix(state);
}

enum class PileKind : std::uint8_t { Stock = 0, Waste = 1, Foundation = 2, Column = 3 };

struct Pile {
    PileKind kind = PileKind::Stock;
    // Foundation 0 to 3, column 0 to 6; ignored for the stock and the waste.
    std::uint32_t index = 0;

    static constexpr Pile stock() { return {PileKind::Stock, 0}; }
    static constexpr Pile waste() { return {PileKind::Waste, 0}; }
    static constexpr Pile foundation(std::uint32_t index) { return {PileKind::Foundation, index}; }
    static constexpr Pile column(std::uint32_t index) { return {PileKind::Column, index}; }
    friend bool operator==(const Pile&, const Pile&) = default;
};

enum class DrawMode : std::uint8_t { One = 0, Three = 1 };

struct Table {
    // Each list runs from the bottom card to the top card.
    std::array<std::vector<Card>, kColumnCount> columns;
    // The last card is the next one turned.
    std::vector<Card> stock;
    // The last card is the only playable one.
    std::vector<Card> waste;
    std::array<std::vector<Card>, kFoundationCount> foundations;
    // How many cards at the bottom of each column lie face down; a column's top card never does.
    std::array<std::uint8_t, kColumnCount> face_down{};

    // The pile's cards, bottom first; empty for a foundation index above 3 or a column above 6.
    std::span<const Card> pile(PileKind kind, std::uint32_t index) const;
    std::span<const Card> pile(Pile p) const { return pile(p.kind, p.index); }
    // All four foundations hold thirteen cards.
    bool complete() const;

    friend bool operator==(const Table&, const Table&) = default;
};

// The table dealt from `seed`: a SplitMix64 Fisher–Yates shuffle, 28 cards laid out row by row
// (column c gets c + 1 cards, only its top one face up) and the other 24 in the stock.
Table deal(std::uint64_t seed);

// The deck order of `deal(seed)` before the layout.
std::array<Card, kCardCount> shuffled_deck(std::uint64_t seed);

// The foundation that takes `card` now: the one holding its suit when its top is one rank lower,
// or for an ace without a foundation of its suit the lowest-numbered empty one.
std::optional<std::uint32_t> foundation_for(const Table& table, Card card);

// The foundation whose bottom card has `suit`.
std::optional<std::uint32_t> foundation_of_suit(const Table& table, std::uint8_t suit);

}  // namespace solitaire
