#include "moles/texts.hpp"

#include <cmath>

#include "gamekit/texts.hpp"
#include "moles/catalog_entries.hpp"
#include "moles/draw.hpp"

namespace moles {

namespace {

// Constant-initialised, so a text asked for while other statics are still being built finds it.
constinit const qel_localization::Catalog kTextCatalog{"moles", "en", detail::catalog_entries};

LocalizedText party(std::string_view key) { return qel_localization_ui::localized(gamekit::catalog(), key); }

std::string resolved(const LocalizedText& text) { return qel_localization_ui::resolve(text); }

std::int64_t number(std::size_t value) { return static_cast<std::int64_t>(value); }

}  // namespace

const qel_localization::Catalog& catalog() { return kTextCatalog; }

LocalizedText text(std::string_view key) { return qel_localization_ui::localized(kTextCatalog, key); }

LocalizedText title() { return text(key::nav_moles); }

LocalizedText rules() { return text(key::party_moles_rules); }

LocalizedText count_text(std::int64_t n) { return party("party_count").arg("n", n); }

LocalizedText player_name(const Match& match, std::size_t colour) {
    if (match.players == 1 && colour == 1) return party("party_computer");
    return party("party_player").arg("n", number(colour + 1));
}

std::string winner_text(const Match& match) {
    const std::vector<std::size_t> leaders = match.leaders();
    if (leaders.size() != 1) return resolved(party("party_draw"));
    return resolved(party("party_wins").arg("player", resolved(player_name(match, leaders[0]))));
}

std::string status_text(const Match& match) {
    if (match.finished) return winner_text(match);
    if (match.countdown > 0) {
        return resolved(party("arena_countdown").arg("n", shown_seconds(match.countdown)));
    }
    return resolved(party("party_status_detail")
                        .arg("status", resolved(party("party_everyone_plays")))
                        .arg("detail", resolved(text(key::party_moles_race))));
}

std::string selection_text(const Match& match, std::size_t cursor) {
    const std::size_t hole = cursor % kHoles;
    LocalizedText state = party("party_empty");
    const std::uint8_t cell = match.cells[hole];
    // The state names the mole by its colour's place, the computer's as "Player 2" too.
    if (!match.finished && !(match.countdown > 0) && cell != 0) state = party("party_player").arg("n", number(cell));
    return resolved(party("party_selection")
                        .arg("row", static_cast<std::int64_t>(std::floor(HOLES[hole].y)) + 1)
                        .arg("column", static_cast<std::int64_t>(std::floor(HOLES[hole].x)) + 1)
                        .arg("state", resolved(state)));
}

std::string series_text(const Match& match, std::size_t colour) {
    return resolved(party("party_series_score")
                        .arg("player", resolved(player_name(match, colour)))
                        .arg("wins", static_cast<std::int64_t>(match.round_wins[colour % kColours])));
}

}  // namespace moles
