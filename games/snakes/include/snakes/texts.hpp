#pragma once
// The game's own texts, catalog "snakes" in the app's thirteen locales (English the default), and
// the texts the screen builds from them and from the game kit's party texts. A `LocalizedText`
// stays unresolved, so what shows it follows a change of language; a string is resolved now.

#include "snakes/model.hpp"
#include "qel_localization/localizer.hpp"
#include "qel_localization_ui/localized.hpp"

#include <cstddef>
#include <string>
#include <string_view>

namespace snakes {

using qel_localization_ui::LocalizedText;

// One descriptor for the whole program: the localiser tells catalogs apart by address.
const qel_localization::Catalog& catalog();
LocalizedText text(std::string_view key);

// "Snakes".
LocalizedText title();
// The rules paragraph of the instructions card.
LocalizedText rules();
// "In" or the kit's "Out" on a seat's card.
LocalizedText presence(bool alive);
// "Player n" for a person's seat, "Computer" for the computer's.
LocalizedText seat_name(const Game& game, std::size_t seat);
// "Player 2 wins!" for a sole survivor, else "It's a draw!".
std::string result_text(const Game& game);
// The round's state: its result once over, the countdown's second before play, else "Everyone plays".
std::string status_text(const Game& game);

}  // namespace snakes
