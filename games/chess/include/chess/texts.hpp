#pragma once
// The game's own texts, catalog "chess" in the app's thirteen locales (English the default). Each
// function gives an unresolved text that follows a change of language at its next read.

#include "qel_localization/localizer.hpp"
#include "qel_localization_ui/localized.hpp"

#include <string>
#include <string_view>

namespace chess {

using qel_localization_ui::LocalizedText;
using qel_localization_ui::resolve_owned;

const qel_localization::Catalog& catalog();
// A key of the catalog: one of the constants of `key` (catalog_entries.hpp).
LocalizedText text(std::string_view key);
// "Chess".
LocalizedText title();
LocalizedText clock_text(std::string digits, std::string minutes);
LocalizedText piece_text(std::string kind, std::string side);
LocalizedText square_text(std::string occupant, std::string square);

}  // namespace chess
