#include "charades/texts.hpp"

#include <string>

#include "charades/catalog_entries.hpp"
#include "gamekit/texts.hpp"

namespace charades {

namespace {

// Constant-initialised, so a text asked for while other statics are still being built finds it.
constinit const qel_localization::Catalog kTextCatalog{"charades", "en", detail::catalog_entries};

}  // namespace

const qel_localization::Catalog& catalog() { return kTextCatalog; }

LocalizedText text(std::string_view key) { return qel_localization_ui::localized(kTextCatalog, key); }

LocalizedText kit_text(std::string_view key) { return qel_localization_ui::localized(gamekit::catalog(), key); }

LocalizedText title() { return text(key::nav_charades); }

// Plain decimal, as every other number of the game is (the rounds played on the settings card over
// the deck list, the round's clock and score); the catalogs read the count as a number to choose
// the plural form.
LocalizedText deck_meta(std::uint64_t count, std::uint64_t best) {
    return text(key::ch_deck_meta).arg("count", std::to_string(count)).arg("best", std::to_string(best));
}

LocalizedText card_label(std::string_view word) { return text(key::ch_card_a11y).arg("word", std::string(word)); }

// The seconds in plain decimal, as the rounds played beside them on the settings card are; the
// catalogs read them as a number to choose the plural form.
LocalizedText seconds(std::uint32_t n) { return text(key::ch_seconds).arg("n", std::to_string(n)); }

}  // namespace charades
