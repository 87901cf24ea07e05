#pragma once
// The word decks: one list of built-in deck texts per deck locale, parsed into decks when the screen
// opens and ordered for the deck list. A deck's id names its rotation and its records, so it never
// changes; its title, blurb and cards are what the player sees.
//
// Deck text format (UTF-8): one line per entry, "\n" ends a line (a "\r" before it belongs to the
// line end), every line trimmed of white space at both ends, empty lines skipped. A line starting
// with "#" is a directive ("# title: ...", "# blurb: ...", the key in lower case right after the
// "#" and any spaces) or a comment; every other line is one card.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace charades {

// One built-in deck: its id and its text.
struct DeckSource {
    std::string_view id;
    std::string_view text;
};

// The built-in decks of one deck locale.
struct DeckLocale {
    std::string_view code;
    std::span<const DeckSource> decks;
};

// The 13 deck locales in their fixed order: ar de en es fr hi id it ja ko pt-BR ru zh-CN.
std::span<const DeckLocale> deck_table();

struct Deck {
    // The text's title, or the id when it gives none.
    std::string title;
    std::string blurb;
    // The cards in text order; a repeated card stays.
    std::vector<std::string> words;
    std::string_view id;

    std::size_t card_count() const { return words.size(); }
};

// The deck locale for the app's locale tag: "pt_BR" and "PT-br" give "pt-BR", "fr-u-ca-gregory"
// gives "fr", anything unmatched "en". Always one of the table's codes, spelled as there.
std::string_view deck_locale(std::string_view tag);

Deck parse_deck(std::string_view id, std::string_view text);

// The deck list's place of an id: 0 to 20 for the 21 known decks, 21 for any other.
std::size_t deck_rank(std::string_view id);
// The strict order of the deck list: rank, then the ids byte by byte (a prefix first).
bool deck_before(const Deck& a, const Deck& b);
bool deck_id_before(std::string_view a, std::string_view b);

// Every deck of the locale `code` (spelled exactly as in the table), parsed and ordered; none for
// any other code.
std::vector<Deck> load_decks(std::string_view code);

}  // namespace charades
