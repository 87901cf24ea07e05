#pragma once
// The game's own texts, catalog "basketball" in the app's thirteen locales, and the party texts the
// screen builds from them and from the game kit's: player names, the player cards with their badges,
// the series, the result and the board's status. A `LocalizedText` stays unresolved, so what shows
// it follows a change of language; a string is resolved now.

#include "basketball/model.hpp"
#include "gamekit/multiplayer.hpp"
#include "gamekit/party_cards.hpp"
#include "qel_localization/localizer.hpp"
#include "qel_localization_ui/localized.hpp"
#include "qel_pieces/piece.hpp"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace basketball {

using qel_localization_ui::LocalizedText;

const qel_localization::Catalog& catalog();
LocalizedText text(std::string_view key);

// "Basketball Hoops".
LocalizedText title();
LocalizedText rules();

// A score or a count in the kit's count format ("12").
LocalizedText count_text(std::uint64_t n);

// "Player {n}" for a human seat, else "Computer".
LocalizedText player_name(const Game& game, std::size_t seat);

// The badge of a seat's card: Turn or Waiting in play; Winner for a single leader, else Finished.
gamekit::PartyBadge card_badge(const Game& game, std::size_t seat);

// One player card per seat of [first, last), in seat order.
std::vector<qel_pieces::BoxedPiece> player_cards(const Game& game, std::size_t first, std::size_t last);

// One series entry per seat of [first, last): the name, the round wins, the seat's colour (the kit's
// series row resolves the name when it builds the line).
std::vector<gamekit::party::SeriesEntry> series_lines(const Game& game, std::size_t first, std::size_t last);

// "{player} wins!" for a single leader, else "It's a draw!".
std::string result_title(const Game& game);
// The board's accessible value: the result, a countdown, or whose turn it is.
std::string status_text(const Game& game);

}  // namespace basketball
