#pragma once
// The game's own texts, catalog "fruitmerge" in the app's thirteen locales: its name, its rules and
// the Sweep command. Each function gives an unresolved text, which follows a change of language.

#include "qel_localization/localizer.hpp"
#include "qel_localization_ui/localized.hpp"

#include <cstdint>
#include <string>

namespace fruitmerge {

using qel_localization_ui::LocalizedText;

const qel_localization::Catalog& catalog();

// "Fruit Merge".
LocalizedText title();
// The instructions card's one paragraph.
LocalizedText rules_text();
// "Sweep".
LocalizedText sweep_label();
// A number shown on the board or a card, in the current locale (the kit's "party_count").
std::string number_text(std::uint64_t n);

}  // namespace fruitmerge
