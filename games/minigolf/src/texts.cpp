#include "minigolf/texts.hpp"

#include "gamekit/texts.hpp"
#include "minigolf/catalog_entries.hpp"

namespace minigolf {

namespace {

// Constant-initialised, so a text asked for while other statics are still being built finds it.
constinit const qel_localization::Catalog kGolfCatalog{"minigolf", "en", detail::catalog_entries};

LocalizedText golf_kit_text(const char* name) { return qel_localization_ui::localized(gamekit::catalog(), name); }

}  // namespace

const qel_localization::Catalog& catalog() { return kGolfCatalog; }

LocalizedText title() { return qel_localization_ui::localized(kGolfCatalog, key::nav_minigolf); }

LocalizedText rules() { return qel_localization_ui::localized(kGolfCatalog, key::minigolf_rules); }

LocalizedText player_name(const Game& game, std::size_t player) {
    if (game.humans == 1 && game.count == 2 && player == 1) return gamekit::label_party_computer();
    return golf_kit_text("party_player").arg("n", static_cast<std::int64_t>(player) + 1);
}

LocalizedText turn_text(const Game& game) {
    return golf_kit_text("party_turn").arg("player", qel_localization_ui::resolve(player_name(game, game.turn)));
}

LocalizedText outcome_text(const Game& game) {
    std::vector<std::size_t> best = winners(game);
    if (best.size() == 1)
        return golf_kit_text("party_wins").arg("player", qel_localization_ui::resolve(player_name(game, best.front())));
    return gamekit::label_party_draw();
}

LocalizedText score_text(std::uint32_t score) {
    return golf_kit_text("party_count").arg("n", static_cast<std::int64_t>(score));
}

}  // namespace minigolf
