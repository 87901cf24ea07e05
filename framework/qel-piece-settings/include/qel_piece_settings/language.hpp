#pragma once
// The two app-wide choices the settings piece owns as typed preferences: the interface language
// ("qel.locale", overridden by QEL_LOCALE) and the theme ("qel.appearance", overridden by
// QEL_THEME); the language picker row; applying the stored choices once per thread at start.

#include "qel_part_preferences/typed.hpp"
#include "qel_piece_settings/model.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qel_piece_settings {

enum class ThemeChoice : std::uint8_t { Light = 0, Dark = 1, System = 2 };

std::string theme_name(ThemeChoice choice);
std::optional<ThemeChoice> theme_from_name(std::string_view text);

}  // namespace qel_piece_settings

namespace qel_part_preferences {
template <>
struct Codec<qel_piece_settings::ThemeChoice> {
    static std::string encode(qel_piece_settings::ThemeChoice value) { return qel_piece_settings::theme_name(value); }
    static std::optional<qel_piece_settings::ThemeChoice> decode(std::string_view text) {
        return qel_piece_settings::theme_from_name(text);
    }
};
}  // namespace qel_part_preferences

namespace qel_piece_settings {

// The descriptors of the piece's own preferences.
const qel_part_preferences::TypedPreference<ThemeChoice>& theme_descriptor();
const qel_part_preferences::TypedPreference<std::string>& locale_descriptor();
qel_reactive::Signal<ThemeChoice> theme_preference();
qel_reactive::Signal<std::string> locale_preference();

// (locale code, native language name).
using LanguageTable = std::vector<std::pair<std::string, std::string>>;
// The thirteen languages of the app's catalogs, in the order the picker lists them.
const LanguageTable& app_languages();

// A Choice row bound to a text preference: picking an option stores its code, a change of the
// preference moves the selection.
SettingsRow preference_picker(const qel_part_preferences::TypedPreference<std::string>& preference, Text title,
                              std::vector<std::pair<std::string, Text>> options);
// The language row: "follow the system" first, then one option per table pair.
SettingsRow language_picker(const LanguageTable& table);

// Applies the stored theme and language once per thread (unless the variables override them) and
// starts the watchers that apply later changes.
void apply_environment_overrides();
// A code applies that locale; the empty code goes back to the locale current at start.
void apply_locale(std::string_view code);

}  // namespace qel_piece_settings
