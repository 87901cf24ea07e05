#include "solitaire/texts.hpp"

#include <cmath>
#include <cstdio>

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
    const double whole = std::floor(seconds);
    std::uint32_t s = 0;
    if (whole >= 4294967295.0) {
        s = 4294967295u;
    } else if (whole > 0) {
        s = static_cast<std::uint32_t>(whole);
    }
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%u:%02u", s / 60, s % 60);
    return buffer;
}

}  // namespace solitaire
