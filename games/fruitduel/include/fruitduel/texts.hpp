#pragma once
// The game's texts. Its own catalog "fruitduel" (13 locales, English the default) holds only the
// title and the rules; player names, scores, the result and the board's hint come from the kit's
// catalog. Each function gives an unresolved text, so whatever shows it follows a change of
// language at its next read.

#include "fruitduel/model.hpp"
#include "qel_localization/localizer.hpp"
#include "qel_localization_ui/localized.hpp"

#include <cstdint>
#include <vector>

namespace fruitduel {

using qel_localization_ui::LocalizedText;

// One descriptor for the whole program: the localiser tells catalogs apart by address.
const qel_localization::Catalog& catalog();

// "Fruit Duel": the tile's caption, the page title, the board's accessible label and the
// instructions card's heading.
LocalizedText title();
// The instructions card's paragraph.
LocalizedText rules_text();
// "Everyone plays": the board's accessible hint.
LocalizedText board_hint();

// "Computer" for player 1 of a one-human match, else "Player n" with n = player + 1.
LocalizedText player_name(const Game& game, std::uint64_t player);
// "7": a score as the corners and the result cards show it.
LocalizedText score_text(std::uint32_t score);

// The players below `count` holding the top score, in player order.
std::vector<std::size_t> winners(const Game& game);
// "Player 2 wins!" with one winner, "It's a draw!" with several.
LocalizedText outcome_text(const Game& game);

}  // namespace fruitduel
