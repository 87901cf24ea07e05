#include "pool/texts.hpp"

#include <cmath>

#include "gamekit/texts.hpp"
#include "pool/catalog_entries.hpp"

namespace pool {

namespace {

// Constant-initialised, so a text asked for while other statics are still being built finds it.
constinit const qel_localization::Catalog kPoolCatalog{"pool", "en", detail::catalog_entries};

LocalizedText kit_text(std::string_view key) { return qel_localization_ui::localized(gamekit::catalog(), key); }

std::string resolved(const LocalizedText& text) { return qel_localization_ui::resolve(text); }

}  // namespace

const qel_localization::Catalog& catalog() { return kPoolCatalog; }

LocalizedText text(std::string_view key) { return qel_localization_ui::localized(kPoolCatalog, key); }

LocalizedText title() { return text(key::nav_pool); }

LocalizedText rules() { return text(key::arena_pool_rules); }

LocalizedText controls() { return text(key::arena_pool_controls); }

LocalizedText group_caption(std::size_t player) {
    return text(player == 0 ? key::arena_pool_solids : key::arena_pool_stripes);
}

LocalizedText player_name(const Game& game, std::size_t player) {
    if (player >= game.humans) return kit_text("party_computer");
    return kit_text("party_player").arg("n", static_cast<std::int64_t>(player + 1));
}

LocalizedText count_text(std::int64_t n) { return kit_text("party_count").arg("n", n); }

std::string result_title(const Game& game) {
    const std::vector<std::size_t> won = game.winners();
    if (won.size() != 1) return resolved(kit_text("party_draw"));
    return resolved(kit_text("party_wins").arg("player", resolved(player_name(game, won[0]))));
}

std::string status_text(const ScreenState& state) {
    const Game& game = state.game;
    if (game.finished) return result_title(game);
    if (game.countdown > 0) {
        return resolved(kit_text("arena_countdown").arg("n", static_cast<std::int64_t>(std::ceil(game.countdown))));
    }
    const std::string turn = resolved(
        kit_text("party_turn").arg("player", resolved(player_name(game, static_cast<std::size_t>(game.turn)))));
    if (!game.moving && state.falling.empty()) return turn;
    return resolved(
        kit_text("party_status_detail").arg("status", turn).arg("detail", resolved(text(key::arena_rolling))));
}

}  // namespace pool
