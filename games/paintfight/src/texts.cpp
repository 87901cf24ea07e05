#include "paintfight/texts.hpp"

#include <cmath>
#include <vector>

#include "gamekit/texts.hpp"
#include "paintfight/catalog_entries.hpp"

namespace paintfight {

namespace {

// Constant-initialised, so a text asked for while other statics are still being built finds it.
constinit const qel_localization::Catalog kTextCatalog{"paintfight", "en", detail::catalog_entries};

std::int64_t whole(double value) { return static_cast<std::int64_t>(value); }

}  // namespace

const qel_localization::Catalog& catalog() { return kTextCatalog; }

LocalizedText text(std::string_view key) { return qel_localization_ui::localized(kTextCatalog, key); }

LocalizedText kit(std::string_view key) { return qel_localization_ui::localized(gamekit::catalog(), key); }

LocalizedText title() { return text(key::nav_paintfight); }

LocalizedText rules() { return text(key::arena_paint_rules); }

LocalizedText seat_name(const Game& game, std::size_t seat) {
    if (seat >= game.humans) return kit("party_computer");
    return kit("party_player").arg("n", static_cast<std::int64_t>(seat + 1));
}

LocalizedText result_text(const Game& game) {
    const std::vector<std::size_t> leaders = game.leaders();
    if (leaders.size() != 1) return kit("party_draw");
    return kit("party_wins").arg("player", qel_localization_ui::resolve(seat_name(game, leaders[0])));
}

std::string status_text(const Game& game) {
    if (game.finished) return qel_localization_ui::resolve(result_text(game));
    if (game.countdown > 0)
        return qel_localization_ui::resolve(kit("arena_countdown").arg("n", whole(std::ceil(game.countdown))));
    const std::string left = qel_localization_ui::resolve(
        text(key::arena_remaining).arg("seconds", whole(std::ceil(ROUND_SECONDS - game.elapsed))));
    return qel_localization_ui::resolve(kit("party_status_detail")
                                            .arg("status", qel_localization_ui::resolve(kit("party_everyone_plays")))
                                            .arg("detail", left));
}

double painted_share(std::uint32_t cells) {
    return std::round(static_cast<double>(cells) * 1000.0 / static_cast<double>(CELL_COUNT)) / 10.0;
}

LocalizedText share_text(double share) { return kit("party_area_percent").arg("n", share); }

}  // namespace paintfight
