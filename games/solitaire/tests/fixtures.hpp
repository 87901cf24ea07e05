#pragma once
// Small builders for positions in the solitaire tests.

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "solitaire/cards.hpp"
#include "solitaire/rules.hpp"

namespace solitaire::testing {

// Suits 0 and 2 share a colour, 1 and 3 the other.
constexpr Card card(std::uint8_t suit, std::uint8_t rank) { return card_of(suit, rank); }

// The cards of `suit` from `first` to `last` rank, upward.
inline std::vector<Card> suit_run(std::uint8_t suit, std::uint8_t first, std::uint8_t last) {
    std::vector<Card> cards;
    for (int rank = first; rank <= last; ++rank) cards.push_back(card(suit, static_cast<std::uint8_t>(rank)));
    return cards;
}

inline Game game_on(Table table, DrawMode mode = DrawMode::One) { return Game::start(std::move(table), mode, false); }

// Every suit home except the cards of suit 3 from rank `missing_from` (6 or more) up, each alone on
// a column from column 0.
inline Table nearly_won(std::uint8_t missing_from) {
    Table table;
    for (std::uint8_t suit = 0; suit < 3; ++suit) table.foundations[suit] = suit_run(suit, 0, 12);
    if (missing_from > 0) table.foundations[3] = suit_run(3, 0, static_cast<std::uint8_t>(missing_from - 1));
    for (std::uint8_t rank = missing_from, c = 0; rank <= 12; ++rank, ++c) table.columns[c] = {card(3, rank)};
    return table;
}

}  // namespace solitaire::testing
