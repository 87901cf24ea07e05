#pragma once
// A table as one line of card letters: "A".."Z" for cards 0 to 25, "a".."z" for 26 to 51. Four
// groups separated by ';': the seven columns (each its face-down count in one digit, then its cards
// bottom first) separated by ',', the stock and the waste bottom first, and the four foundations
// separated by ','. A fresh deal reads "0X,1XX,…;<24 letters>;;,,,".

#include "solitaire/cards.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace solitaire {

// `card` must be below 52.
char card_letter(Card card);
std::optional<Card> card_from_letter(char letter);
// One card per byte; none at the first byte that is not a card letter.
std::optional<std::vector<Card>> decode_letters(std::string_view text);

std::string encode_table(const Table& table);
// The parsed table when the text is a table code and the table is valid.
std::optional<Table> decode_table(std::string_view text);
// Every card once, at most 24 in stock and waste, columns of at most 19 cards that show their
// top card and a descending run of alternating colours above their face-down cards, and
// foundations that each hold one suit from its ace, no suit twice.
bool validate_table(const Table& table);

}  // namespace solitaire
