#pragma once
// The game's own texts, catalog "moles" in the app's thirteen locales (English the default), and the
// texts the screen builds from them and from the game kit's party texts. The functions giving a
// `LocalizedText` leave it unresolved, so whatever shows it follows a change of language at its next
// read; those giving a string resolve now, in the active locale.

#include "moles/model.hpp"
#include "qel_localization/localizer.hpp"
#include "qel_localization_ui/localized.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace moles {

using qel_localization_ui::LocalizedText;

// One descriptor for the whole program: the localiser tells catalogs apart by address.
const qel_localization::Catalog& catalog();
LocalizedText text(std::string_view key);

// "Whack-a-Mole": the tile's caption, the page's title and the instructions card's.
LocalizedText title();
// The rules paragraph of the instructions card.
LocalizedText rules();

// The kit's "{ $n }", for scores and the countdown.
LocalizedText count_text(std::int64_t n);

// Colour 1 of a solo match is "Computer"; every other colour c is "Player {c + 1}".
LocalizedText player_name(const Match& match, std::size_t colour);

// "{player} wins!" for a single leader, else "It's a draw!".
std::string winner_text(const Match& match);

// The winner once finished, "Starting in {n}…" during the countdown, else the race line.
std::string status_text(const Match& match);

// The cursor's hole for the selection line and the board's accessible value: "Row {row}, column
// {column}: {state}", its state the mole's player while play runs, else "Empty".
std::string selection_text(const Match& match, std::size_t cursor);

// A series line of the result card: "{player}: {wins}".
std::string series_text(const Match& match, std::size_t colour);

}  // namespace moles
