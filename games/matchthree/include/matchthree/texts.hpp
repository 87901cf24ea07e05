#pragma once
// The game's own texts, catalog "matchthree" in the app's thirteen locales (English the default):
// the levels' names, the goals still missing and the themes' names.

#include "matchthree/model.hpp"
#include "qel_localization/localizer.hpp"
#include "qel_localization_ui/localized.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace matchthree {

using qel_localization_ui::LocalizedText;

// One descriptor for the whole program: the localiser tells catalogs apart by address.
const qel_localization::Catalog& catalog();

// A key of the catalog, unresolved.
LocalizedText text(const char* key);

// The name of level `level` (clamped to 5), unresolved.
LocalizedText level_name(std::uint64_t level);

// From `at`, the text of the next goal still unmet ("7 ice layers"), resolved in the current
// locale; `at` is left just past it. None when no unmet goal remains.
std::optional<std::string> unmet_goal_text(std::vector<GoalProgress>::const_iterator& at,
                                           std::vector<GoalProgress>::const_iterator end);
// The texts of every unmet goal, in goal order.
std::vector<std::string> unmet_goal_texts(const std::vector<GoalProgress>& goals);

}  // namespace matchthree
