#pragma once
// The game's own texts, catalog "tictactoe" in the app's thirteen locales (English the default).
// Each function gives an unresolved text, so whatever shows it follows a change of language at its
// next read. The shared party texts (turns, results, player names, cards) come from the game kit.

#include "gamekit/multiplayer.hpp"
#include "gamekit/canvas.hpp"

#include "qel_localization/localizer.hpp"
#include "qel_localization_ui/localized.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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

struct Match;

// What the screen shows of a match, from the game kit's party texts. Participant 1 is "Computer"
// in the one-person mode, else "Player 2"; participant 0 is "Player 1".
LocalizedText participant_name(const Match& match, std::size_t participant);
// The result of a finished round, resolved: "Player 1 wins!", "Computer wins!", or "It's a draw!"
// unless exactly one participant leads.
std::string outcome_text(const Match& match);
// The status line, resolved: the outcome once the round is over, else "Player 1's turn" and so on.
std::string status_text(const Match& match);
// The status line's and the title's colour: the colour of the participant to move, white once the
// round is over.
gamekit::Rgba status_color(const Match& match);
// The selected cell described, resolved: "Row 2, column 3: Ring".
std::string selection_text(const Match& match, std::size_t selection);
// The player cards' badges, one per participant: Turn and Waiting while the round runs; Winner for
// a single leader and Finished for everyone else once it is over.
std::vector<gamekit::PartyBadge> badges(const Match& match);

}  // namespace tictactoe
