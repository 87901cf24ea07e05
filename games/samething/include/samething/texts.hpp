#pragma once
// The game's texts. Its own catalog "samething" (13 locales, English the default) holds only the
// title and the rules; player names, scores and the result come from the kit's catalog. Each
// function gives an unresolved text (names inside it resolved when it is made), so whatever shows
// it follows a change of language at its next read.

#include "samething/model.hpp"
#include "qel_localization/localizer.hpp"
#include "qel_localization_ui/localized.hpp"

#include <cstdint>
#include <string>

namespace samething {

using qel_localization_ui::LocalizedText;

const qel_localization::Catalog& catalog();

// "Same Thing": the page title, the board's accessible label, the instructions card's heading.
LocalizedText title();
LocalizedText rules();

// "Computer" for player 1 of a one-human match, else "Player n" with n = player + 1.
LocalizedText player_name(const Game& game, std::size_t player);
// "Player 1: 3", resolved.
std::string series_line(const Game& game, std::size_t player);
// The board's accessible value: "Player 1: 3 · Computer: 5" while the match runs, the result once
// it is over.
LocalizedText status_text(const Game& game);
// "Player 2 wins!" with one player at the higher score, else "It's a draw!".
LocalizedText outcome_text(const Game& game);
// "7": a score on the board's badges and the player cards.
LocalizedText score_text(std::uint64_t score);

}  // namespace samething
