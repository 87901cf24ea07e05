#pragma once
// The game's own texts, catalog "blockblast" in the app's thirteen locales (English the default).
// Each text function gives an unresolved text, so whatever shows it follows a change of language at
// its next read; `name_text` resolves at once, for the praise a placement starts.

#include "blockblast/model.hpp"
#include "qel_localization/localizer.hpp"
#include "qel_localization_ui/localized.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace blockblast {

using qel_localization_ui::LocalizedText;

// One descriptor for the whole program: the localiser tells catalogs apart by address.
const qel_localization::Catalog& catalog();

// A key of the catalog: one of the constants of `key` (catalog_entries.hpp).
LocalizedText text(std::string_view key);

// "Block Blast": the game's name on its tile, its page and its help card.
LocalizedText title();

// "Easy" and "Every set of three pieces can be placed." on the difficulty picker.
LocalizedText difficulty_name(Difficulty difficulty);
LocalizedText difficulty_detail(Difficulty difficulty);

// The key resolved now in the current locale, with the argument "n" when one is given: the `Namer`
// the screen hands to the board view.
std::string name_text(std::string_view key, std::optional<std::int64_t> n);

}  // namespace blockblast
