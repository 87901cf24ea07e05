#include "tictactoe/texts.hpp"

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

}  // namespace tictactoe
