// The app's settings. The settings piece installs the content (general: language; sound: the games'
// sounds and vibrations; records: resetting every game's records) and tells the home screen how to
// open it.

#include <memory>
#include <optional>
#include <utility>

#include "gamekit/texts.hpp"
#include "qel_core/menu/menu.hpp"
#include "qel_localization/localizer.hpp"
#include "qel_localization_ui/localized.hpp"
#include "qel_part_preferences/typed.hpp"
#include "qel_piece_settings/language.hpp"
#include "qel_piece_settings/model.hpp"
#include "qel_piece_settings/state.hpp"
#include "qel_pieces/modifiers.hpp"
#include "qel_reactive/signal.hpp"
#include "qel_core/tree/element_id.hpp"
#include "quindle/app.hpp"

QEL_DECLARE_ELEMENT_ID("quindle", "3.0.3", "reset_records", false);

namespace quindle {

namespace {

namespace settings = qel_piece_settings;
using qel_localization_ui::core_text;
using qel_localization_ui::text_from_localized;

constexpr std::string_view kBuildNumber = "109";
constexpr std::string_view kWebsite = "https://tollivar.org/quindle";
constexpr std::string_view kSourceRepository = "https://github.com/tollivar/quindle";

bool quindle_switch_default() { return true; }

// The app-wide switches a game's own switches start from; the game kit reads the same keys, so
// both share one signal.
constexpr qel_part_preferences::TypedPreference<bool> kGamesSounds{"games.sounds", quindle_switch_default,
                                                                   std::nullopt};
constexpr qel_part_preferences::TypedPreference<bool> kGamesVibrations{"games.vibrations", quindle_switch_default,
                                                                       std::nullopt};

settings::Text app_text(std::string_view key) { return text_from_localized(core_text(key)); }

settings::About app_about() {
    settings::About about = settings::About::make();
    about.version = std::string(kVersion);
    about.build = std::string(kBuildNumber);
    about.links.push_back(
        settings::AboutLink{text_from_localized(qel_localization_ui::about_website_text()), std::string(kWebsite)});
    about.links.push_back(settings::AboutLink{text_from_localized(qel_localization_ui::about_source_text()),
                                              std::string(kSourceRepository)});
    return about;
}

}  // namespace

settings::SettingsRow reset_records_row(LocalizedText title) {
    return settings::action(text_from_localized(std::move(title)), [] { reset_all_records(); });
}

settings::Preferences app_preferences() {
    settings::SettingsGroup general("general", app_text("settings_general"));
    general = std::move(general).row(settings::language_picker(settings::app_languages()));

    settings::SettingsGroup sound("sound", app_text("settings_sound"));
    sound.icon = settings::icon_named("prefs_sound");
    settings::SettingsSection switches;
    switches.footer = app_text("settings_sound_footer");
    switches = std::move(switches)
                   .row(settings::toggle(text_from_localized(gamekit::label_gk_sounds()), kGamesSounds))
                   .row(settings::toggle(text_from_localized(gamekit::label_gk_vibrations()), kGamesVibrations));
    sound = std::move(sound).section(std::move(switches));

    settings::SettingsGroup records("records", app_text("settings_records"));
    records.icon = settings::icon_named("prefs_records");
    records = std::move(records).row(reset_records_row(core_text("settings_reset_records"))
                                         .subtitle_text(app_text("settings_reset_records_caption"))
                                         .destructive()
                                         .confirm(app_text("settings_reset_records_confirm"))
                                         .with_element_id(qel_pieces::ElementId::from_static("reset_records")));

    settings::Preferences preferences;
    preferences.own_window = qel_piece_settings::OwnWindow::Automatic;
    return std::move(preferences)
        .about(app_about())
        .group(std::move(general))
        .group(std::move(sound))
        .group(std::move(records));
}

std::vector<qel_core::menu::MenuItem> app_menus() {
    using qel_core::menu::MenuAction;
    using qel_core::menu::StandardAction;
    MenuAction preferences;
    preferences.label = qel_localization::tr("qel_preferences");
    preferences.element_id = "menu_preferences";
    preferences.accelerator = qel_core::menu::Accelerator{.key = ",", .primary = true};
    preferences.standard_action = StandardAction::Preferences;
    MenuAction about;
    about.label = qel_localization_ui::resolve(
        qel_localization_ui::core_text("qel_about_app").arg("app", std::string("Quindle")));
    about.element_id = "menu_about";
    about.standard_action = StandardAction::About;
    qel_core::menu::MenuSubmenu help;
    help.title = qel_localization::tr("qel_help");
    help.kind = qel_core::menu::StandardMenu::Help;
    help.items = {std::move(preferences), std::move(about)};
    return {std::move(help)};
}

void install_app_menus() {
    // The settings have registered the commands that open the preferences and About; the menus
    // take them, and are made again in the new language when it changes.
    qel_reactive::Effect([] { qel_core::menu::apply_app_menus(app_menus()); });
}

AppSettings install_app_settings() {
    settings::set_build_identity(std::string(kVersion), std::string(kBuildNumber));
    std::shared_ptr<settings::SettingsState> state = app_preferences().install();
    install_app_menus();
    AppSettings result;
    result.uses_own_window = state != nullptr && state->uses_own_window();
    result.open = [] { (void)settings::open(); };
    return result;
}

}  // namespace quindle
