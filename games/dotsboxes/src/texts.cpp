#include "dotsboxes/texts.hpp"

#include "dotsboxes/catalog_entries.hpp"
#include "gamekit/texts.hpp"

namespace dotsboxes {

namespace {

// Constant-initialised, so a text asked for while other statics are still being built finds it.
constinit const qel_localization::Catalog kTextCatalog{"dotsboxes", "en", detail::catalog_entries};

LocalizedText kit_text(const char* name) { return qel_localization_ui::localized(gamekit::catalog(), name); }

}  // namespace

const qel_localization::Catalog& catalog() { return kTextCatalog; }

LocalizedText title() { return qel_localization_ui::localized(kTextCatalog, key::nav_dotsboxes); }

LocalizedText rules() { return qel_localization_ui::localized(kTextCatalog, key::dotsboxes_rules); }

LocalizedText player_name(const Game& game, std::uint32_t player) {
    if (game.humans == 1 && game.count == 2 && player == 1) return gamekit::label_party_computer();
    return kit_text("party_player").arg("n", static_cast<std::int64_t>(player) + 1);
}

LocalizedText turn_text(const Game& game) {
    return kit_text("party_turn").arg("player", qel_localization_ui::resolve(player_name(game, game.turn)));
}

LocalizedText outcome_text(const Game& game) {
    std::vector<std::uint32_t> best = winners(game);
    if (best.size() == 1)
        return kit_text("party_wins").arg("player", qel_localization_ui::resolve(player_name(game, best.front())));
    return gamekit::label_party_draw();
}

LocalizedText score_text(std::uint32_t score) {
    return kit_text("party_count").arg("n", static_cast<std::int64_t>(score));
}

}  // namespace dotsboxes
