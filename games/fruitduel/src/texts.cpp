#include "fruitduel/texts.hpp"

#include <algorithm>

#include "fruitduel/catalog_entries.hpp"
#include "gamekit/texts.hpp"

namespace fruitduel {

namespace {

// Constant-initialised, so a text asked for while other statics are still being built finds it.
constinit const qel_localization::Catalog kFruitDuelCatalog{"fruitduel", "en", detail::catalog_entries};

LocalizedText duel_kit_text(const char* name) { return qel_localization_ui::localized(gamekit::catalog(), name); }

}  // namespace

const qel_localization::Catalog& catalog() { return kFruitDuelCatalog; }

LocalizedText title() { return qel_localization_ui::localized(kFruitDuelCatalog, key::nav_fruitduel); }

LocalizedText rules_text() { return qel_localization_ui::localized(kFruitDuelCatalog, key::fruitduel_rules); }

LocalizedText board_hint() { return gamekit::label_party_everyone_plays(); }

LocalizedText player_name(const Game& game, std::uint64_t player) {
    if (game.humans == 1 && game.count == 2 && player == 1) return gamekit::label_party_computer();
    return duel_kit_text("party_player").arg("n", static_cast<std::int64_t>(player) + 1);
}

LocalizedText score_text(std::uint32_t score) {
    return duel_kit_text("party_count").arg("n", static_cast<std::int64_t>(score));
}

std::vector<std::size_t> winners(const Game& game) {
    std::size_t players = std::min<std::uint64_t>(game.count, kMaxPlayers);
    std::uint32_t top = 0;
    for (std::size_t i = 0; i < players; ++i) top = std::max(top, game.scores[i]);
    std::vector<std::size_t> best;
    for (std::size_t i = 0; i < players; ++i) {
        if (game.scores[i] == top) best.push_back(i);
    }
    return best;
}

LocalizedText outcome_text(const Game& game) {
    std::vector<std::size_t> best = winners(game);
    if (best.size() == 1) {
        return duel_kit_text("party_wins").arg("player", qel_localization_ui::resolve(player_name(game, best.front())));
    }
    return gamekit::label_party_draw();
}

}  // namespace fruitduel
