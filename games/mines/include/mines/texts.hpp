#pragma once
// The game's own texts, catalog "mines" in the app's thirteen locales (English the default), and the
// two counters of the status row. Each text function gives an unresolved text, so whatever shows it
// follows a change of language at its next read.

#include "mines/model.hpp"
#include "qel_localization/localizer.hpp"
#include "qel_localization_ui/localized.hpp"

#include <cstdint>
#include <string>

namespace mines {

using qel_localization_ui::LocalizedText;

// One descriptor for the whole program: the localiser tells catalogs apart by address.
const qel_localization::Catalog& catalog();

// A key of the catalog.
LocalizedText text(const char* key);

// "Mines": the game's name on its tile, its page and its instructions card.
LocalizedText title();

// "Easy", "Medium", "Hard".
LocalizedText difficulty_name(Difficulty difficulty);
// "9 × 9 · 10 mines".
LocalizedText board_detail(const BoardSize& size);
// "Won 3 of 7".
LocalizedText record_line(std::uint32_t won, std::uint32_t played);

// Whole seconds (clamped to 0 .. 4294967295) as minutes, a colon and two-digit seconds: 0:07,
// 12:45, 62:05 (minutes are never wrapped into hours).
std::string time_text(double seconds);
// The mines-left counter: mines minus flags, with a minus sign below zero.
std::string mines_left_text(const Board& board);

}  // namespace mines
