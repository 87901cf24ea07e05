#include "sudoku/texts.hpp"

#include "gamekit/texts.hpp"
#include "sudoku/catalog_entries.hpp"

#include <string>

namespace sudoku {

namespace {

// Constant-initialised, so a text asked for while other statics are still being built finds it.
constinit const qel_localization::Catalog kSudokuCatalog{"sudoku", "en", detail::catalog_entries};

}  // namespace

const qel_localization::Catalog& catalog() { return kSudokuCatalog; }

LocalizedText text(const char* key) { return qel_localization_ui::localized(kSudokuCatalog, key); }

LocalizedText title() { return text("nav_sudoku"); }

LocalizedText difficulty_label(Difficulty difficulty) {
    switch (difficulty) {
        case Difficulty::Easy:
            return gamekit::label_gk_easy();
        case Difficulty::Medium:
            return gamekit::label_gk_medium();
        case Difficulty::Hard:
            return gamekit::label_gk_hard();
        case Difficulty::Expert:
            break;
    }
    return text("su_expert");
}

LocalizedText difficulty_detail(Difficulty difficulty) {
    switch (difficulty) {
        case Difficulty::Easy:
            return text("su_detail_easy");
        case Difficulty::Medium:
            return text("su_detail_medium");
        case Difficulty::Hard:
            return text("su_detail_hard");
        case Difficulty::Expert:
            break;
    }
    return text("su_detail_expert");
}

LocalizedText hint_label(Difficulty difficulty, std::int32_t hints_remaining) {
    switch (difficulty) {
        case Difficulty::Easy:
            return text("su_hint_unlimited");
        case Difficulty::Medium:
            // Plain decimal, as the board's digits, the keypad and the clock beside it are.
            return text("su_hint_n").arg("n", std::to_string(hints_remaining));
        case Difficulty::Hard:
        case Difficulty::Expert:
            break;
    }
    return text("su_hint");
}

LocalizedText cell_label(std::size_t row, std::size_t column) {
    return text("su_cell_a11y").arg("row", std::to_string(row)).arg("col", std::to_string(column));
}

LocalizedText key_label(std::uint8_t digit) { return text("su_key_a11y").arg("n", std::to_string(digit)); }

}  // namespace sudoku
