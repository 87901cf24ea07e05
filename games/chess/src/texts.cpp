#include "chess/texts.hpp"

#include <utility>

#include "chess/catalog_entries.hpp"

namespace chess {

namespace {

// Constant-initialised, so a text asked for while other statics are still being built finds it.
constinit const qel_localization::Catalog kTextCatalog{"quindle_chess", "en", detail::catalog_entries};

}  // namespace

const qel_localization::Catalog& catalog() { return kTextCatalog; }

LocalizedText text(std::string_view key) { return qel_localization_ui::localized(kTextCatalog, key); }

LocalizedText title() { return text(key::nav_chess); }

LocalizedText clock_text(std::string digits, std::string minutes) {
    return text(key::chess_clock).arg("digits", std::move(digits)).arg("minutes", std::move(minutes));
}

LocalizedText piece_text(std::string kind, std::string side) {
    return text(key::chess_piece).arg("kind", std::move(kind)).arg("side", std::move(side));
}

LocalizedText square_text(std::string occupant, std::string square) {
    return text(key::chess_square).arg("occupant", std::move(occupant)).arg("square", std::move(square));
}

}  // namespace chess
