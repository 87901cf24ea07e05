#pragma once
// The game's texts. Its own catalog "minigolf" (13 locales, English the default) holds only the
// title and the rules; player names, the turn line and the result come from the kit's catalog.
// Each function gives an unresolved text, so whatever shows it follows a change of language.

#include "minigolf/model.hpp"
#include "qel_localization/localizer.hpp"
#include "qel_localization_ui/localized.hpp"

#include <cstddef>
#include <cstdint>

namespace minigolf {

using qel_localization_ui::LocalizedText;

const qel_localization::Catalog& catalog();

// "Mini Golf": the tile's caption, the page title, the board's accessible label and the
// instructions card's heading.
LocalizedText title();
// The instructions card's paragraph.
LocalizedText rules();

// "Computer" for player 1 of a one-human match, else "Player n" with n = player + 1.
LocalizedText player_name(const Game& game, std::size_t player);
// "Player 1's turn", also once the match is over; the board's accessible value.
LocalizedText turn_text(const Game& game);
// "Player 2 wins!" with one player at the top score, "It's a draw!" with several.
LocalizedText outcome_text(const Game& game);
// "3": a score as the panels and the result cards show it.
LocalizedText score_text(std::uint32_t score);

}  // namespace minigolf
