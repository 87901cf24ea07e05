#pragma once
// The game's own texts, catalog "sudoku" in the app's thirteen locales (English the default). Each
// function gives an unresolved text, so whatever shows it follows a change of language at its next
// read. Easy, Medium and Hard are the game kit's shared labels.

#include "qel_localization/localizer.hpp"
#include "qel_localization_ui/localized.hpp"
#include "sudoku/model.hpp"

#include <cstddef>
#include <cstdint>

namespace sudoku {

using qel_localization_ui::LocalizedText;

// One descriptor for the whole program: the localiser tells catalogs apart by address.
const qel_localization::Catalog& catalog();

// A key of the catalog.
LocalizedText text(const char* key);

// "Sudoku": the game's name on its tile and its page.
LocalizedText title();

// The difficulty's name ("Expert") and its line on the difficulty card ("26 clues • no hints • …").
LocalizedText difficulty_label(Difficulty difficulty);
LocalizedText difficulty_detail(Difficulty difficulty);

// The hint button's label: "Hint (∞)" on Easy, "Hint (2)" on Medium, "Hint" on Hard and Expert.
LocalizedText hint_label(Difficulty difficulty, std::int32_t hints_remaining);

// What a screen reader says for a board cell ("Row 1, column 9"; row and column from 1) and for a
// keypad key ("Enter 7"). The numbers are plain decimal in every language, as the board's digits
// and the clock the same reader meets are.
LocalizedText cell_label(std::size_t row, std::size_t column);
LocalizedText key_label(std::uint8_t digit);

}  // namespace sudoku
