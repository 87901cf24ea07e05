#include "matchthree/texts.hpp"

#include <algorithm>
#include <string>

#include "matchthree/catalog_entries.hpp"

namespace matchthree {

namespace {

// Constant-initialised, so a text asked for while other statics are still being built finds it.
constinit const qel_localization::Catalog kTextCatalog{"matchthree", "en", detail::catalog_entries};

const char* goal_key(GoalKind kind) {
    switch (kind) {
        case GoalKind::Collect:
            return "mt_need_circles";
        case GoalKind::Frost:
            return "mt_need_layers";
        case GoalKind::Score:
            break;
    }
    return "mt_need_points";
}

}  // namespace

const qel_localization::Catalog& catalog() { return kTextCatalog; }

LocalizedText text(const char* key) { return qel_localization_ui::localized(kTextCatalog, key); }

LocalizedText level_name(std::uint64_t level) {
    return text(LEVELS[std::min<std::uint64_t>(level, kLevelCount - 1)].label.data());
}

std::optional<std::string> unmet_goal_text(std::vector<GoalProgress>::const_iterator& at,
                                           std::vector<GoalProgress>::const_iterator end) {
    while (at != end && at->met()) ++at;
    if (at == end) return std::nullopt;
    const GoalProgress& goal = *at++;
    // The count in plain decimal, as the header's score and goal counts are; the catalogs read it
    // as a number to choose the plural form.
    return qel_localization_ui::resolve(text(goal_key(goal.kind)).arg("n", std::to_string(goal.need - goal.have)));
}

std::vector<std::string> unmet_goal_texts(const std::vector<GoalProgress>& goals) {
    std::vector<std::string> texts;
    auto at = goals.cbegin();
    while (std::optional<std::string> next = unmet_goal_text(at, goals.cend())) texts.push_back(std::move(*next));
    return texts;
}

}  // namespace matchthree
