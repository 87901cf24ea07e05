#include "samething/texts.hpp"

#include "gamekit/texts.hpp"
#include "samething/catalog_entries.hpp"

namespace samething {

namespace {

// Constant-initialised, so a text asked for while other statics are still being built finds it.
constinit const qel_localization::Catalog kSameThingCatalog{"samething", "en", detail::catalog_entries};

LocalizedText party_text(const char* name) { return qel_localization_ui::localized(gamekit::catalog(), name); }

}  // namespace

const qel_localization::Catalog& catalog() { return kSameThingCatalog; }

LocalizedText title() { return qel_localization_ui::localized(kSameThingCatalog, key::nav_samething); }

LocalizedText rules() { return qel_localization_ui::localized(kSameThingCatalog, key::samething_rules); }

LocalizedText player_name(const Game& game, std::size_t player) {
    if (game.humans == 1 && player == 1) return gamekit::label_party_computer();
    return party_text("party_player").arg("n", static_cast<std::int64_t>(player) + 1);
}

std::string series_line(const Game& game, std::size_t player) {
    return qel_localization_ui::resolve(party_text("party_series_score")
                                            .arg("player", qel_localization_ui::resolve(player_name(game, player)))
                                            .arg("wins", static_cast<std::int64_t>(game.scores[player])));
}

LocalizedText status_text(const Game& game) {
    if (game.is_over()) return outcome_text(game);
    return party_text("party_status_detail").arg("status", series_line(game, 0)).arg("detail", series_line(game, 1));
}

LocalizedText outcome_text(const Game& game) {
    std::vector<std::size_t> best = winners(game);
    if (best.size() == 1)
        return party_text("party_wins").arg("player", qel_localization_ui::resolve(player_name(game, best.front())));
    return gamekit::label_party_draw();
}

LocalizedText score_text(std::uint64_t score) {
    return party_text("party_count").arg("n", static_cast<std::int64_t>(score));
}

}  // namespace samething
