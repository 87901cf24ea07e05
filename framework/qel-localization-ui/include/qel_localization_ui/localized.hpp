#pragma once
// A text that names a catalog message instead of holding the words. Every resolution reads the
// active locale with tracking, so a label or title built from it follows a change of language
// without being rebuilt.

#include "qel_pieces/text.hpp"
#include "qel_localization/localizer.hpp"

#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace qel_localization_ui {

struct LocalizedText {
    std::string key;
    qel_localization::LocalizedArgs arguments;
    // The package catalog that holds the key; null for an app or framework key.
    const qel_localization::Catalog* catalog = nullptr;

    // Adds one message argument (a repeated name keeps the later value).
    LocalizedText&& arg(std::string name, qel_localization::LocalizedArg value) && {
        arguments.emplace_back(std::move(name), std::move(value));
        return std::move(*this);
    }
};

// A key of a package catalog; the catalog is registered first so its bundles exist.
LocalizedText localized(const qel_localization::Catalog& catalog, std::string_view key);
// A key of the app catalog or the framework catalog.
LocalizedText core_text(std::string_view key);

// The text in the active locale; subscribes the running effect or memo to the locale.
std::string resolve(const LocalizedText& text);
std::string resolve_owned(LocalizedText text);

// Installs the app catalog, chooses the active locale and sets the layout direction from it.
void install_app(std::span<const qel_localization::CatalogEntry> table, std::string_view default_locale);

LocalizedText settings_text();
LocalizedText about_source_text();
LocalizedText theme_system_text();
LocalizedText about_privacy_text();
LocalizedText about_website_text();
LocalizedText settings_done_text();
LocalizedText about_licenses_text();
LocalizedText settings_language_text();
LocalizedText about_acknowledgements_text();

// A dynamic text that resolves afresh on every read.
qel_pieces::Text text_from_localized(LocalizedText text);

}  // namespace qel_localization_ui

// The pieces' name for the localised text.
namespace qel_pieces {

using qel_localization_ui::text_from_localized;

}  // namespace qel_pieces
