#include "buttonsoccer/texts.hpp"

#include "buttonsoccer/catalog_entries.hpp"
#include "gamekit/texts.hpp"

namespace buttonsoccer {

namespace {

// Constant-initialised, so a text asked for while other statics are still being built finds it.
constinit const qel_localization::Catalog kSoccerCatalog{"buttonsoccer", "en", detail::catalog_entries};

LocalizedText kit_text(const char* name) { return qel_localization_ui::localized(gamekit::catalog(), name); }

}  // namespace

const qel_localization::Catalog& catalog() { return kSoccerCatalog; }

LocalizedText title() { return qel_localization_ui::localized(kSoccerCatalog, key::nav_buttonsoccer); }

LocalizedText rules() { return qel_localization_ui::localized(kSoccerCatalog, key::buttonsoccer_rules); }

LocalizedText seat_name(std::uint64_t player) {
    return kit_text("party_player").arg("n", static_cast<std::int64_t>(player) + 1);
}

LocalizedText player_name(const Game& game, std::uint64_t player) {
    if (game.humans == 1 && game.count == 2 && player == 1) return gamekit::label_party_computer();
    return seat_name(player);
}

LocalizedText turn_text(const Game& game) {
    return kit_text("party_turn").arg("player", qel_localization_ui::resolve(player_name(game, game.turn)));
}

LocalizedText outcome_text(const Game& game) {
    if (game.count == 1) return gamekit::label_gk_game_over();
    std::vector<std::uint64_t> best = game.winners();
    if (best.size() == 1)
        return kit_text("party_wins").arg("player", qel_localization_ui::resolve(player_name(game, best.front())));
    return gamekit::label_party_draw();
}

LocalizedText goals_text(std::uint32_t goals) {
    return kit_text("party_count").arg("n", static_cast<std::int64_t>(goals));
}

}  // namespace buttonsoccer
