#include "fruitmerge/texts.hpp"

#include "fruitmerge/catalog_entries.hpp"
#include "gamekit/texts.hpp"

namespace fruitmerge {

namespace {

// Constant-initialised, so a text asked for while other statics are still being built finds it.
constinit const qel_localization::Catalog kTextCatalog{"fruitmerge", "en", detail::catalog_entries};

LocalizedText text(std::string_view key) { return qel_localization_ui::localized(kTextCatalog, key); }

}  // namespace

const qel_localization::Catalog& catalog() { return kTextCatalog; }

LocalizedText title() { return text(key::nav_fruitmerge); }

LocalizedText rules_text() { return text(key::fruitmerge_rules); }

LocalizedText sweep_label() { return text(key::fruitmerge_sweep); }

std::string number_text(std::uint64_t n) {
    return qel_localization_ui::resolve(
        qel_localization_ui::localized(gamekit::catalog(), "party_count").arg("n", static_cast<std::int64_t>(n)));
}

}  // namespace fruitmerge
