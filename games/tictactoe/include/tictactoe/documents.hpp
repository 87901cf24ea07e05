#pragma once
// Tic-Tac-Toe's two stored documents: the match ("tictactoe.v1") and the settings
// ("tictactoe.settings", the game kit's `GameSettings`). The match is one compact JSON object with
// the nine members of `Match` in their order, or an array of them in that order (the last two,
// `round_wins` and `recorded`, may be left out in both forms: four zeros and false). Integers are
// range-checked against their fields and the arrays hold exactly 4 scores, 9 cells and 4 round wins.

#include "tictactoe/model.hpp"
#include "gamekit/settings.hpp"
#include "qel_json/codec.hpp"

#include <cstdint>
#include <optional>
#include <string_view>

namespace tictactoe {

inline constexpr std::string_view kSaveKey = "tictactoe.v1";
inline constexpr std::string_view kSettingsKey = "tictactoe.settings";

// The player count a home-screen count plays as: 1 for 0, else at most 2.
std::uint64_t players_for(std::uint64_t home_count);

// The match the screen opens with: the stored one when it reads, is consistent and was made for
// the same player count, else a new match with no round wins; either way with a finished round
// that was stored uncounted now counted. `restored` tells which.
struct Opening {
    Match match;
    bool restored = false;
};
Opening opening_match(std::optional<Match> stored, std::uint64_t home_count);

// Reads both documents through the game kit (an unreadable one is reported and set aside there)
// and decides as above; the settings default to the app-wide feedback switches.
struct OpenedDocuments {
    gamekit::GameSettings settings;
    bool settings_stored = false;
    Opening opening;
};
OpenedDocuments open_documents(std::uint64_t home_count);

}  // namespace tictactoe

template <>
struct qel_json::Codec<tictactoe::Match> {
    static tictactoe::Match read(Reader& reader);
    static void write(Writer& writer, const tictactoe::Match& match);
};
