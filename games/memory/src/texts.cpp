#include "memory/texts.hpp"

#include <cstdint>

#include "gamekit/texts.hpp"
#include "memory/catalog_entries.hpp"

namespace memory {

namespace {

// Constant-initialised, so a text asked for while other statics are still being built finds it.
constinit const qel_localization::Catalog kTextCatalog{"memory", "en", detail::catalog_entries};

LocalizedText party(std::string_view key) { return qel_localization_ui::localized(gamekit::catalog(), key); }

std::int64_t count(std::uint64_t value) { return static_cast<std::int64_t>(value); }

}  // namespace

const qel_localization::Catalog& catalog() { return kTextCatalog; }

LocalizedText text(std::string_view key) { return qel_localization_ui::localized(kTextCatalog, key); }

LocalizedText title() { return text(key::nav_memory); }

LocalizedText rules() { return text(key::party_memory_rules); }

LocalizedText seat_name(const Match& match, std::size_t seat) {
    if (match.players == 1 && seat == 1) return party("party_computer");
    return party("party_player").arg("n", count(seat + 1));
}

std::string result_text(const Match& match) {
    const SeatList leaders = match.leaders();
    if (leaders.size() != 1) return qel_localization_ui::resolve(party("party_draw"));
    return qel_localization_ui::resolve(
        party("party_wins").arg("player", qel_localization_ui::resolve(seat_name(match, leaders[0]))));
}

std::string status_text(const Match& match) {
    if (match.finished) return result_text(match);
    return qel_localization_ui::resolve(
        party("party_turn")
            .arg("player", qel_localization_ui::resolve(seat_name(match, static_cast<std::size_t>(match.turn)))));
}

std::string series_text(const Match& match, std::size_t seat) {
    return qel_localization_ui::resolve(party("party_series_score")
                                            .arg("player", qel_localization_ui::resolve(seat_name(match, seat)))
                                            .arg("wins", count(match.round_wins[seat % kMaxSeats])));
}

std::string card_description(const Play& play) {
    const std::uint64_t card = play.selection % kCards;
    const Match& match = play.match;
    LocalizedText state = text(key::party_hidden);
    if (match.matched[card]) {
        state = text(key::party_matched);
    } else if (match.first == card || match.second == card) {
        state = text(key::party_card_value).arg("n", count(match.cells[card] + 1u));
    }
    std::uint64_t row = 8;
    std::uint64_t column = card - 26;
    if (card < 3) {
        row = 1;
        column = card + 1;
    } else if (card < 27) {
        row = (card - 3) / 4 + 2;
        column = (card - 3) % 4 + 1;
    }
    return qel_localization_ui::resolve(party("party_selection")
                                            .arg("row", count(row))
                                            .arg("column", count(column))
                                            .arg("state", qel_localization_ui::resolve(state)));
}

}  // namespace memory
