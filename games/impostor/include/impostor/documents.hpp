#pragma once
// The game's three documents in the preference store, through the game kit's envelope: the match
// ("impostor.v2", the fourteen stored fields of `Game`), the settings ("impostor.settings") and the
// feedback switches ("impostor.feedback", the kit's `GameSettings`). Reading is strict (every field
// required, exact types and widths, no trailing text); unknown keys are skipped.

#include "impostor/model.hpp"
#include "qel_json/codec.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace impostor {

inline constexpr std::string_view kSaveKey = "impostor.v2";
inline constexpr std::string_view kSettingsKey = "impostor.settings";
inline constexpr std::string_view kFeedbackKey = "impostor.feedback";

// The highest word-list language; a larger stored index reads as it.
inline constexpr std::uint64_t kLastLanguage = 5;
// The longest player name in characters: what the settings card's name field takes.
inline constexpr std::uint32_t kLongestName = 32;
// The longest word, category title or previous word of a match that is resumed, in characters: well
// above every word (23) and title (25) of the shipped lists, and far below what holds up the card
// and the result view while the text is laid out.
inline constexpr std::size_t kLongestWord = 64;

// The word language a locale code suggests: "es" 1, "fr" 2, "de" 3, "it" 4, "pt" 5 (by its first two
// bytes), anything else 0.
std::uint64_t language_for_locale(std::string_view locale);
// The settings without a stored document: one impostor, no hint, categories 1 to 12, the locale's
// language.
Settings default_settings(std::string_view locale);
// Settings as the game uses them: language at most 5, roles 1 or 2, an empty enabled list as 1 to 12.
Settings repaired(Settings settings);
// Whether a stored match may be played on for a screen opened with `home_players`: its words no
// longer than `kLongestWord` besides the rules' own checks.
bool resumable(const Game& game, std::uint64_t home_players);
// A resumable match as it is played on: each name cut after `kLongestName` characters, as the name
// field cuts what is typed or pasted into it.
Game admitted(Game game);

}  // namespace impostor

// The phase as its name, a string in exactly this spelling.
template <>
struct qel_json::Codec<impostor::Phase> {
    static impostor::Phase read(Reader& reader);
    static void write(Writer& writer, impostor::Phase phase);
};

template <>
struct qel_json::Codec<impostor::Settings> {
    static impostor::Settings read(Reader& reader);
    static void write(Writer& writer, const impostor::Settings& settings);
};

template <>
struct qel_json::Codec<impostor::Game> {
    static impostor::Game read(Reader& reader);
    static void write(Writer& writer, const impostor::Game& game);
};
