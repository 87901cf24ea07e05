#include "tictactoe/texts.hpp"

#include <algorithm>

#include "gamekit/texts.hpp"
#include "tictactoe/catalog_entries.hpp"
#include "tictactoe/model.hpp"

namespace tictactoe {

namespace {

// Constant-initialised, so a text asked for while other statics are still being built finds it.
constinit const qel_localization::Catalog kTextCatalog{"tictactoe", "en", detail::catalog_entries};

}  // namespace

const qel_localization::Catalog& catalog() { return kTextCatalog; }

LocalizedText text(std::string_view key) { return qel_localization_ui::localized(kTextCatalog, key); }

LocalizedText title() { return text(key::nav_tictactoe); }

LocalizedText rules() { return text(key::party_ttt_rules); }

LocalizedText mark_name(std::uint8_t value) { return text(value == kRing ? key::party_ring : key::party_cross); }

LocalizedText wins_count(std::uint32_t n) { return text(key::party_wins_count).arg("n", static_cast<std::int64_t>(n)); }

namespace {

LocalizedText kit_text(std::string_view key) { return qel_localization_ui::localized(gamekit::catalog(), key); }

}  // namespace

LocalizedText participant_name(const Match& match, std::size_t participant) {
    if (participant == 1 && match.players == 1) return kit_text("party_computer");
    return kit_text("party_player").arg("n", static_cast<std::int64_t>(participant + 1));
}

std::string outcome_text(const Match& match) {
    std::vector<std::size_t> leaders = match.winners();
    if (leaders.size() != 1) return qel_localization_ui::resolve(kit_text("party_draw"));
    return qel_localization_ui::resolve(
        kit_text("party_wins").arg("player", qel_localization_ui::resolve(participant_name(match, leaders[0]))));
}

std::string status_text(const Match& match) {
    if (match.finished) return outcome_text(match);
    return qel_localization_ui::resolve(kit_text("party_turn")
                                            .arg("player", qel_localization_ui::resolve(participant_name(
                                                               match, static_cast<std::size_t>(match.turn)))));
}

gamekit::Rgba status_color(const Match& match) {
    if (match.finished || match.turn >= gamekit::PLAYER_COLORS.size()) return gamekit::Rgba{1, 1, 1, 1};
    return gamekit::PLAYER_COLORS[match.turn];
}

std::string selection_text(const Match& match, std::size_t selection) {
    std::size_t cell = selection % 9;
    std::uint8_t value = match.cells[cell];
    LocalizedText state = value == kCross || value == kRing ? mark_name(value) : kit_text("party_empty");
    return qel_localization_ui::resolve(kit_text("party_selection")
                                            .arg("row", static_cast<std::int64_t>(cell / 3 + 1))
                                            .arg("column", static_cast<std::int64_t>(cell % 3 + 1))
                                            .arg("state", qel_localization_ui::resolve(state)));
}

std::vector<gamekit::PartyBadge> badges(const Match& match) {
    std::size_t n = std::min<std::size_t>(match.participants(), match.scores.size());
    std::vector<gamekit::PartyBadge> result(n, gamekit::PartyBadge::Finished);
    if (!match.finished) {
        for (std::size_t i = 0; i < n; ++i) {
            result[i] = i == match.turn ? gamekit::PartyBadge::Turn : gamekit::PartyBadge::Waiting;
        }
        return result;
    }
    std::vector<std::size_t> leaders = match.winners();
    if (leaders.size() == 1) result[leaders[0]] = gamekit::PartyBadge::Winner;
    return result;
}

}  // namespace tictactoe
