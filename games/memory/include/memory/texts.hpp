#pragma once
// The game's own texts, catalog "memory" in the app's thirteen locales (English the default), and
// the texts the screen builds from them and from the game kit's party texts. The functions giving a
// `LocalizedText` leave it unresolved, so whatever shows it follows a change of language at its next
// read; those giving a string resolve now, in the active locale (with tracking, inside an effect).

#include "memory/model.hpp"
#include "memory/play.hpp"
#include "qel_localization/localizer.hpp"
#include "qel_localization_ui/localized.hpp"

#include <cstddef>
#include <string>
#include <string_view>

namespace memory {

using qel_localization_ui::LocalizedText;

// One descriptor for the whole program: the localiser tells catalogs apart by address.
const qel_localization::Catalog& catalog();

// A key of the catalog (see memory::key).
LocalizedText text(std::string_view key);

// "Memory": the game's name on its tile, its page and its instructions card.
LocalizedText title();
// The rules paragraph of the instructions card.
LocalizedText rules();

// Seat 1 of a one-human match is "Computer"; every other seat s is "Player {s + 1}".
LocalizedText seat_name(const Match& match, std::size_t seat);

// "{player} wins!" for a single leader, else "It's a draw!".
std::string result_text(const Match& match);
// The result once finished, else "{player}'s turn".
std::string status_text(const Match& match);
// A series row: "{player}: {wins}".
std::string series_text(const Match& match, std::size_t seat);

// The selected card for the board's accessible value and the selection label: "Row 2, column 1:
// Face down" ("Matched" once collected, "Card {face + 1}" while it is up).
std::string card_description(const Play& play);

}  // namespace memory
