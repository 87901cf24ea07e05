#include "snakes/texts.hpp"

#include <cmath>
#include <cstdint>

#include "gamekit/texts.hpp"
#include "snakes/catalog_entries.hpp"

namespace snakes {

namespace {

// Constant-initialised, so a text asked for while other statics are still being built finds it.
constinit const qel_localization::Catalog kTextCatalog{"snakes", "en", detail::catalog_entries};

LocalizedText party(std::string_view key) { return qel_localization_ui::localized(gamekit::catalog(), key); }

}  // namespace

const qel_localization::Catalog& catalog() { return kTextCatalog; }

LocalizedText text(std::string_view key) { return qel_localization_ui::localized(kTextCatalog, key); }

LocalizedText title() { return text(key::nav_snakes); }

LocalizedText rules() { return text(key::arena_snakes_rules); }

LocalizedText presence(bool alive) { return alive ? text(key::arena_alive) : gamekit::label_arena_out(); }

LocalizedText seat_name(const Game& game, std::size_t seat) {
    if (seat >= game.humans) return gamekit::label_party_computer();
    return party("party_player").arg("n", static_cast<std::int64_t>(seat) + 1);
}

std::string result_text(const Game& game) {
    const SeatList leaders = game.leaders();
    if (leaders.size() != 1) return qel_localization_ui::resolve(gamekit::label_party_draw());
    return qel_localization_ui::resolve(
        party("party_wins").arg("player", qel_localization_ui::resolve(seat_name(game, leaders[0]))));
}

std::string status_text(const Game& game) {
    if (game.finished) return result_text(game);
    if (game.countdown > 0) {
        return qel_localization_ui::resolve(
            party("arena_countdown").arg("n", static_cast<std::int64_t>(std::ceil(game.countdown))));
    }
    return qel_localization_ui::resolve(gamekit::label_party_everyone_plays());
}

}  // namespace snakes
