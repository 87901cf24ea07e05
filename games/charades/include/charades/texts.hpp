#pragma once
// The game's own texts, catalog "charades" in the app's thirteen locales (English the default).
// Each function gives an unresolved text, so whatever shows it follows a change of language.

#include "qel_localization/localizer.hpp"
#include "qel_localization_ui/localized.hpp"

#include <cstdint>
#include <string_view>

namespace charades {

using qel_localization_ui::LocalizedText;

const qel_localization::Catalog& catalog();
// A key of the catalog: one of the constants of `key` (catalog_entries.hpp).
LocalizedText text(std::string_view key);
// A key of the game kit's catalog ("gk_done", ...).
LocalizedText kit_text(std::string_view key);

// "Charades": the tile's caption and the page's title.
LocalizedText title();
// "40 cards · Best 7".
LocalizedText deck_meta(std::uint64_t count, std::uint64_t best);
// "Card: Giraffe", the play canvas's accessible label.
LocalizedText card_label(std::string_view word);
// "60 seconds".
LocalizedText seconds(std::uint32_t n);

}  // namespace charades
