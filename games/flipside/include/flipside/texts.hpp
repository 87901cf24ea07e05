#pragma once
// The game's own texts, catalog "flipside" in the app's thirteen locales (English the default), and
// the texts the screen shows of a match: the status line, the selected square's description, the
// final score and the disc counts. The shared card texts come from the game kit's catalog.

#include "flipside/rules.hpp"
#include "qel_localization/localizer.hpp"
#include "qel_localization_ui/localized.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace flipside {

using qel_localization_ui::LocalizedText;

// One descriptor for the whole program: the localiser tells catalogs apart by address.
const qel_localization::Catalog& catalog();

// A key of the catalog: one of the constants of `key` (catalog_entries.hpp).
LocalizedText text(std::string_view key);

// "Flipside": the tile's caption, the page's title and the instructions card's title.
LocalizedText title();

// "D3: Legal move": the column letter, the row number and the state, in this order.
LocalizedText selection_text(std::string_view column, std::uint64_t row, const LocalizedText& state);

// The status line, resolved in the current locale: the result when the match is over ("A draw!",
// "Black wins!", "White wins!" by the disc counts); else "White is thinking…" while the computer
// is to move in a solo match, otherwise whose move it is, after a pass inside the pass text.
std::string status_text(const SaveState& game, bool passed);
// The selected square described, resolved: Black or White when a disc stands there, Legal move
// when the side to move may play there, else Empty.
std::string selection_description(const Board& board, std::uint64_t selection);
// "Black 40 · White 24".
LocalizedText final_score(const Board& board);
// A side's disc count as a decimal number.
std::string count_text(std::uint64_t mask);

}  // namespace flipside
