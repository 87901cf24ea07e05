#pragma once
// The game's own texts, catalog "pipes" in the app's thirteen locales (English the default), and the
// texts the screen derives from the board: the status line, the two counters and the selection
// line. Text functions give unresolved texts, so whatever shows them follows a change of language at
// its next read; the selection line is resolved when it is asked for, as its side names are.

#include "pipes/model.hpp"
#include "qel_localization/localizer.hpp"
#include "qel_localization_ui/localized.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pipes {

using qel_localization_ui::LocalizedText;

// One descriptor for the whole program: the localiser tells catalogs apart by address.
const qel_localization::Catalog& catalog();

// A key of the catalog (`pipes::key::…`).
LocalizedText text(std::string_view key);

// "Pipes": the game's name on its tile, its page and its instructions card.
LocalizedText title();

// "Connect every pipe to the gold source." while unsolved, "All connected!" once solved.
LocalizedText status_text(const Flood& flood);
// The move count in decimal.
std::string moves_text(const Board& board);
// Reached tiles over all tiles: "12 / 25".
std::string connected_text(const Board& board, const Flood& flood);
// The names of the open sides of a mask, north, east, south, west, joined with ", ": "right, down".
std::string open_side_names(std::uint8_t mask);
// "Row 1, column 1: right, down. Unlocked." for the selected tile (empty for an index off the
// board).
std::string selection_text(const Board& board, std::uint64_t selection);
// The best entry on the result card: the count in decimal, or "—" when there is none.
std::string best_text(const std::optional<std::uint32_t>& best);

// The four paragraphs of the instructions card, in order.
std::array<LocalizedText, 4> instructions();

}  // namespace pipes
