#include "qel_localization_ui/localized.hpp"

#include <memory>

#include "qel_core/environment/ambient.hpp"
#include "qel_reactive/reactive.hpp"

namespace qel_localization_ui {

LocalizedText localized(const qel_localization::Catalog& catalog, std::string_view key) {
    qel_localization::ensure_catalog(catalog);
    return LocalizedText{std::string(key), {}, &catalog};
}

LocalizedText core_text(std::string_view key) { return LocalizedText{std::string(key), {}, nullptr}; }

std::string resolve(const LocalizedText& text) {
    std::string locale = qel_localization::locale_signal().get();
    if (text.catalog != nullptr) {
        return qel_localization::format_catalog(*text.catalog, locale, text.key, text.arguments);
    }
    return qel_localization::format_app(locale, text.key, text.arguments);
}

std::string resolve_owned(LocalizedText text) { return resolve(text); }

void install_app(std::span<const qel_localization::CatalogEntry> table, std::string_view default_locale) {
    qel_localization::install_app(qel_localization::AppCatalog{table, default_locale});
    std::string locale = qel_localization::locale_signal().get_untracked();
    qel_core::set_layout_rtl(qel_core::locale_is_rtl(locale));
    // The direction follows the language in force: choosing Arabic in the settings mirrors the
    // window at once, and choosing another language turns it back.
    qel_reactive::with_owner(qel_reactive::root_owner(), [] {
        qel_reactive::Effect([] {
            const bool rtl = qel_core::locale_is_rtl(qel_localization::locale_signal().get());
            if (rtl == qel_core::layout_is_rtl()) return;
            qel_core::set_layout_rtl(rtl);
            qel_core::layout_direction_changed();
        });
    });
}

LocalizedText settings_text() { return core_text("qel_settings"); }
LocalizedText about_source_text() { return core_text("qel_about_source"); }
LocalizedText theme_system_text() { return core_text("qel_theme_system"); }
LocalizedText about_privacy_text() { return core_text("qel_about_privacy"); }
LocalizedText about_website_text() { return core_text("qel_about_website"); }
LocalizedText settings_done_text() { return core_text("qel_settings_done"); }
LocalizedText about_licenses_text() { return core_text("qel_about_licenses"); }
LocalizedText settings_language_text() { return core_text("qel_settings_language"); }
LocalizedText about_acknowledgements_text() { return core_text("qel_about_acknowledgements"); }

qel_pieces::Text text_from_localized(LocalizedText text) {
    auto shared = std::make_shared<const LocalizedText>(std::move(text));
    return qel_pieces::Text::dynamic([shared] { return resolve(*shared); });
}

}  // namespace qel_localization_ui
