#pragma once
// The solitaire documents in the preference store, through the game kit. A document that does not
// read is set aside by the kit ("save.<key>.unreadable") and reads as none.

#include "solitaire/records.hpp"
#include "solitaire/rules.hpp"
#include "solitaire/save.hpp"

#include <optional>
#include <string_view>

namespace solitaire {

inline constexpr std::string_view kGameKey = "solitaire.v1";
inline constexpr std::string_view kSettingsKey = "solitaire.settings";
inline constexpr std::string_view kStatsKey = "solitaire.stats";

// Stores the game under the key, or null while no game is on the table (a deal is pending).
void save_game(std::string_view key, const Game* game);
// The stored game document; none when nothing, null or an unreadable text is stored.
std::optional<SaveState> load_saved_game(std::string_view key);

}  // namespace solitaire
