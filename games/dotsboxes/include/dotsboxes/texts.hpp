#pragma once
// The game's texts. Its own catalog "dotsboxes" (13 locales, English the default) holds only the
// title and the rules; player names, the turn line and the result come from the kit's catalog. Each
// function gives an unresolved text, so whatever shows it follows a change of language at its next
// read.

#include "dotsboxes/model.hpp"
#include "qel_localization/localizer.hpp"
#include "qel_localization_ui/localized.hpp"

#include <cstdint>

namespace dotsboxes {

using qel_localization_ui::LocalizedText;

// One descriptor for the whole program: the localiser tells catalogs apart by address.
const qel_localization::Catalog& catalog();

// "Dots and Boxes": the tile's caption, the page title, the board's accessible label and the
// instructions card's heading.
LocalizedText title();
// The instructions card's paragraph.
LocalizedText rules();

// "Computer" for player 1 of a one-human match, else "Player n" with n = player + 1.
LocalizedText player_name(const Game& game, std::uint32_t player);
// "Player 1's turn": whose turn it is, the same once the match is over. Also the board's accessible
// value. The player's name inside it is resolved when the text is made (with tracking, so an effect
// that makes it follows the language); the line itself is resolved at each read.
LocalizedText turn_text(const Game& game);
// "Player 2 wins!" with one winner, "It's a draw!" with several.
LocalizedText outcome_text(const Game& game);
// "7": a score as the corner and result cards show it.
LocalizedText score_text(std::uint32_t score);

}  // namespace dotsboxes
