#include "basketball/texts.hpp"

#include <cmath>
#include <cstdint>

#include "basketball/catalog_entries.hpp"
#include "gamekit/multiplayer.hpp"
#include "gamekit/texts.hpp"
#include "qel/saturating.hpp"

namespace basketball {

namespace {

constinit const qel_localization::Catalog kTextCatalog{"basketball", "en", detail::catalog_entries};

LocalizedText party(std::string_view key) { return qel_localization_ui::localized(gamekit::catalog(), key); }

}  // namespace

LocalizedText count_text(std::uint64_t n) { return party("party_count").arg("n", static_cast<std::int64_t>(n)); }

const qel_localization::Catalog& catalog() { return kTextCatalog; }

LocalizedText text(std::string_view key) { return qel_localization_ui::localized(kTextCatalog, key); }

LocalizedText title() { return text(key::nav_basketball); }

LocalizedText rules() { return text(key::basketball_rules); }

LocalizedText player_name(const Game& game, std::size_t seat) {
    if (seat >= game.humans) return gamekit::label_party_computer();
    return party("party_player").arg("n", static_cast<std::int64_t>(seat + 1));
}

gamekit::PartyBadge card_badge(const Game& game, std::size_t seat) {
    if (!game.finished) return seat == game.turn ? gamekit::PartyBadge::Turn : gamekit::PartyBadge::Waiting;
    const std::vector<std::size_t> top = game.leaders();
    return top.size() == 1 && top[0] == seat ? gamekit::PartyBadge::Winner : gamekit::PartyBadge::Finished;
}

std::vector<qel_pieces::BoxedPiece> player_cards(const Game& game, std::size_t first, std::size_t last) {
    std::vector<qel_pieces::BoxedPiece> cards;
    for (std::size_t seat = first; seat < last && seat < kMaxPlayers; ++seat) {
        // The card makes room for a two-digit score, so it keeps its width as the baskets count up.
        cards.push_back(gamekit::multiplayer::player_card(player_name(game, seat), count_text(game.scores[seat]),
                                                          count_text(88), seat, card_badge(game, seat), std::nullopt));
    }
    return cards;
}

std::vector<gamekit::party::SeriesEntry> series_lines(const Game& game, std::size_t first, std::size_t last) {
    std::vector<gamekit::party::SeriesEntry> lines;
    for (std::size_t seat = first; seat < last && seat < kMaxPlayers; ++seat) {
        lines.push_back({.player = player_name(game, seat), .wins = game.round_wins[seat], .seat = seat});
    }
    return lines;
}

std::string result_title(const Game& game) {
    const std::vector<std::size_t> top = game.leaders();
    if (top.size() != 1) return qel_localization_ui::resolve(gamekit::label_party_draw());
    return qel_localization_ui::resolve(
        party("party_wins").arg("player", qel_localization_ui::resolve(player_name(game, top[0]))));
}

std::string status_text(const Game& game) {
    if (game.finished) return result_title(game);
    if (game.countdown > 0) {
        return qel_localization_ui::resolve(
            party("arena_countdown").arg("n", qel::saturating_cast<std::int64_t>(std::ceil(game.countdown))));
    }
    return qel_localization_ui::resolve(
        party("party_turn").arg("player", qel_localization_ui::resolve(player_name(game, game.turn))));
}

}  // namespace basketball
