#pragma once
// The game's texts. Its own catalog "buttonsoccer" (13 locales, English the default) holds only the
// title and the rules; player names, the turn line and the result come from the kit's catalog. Each
// function gives an unresolved text, so whatever shows it follows a change of language at its next
// read.

#include "buttonsoccer/model.hpp"
#include "qel_localization/localizer.hpp"
#include "qel_localization_ui/localized.hpp"

#include <cstdint>

namespace buttonsoccer {

using qel_localization_ui::LocalizedText;

const qel_localization::Catalog& catalog();

// "Button Soccer": the tile's caption, the page title, the board's label, the rules card's heading.
LocalizedText title();
// The instructions card's paragraph.
LocalizedText rules();

// "Computer" for player 1 of a one-human match, else "Player n" with n = player + 1.
LocalizedText player_name(const Game& game, std::uint64_t player);
// "Player n" whoever plays the seat: the goal banner names the credited seat by number.
LocalizedText seat_name(std::uint64_t player);
// "Player 1's turn": the status line and the board's value.
LocalizedText turn_text(const Game& game);
// "Player 2 wins!" with one winner, "It's a draw!" with several.
LocalizedText outcome_text(const Game& game);
// "2": goals as the labels, banner and cards show them.
LocalizedText goals_text(std::uint32_t goals);

}  // namespace buttonsoccer
