#include "sirtet/texts.hpp"

#include "sirtet/catalog_entries.hpp"

namespace sirtet {

namespace {

// Constant-initialised, so a text asked for while other statics are still being built finds it.
constinit const qel_localization::Catalog kTextCatalog{"sirtet", "en", detail::catalog_entries};

}  // namespace

const qel_localization::Catalog& catalog() { return kTextCatalog; }

LocalizedText text(std::string_view key) { return qel_localization_ui::localized(kTextCatalog, key); }

LocalizedText title() { return text(key::nav_sirtet); }

LocalizedText clear_banner_text(std::uint64_t rows) {
    switch (rows) {
        case 0:
        case 1:
            return text(key::st_clear_single);
        case 2:
            return text(key::st_clear_double);
        case 3:
            return text(key::st_clear_triple);
        default:
            return text(key::st_clear_sirtet);
    }
}

}  // namespace sirtet
