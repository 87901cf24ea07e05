#include "solitaire/texts.hpp"

#include "gamekit/clock.hpp"
#include "solitaire/catalog_entries.hpp"

namespace solitaire {

namespace {

constinit const qel_localization::Catalog kTextCatalog{"solitaire", "en", detail::catalog_entries};

}  // namespace

const qel_localization::Catalog& catalog() { return kTextCatalog; }

LocalizedText text(const char* key) { return qel_localization_ui::localized(kTextCatalog, key); }

std::string resolved(std::string_view key) {
    return qel_localization_ui::resolve(qel_localization_ui::localized(kTextCatalog, key));
}

LocalizedText title() { return text("nav_solitaire"); }

std::string time_text(double seconds) {
    return gamekit::clock_text(gamekit::whole_seconds(seconds), {.hours = true});
}

}  // namespace solitaire
