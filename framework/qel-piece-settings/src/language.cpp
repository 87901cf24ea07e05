// The language and theme choices.

#include "qel_piece_settings/language.hpp"

#include <cstdlib>
#include <memory>

#include "qel_core/environment/ambient.hpp"
#include "qel_core/tree/functions.hpp"
#include "qel_localization/localizer.hpp"
#include "qel_localization_ui/localized.hpp"
#include "qel_piece_settings/state.hpp"
#include "qel_reactive/runtime.hpp"

namespace qel_piece_settings {

namespace {

constexpr std::uint8_t kColorSchemeFeature = 40;

ThemeChoice default_theme() { return ThemeChoice::System; }
std::string default_locale_code() { return std::string(); }

const qel_part_preferences::TypedPreference<ThemeChoice> kThemePreference{"qel.appearance", &default_theme,
                                                                          "QEL_THEME"};
const qel_part_preferences::TypedPreference<std::string> kLocalePreference{"qel.locale", &default_locale_code,
                                                                           "QEL_LOCALE"};

bool variable_set(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0';
}

void apply_theme(ThemeChoice choice) {
    if (qel_core::supports(kColorSchemeFeature) == qel_core::tree::Support::NotOffered) return;
    // The choices carry the colour scheme's own numbers.
    qel_core::apply_color_scheme(static_cast<qel_core::ColorScheme>(choice));
}

// Runs `action` with every value of `signal` after the one it holds now.
template <class T, class F>
void on_later_values(qel_reactive::Signal<T> signal, F action) {
    auto seen = std::make_shared<bool>(false);
    qel_reactive::Effect([signal, seen, action] {
        T value = signal.get();
        if (!*seen) {
            *seen = true;
            return;
        }
        qel_reactive::untrack([&] { action(value); });
    });
}

}  // namespace

std::string theme_name(ThemeChoice choice) {
    switch (choice) {
        case ThemeChoice::Light:
            return "light";
        case ThemeChoice::Dark:
            return "dark";
        case ThemeChoice::System:
            break;
    }
    return "system";
}

std::optional<ThemeChoice> theme_from_name(std::string_view text) {
    if (text == "light") return ThemeChoice::Light;
    if (text == "dark") return ThemeChoice::Dark;
    if (text == "system") return ThemeChoice::System;
    return std::nullopt;
}

const qel_part_preferences::TypedPreference<ThemeChoice>& theme_descriptor() { return kThemePreference; }
const qel_part_preferences::TypedPreference<std::string>& locale_descriptor() { return kLocalePreference; }
qel_reactive::Signal<ThemeChoice> theme_preference() { return kThemePreference.signal(); }
qel_reactive::Signal<std::string> locale_preference() { return kLocalePreference.signal(); }

const LanguageTable& app_languages() {
    static const LanguageTable table = {
        {"ar", "العربية"},
        {"de", "Deutsch"},
        {"en", "English"},
        {"es", "Español"},
        {"fr", "Français"},
        {"hi", "हिन्दी"},
        {"id", "Bahasa Indonesia"},
        {"it", "Italiano"},
        {"ja", "日本語"},
        {"ko", "한국어"},
        {"pt-BR", "Português (Brasil)"},
        {"ru", "Русский"},
        {"zh-CN", "简体中文"},
    };
    return table;
}

SettingsRow preference_picker(const qel_part_preferences::TypedPreference<std::string>& preference, Text title,
                              std::vector<std::pair<std::string, Text>> options) {
    auto codes = std::make_shared<std::vector<std::string>>();
    std::vector<Text> labels;
    for (auto& [code, label] : options) {
        codes->push_back(std::move(code));
        labels.push_back(std::move(label));
    }
    qel_reactive::Signal<std::string> value = preference.signal();
    std::string current = value.get_untracked();
    std::uint64_t index = 0;
    for (std::size_t i = 0; i < codes->size(); ++i) {
        if ((*codes)[i] == current) {
            index = i;
            break;
        }
    }
    auto selected = qel_reactive::with_owner(qel_reactive::root_owner(),
                                             [&] { return qel_reactive::Signal<std::uint64_t>(index); });

    // A pick stores the option's code; an equal code is not written again.
    on_later_values(selected, [codes, value](std::uint64_t picked) {
        if (picked >= codes->size()) return;
        const std::string& code = (*codes)[picked];
        if (value.get_untracked() != code) value.set(code);
    });
    // A change of the preference moves the selection; an unknown code leaves it where it is.
    on_later_values(value, [codes, selected](const std::string& code) {
        for (std::size_t i = 0; i < codes->size(); ++i) {
            if ((*codes)[i] != code) continue;
            if (selected.get_untracked() != i) selected.set(i);
            return;
        }
    });

    SettingsRow row = choice(std::move(title), std::move(labels), selected, false);
    row.element_id = ElementId(keyed_id("pref", preference.key));
    return row;
}

SettingsRow language_picker(const LanguageTable& table) {
    apply_environment_overrides();
    std::vector<std::pair<std::string, Text>> options;
    options.emplace_back(std::string(),
                         qel_localization_ui::text_from_localized(qel_localization_ui::theme_system_text()));
    for (const auto& [code, name] : table) options.emplace_back(code, Text(name));
    SettingsRow row = preference_picker(
        kLocalePreference, qel_localization_ui::text_from_localized(qel_localization_ui::settings_language_text()),
        std::move(options));
    row.element_id = ElementId::from_static("language_picker");
    return row;
}

void apply_environment_overrides() {
    SettingsThreadState& thread = thread_state();
    if (thread.overrides_applied) return;
    thread.overrides_applied = true;
    if (!thread.startup_locale) {
        thread.startup_locale = qel_reactive::untrack([] { return qel_localization::locale_signal().get(); });
    }
    qel_reactive::Signal<ThemeChoice> theme = theme_preference();
    if (!variable_set("QEL_THEME")) apply_theme(theme.get_untracked());
    qel_reactive::Signal<std::string> locale = locale_preference();
    if (!variable_set("QEL_LOCALE")) {
        std::string stored = locale.get_untracked();
        if (!stored.empty()) apply_locale(stored);
    }
    qel_reactive::with_owner(qel_reactive::root_owner(), [&] {
        on_later_values(theme, [](ThemeChoice choice) { apply_theme(choice); });
        on_later_values(locale, [](const std::string& code) { apply_locale(code); });
    });
}

void apply_locale(std::string_view code) {
    if (!code.empty()) {
        qel_localization::set_locale(code);
        return;
    }
    const std::optional<std::string>& startup = thread_state().startup_locale;
    std::string back =
        startup ? *startup : qel_reactive::untrack([] { return qel_localization::locale_signal().get(); });
    qel_localization::set_locale(back);
}

}  // namespace qel_piece_settings
