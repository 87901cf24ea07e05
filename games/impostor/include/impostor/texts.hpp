#pragma once
// The game's own texts, catalog "impostor" in the app's thirteen locales (English the default), and
// the players' names as every view shows them.

#include "impostor/model.hpp"
#include "qel_localization/localizer.hpp"
#include "qel_localization_ui/localized.hpp"

#include <cstdint>
#include <string>

namespace impostor {

using qel_localization_ui::LocalizedText;

// One descriptor for the whole program: the localiser tells catalogs apart by address.
const qel_localization::Catalog& catalog();
// A key of the catalog, unresolved.
LocalizedText text(const char* key);
// The key with one text argument.
LocalizedText text(const char* key, const char* name, std::string value);
// The game's title, "nav_impostor".
LocalizedText title();

// The kit's "Player { $n }" for player index `player` (n = index + 1), unresolved.
LocalizedText numbered_player(std::uint64_t player);
// The name the player typed when it holds anything but white space, else `numbered_player`,
// resolved. An index beyond the match is a programming error.
std::string player_name(const Game& game, std::uint64_t player);

}  // namespace impostor
