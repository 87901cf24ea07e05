#pragma once
// The game's own texts, catalog "sirtet" in the app's thirteen locales (English the default). Each
// function gives an unresolved text, so whatever shows it follows a change of language at its next
// read. The shared card texts come from the game kit's catalog.

#include "qel_localization/localizer.hpp"
#include "qel_localization_ui/localized.hpp"

#include <cstdint>
#include <string_view>

namespace sirtet {

using qel_localization_ui::LocalizedText;

// One descriptor for the whole program: the localiser tells catalogs apart by address.
const qel_localization::Catalog& catalog();

// A key of the catalog: one of the constants of `key` (catalog_entries.hpp).
LocalizedText text(std::string_view key);

// "Sirtet": the game's name on its tile, its page and its instructions card.
LocalizedText title();

// The banner of a clear of `rows` rows: "SINGLE", "DOUBLE", "TRIPLE", and "SIRTET!" from four rows.
LocalizedText clear_banner_text(std::uint64_t rows);

}  // namespace sirtet
