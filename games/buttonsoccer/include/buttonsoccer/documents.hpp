#pragma once
// The stored documents: the match under "buttonsoccer.v2" (the match record itself, as
// `Game::json_record` describes it; points and velocities as {"x": .., "y": ..} objects or [x, y]
// arrays, the formations' points as [x, y] arrays only) and the kit's `GameSettings` under
// "buttonsoccer.settings". A match is played on only when it passes the load check and was started
// for the count of humans the screen opens with (`playable`).

#include "buttonsoccer/model.hpp"

#include <cstdint>
#include <optional>
#include <string_view>

namespace buttonsoccer {

inline constexpr std::string_view kMatchKey = "buttonsoccer.v2";
inline constexpr std::string_view kSettingsKey = "buttonsoccer.settings";
inline constexpr std::string_view kFormationsAsset = "buttonsoccer/formations.json";

// The match to play on from a stored one, or none: the load check and the count of humans, then
// the clamps of `admitted`.
std::optional<Game> playable(const Game& stored, std::uint64_t humans);

}  // namespace buttonsoccer
