#pragma once
// The game's own texts, catalog "tictactoe" in the app's thirteen locales (English the default).
// Each function gives an unresolved text, so whatever shows it follows a change of language at its
// next read. The shared party texts (turns, results, player names, cards) come from the game kit.

#include <cstdint>
#include <string_view>

#include "qel_localization/localizer.hpp"
#include "qel_localization_ui/localized.hpp"

namespace tictactoe {

using qel_localization_ui::LocalizedText;

// One descriptor for the whole program: the localiser tells catalogs apart by address.
const qel_localization::Catalog& catalog();

// A key of the catalog: one of the constants of `key` (catalog_entries.hpp).
LocalizedText text(std::string_view key);

// "Tic-Tac-Toe": the tile's caption, the page's title and the top bar's heading.
LocalizedText title();
// The rules paragraph of the instructions card.
LocalizedText rules();
// "Cross" or "Ring" for a cell value of 1 or 2.
LocalizedText mark_name(std::uint8_t value);
// "Wins: 2".
LocalizedText wins_count(std::uint32_t n);

}  // namespace tictactoe
