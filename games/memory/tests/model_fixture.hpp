#pragma once
// Small helpers the tests share to set a match up: the partner of a card, a deal whose cards at two
// indices show one face, and playing whole pairs for the seat in turn.

#include <cstdint>
#include <optional>
#include <utility>

#include "memory/model.hpp"

namespace memory::testing {

// The other card showing the same face.
inline std::uint64_t partner(const Match& match, std::uint64_t card) {
    for (std::uint64_t other = 0; other < kCards; ++other) {
        if (other != card && match.cells[other] == match.cells[card]) return other;
    }
    return card;
}

// A card face down and unmatched whose face differs from `card`'s, other than `card`.
inline std::uint64_t stranger(const Match& match, std::uint64_t card) {
    for (std::uint64_t other = 0; other < kCards; ++other) {
        if (!match.matched[other] && other != card && match.cells[other] != match.cells[card]) return other;
    }
    return card;
}

// Exchanges faces so that cards `a` and `b` show the same face (a deal stays a deal).
inline void pair_up(Match& match, std::uint64_t a, std::uint64_t b) {
    const std::uint64_t mate = partner(match, a);
    if (mate != b) std::swap(match.cells[mate], match.cells[b]);
}

// The lowest unmatched card and its partner, collected by the seat in turn.
inline void collect_next_pair(Match& match) {
    for (std::uint64_t card = 0; card < kCards; ++card) {
        if (match.matched[card]) continue;
        match.reveal(card);
        match.reveal(partner(match, card));
        return;
    }
}

// Passes the turn by a mismatch shown and hidden.
inline void miss(Match& match) {
    std::uint64_t card = 0;
    while (match.matched[card]) ++card;
    match.reveal(card);
    match.reveal(stranger(match, card));
    match.tick(kMismatchTime);
}

}  // namespace memory::testing
