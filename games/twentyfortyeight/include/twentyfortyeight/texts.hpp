#pragma once
// The game's own texts, catalog "twentyfortyeight" in the app's thirteen locales (English the
// default). Each function gives an unresolved text, so whatever shows it follows a change of
// language at its next read. The shared card texts come from the game kit's catalog.

#include "qel_localization/localizer.hpp"
#include "qel_localization_ui/localized.hpp"
#include "twentyfortyeight/model.hpp"

#include <cstdint>
#include <string_view>

namespace twentyfortyeight {

using qel_localization_ui::LocalizedText;

// One descriptor for the whole program: the localiser tells catalogs apart by address.
const qel_localization::Catalog& catalog();

// A key of the catalog: one of the constants of `key` (catalog_entries.hpp).
LocalizedText text(std::string_view key);

// "2048": the game's name on its tile, its page and its instructions card.
LocalizedText title();

// The difficulty's name ("Easy") and its one-line description on the difficulty card.
LocalizedText difficulty_name(Difficulty difficulty);
LocalizedText difficulty_detail(Difficulty difficulty);

// "Undo (3)".
LocalizedText undo_label(std::int32_t undos_left);

}  // namespace twentyfortyeight
