#include "solitaire/texts.hpp"

#include <string>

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

std::string time_text(double seconds) { return gamekit::clock_text(gamekit::whole_seconds(seconds), {.hours = true}); }

LocalizedText stats_line(DrawMode mode, std::uint32_t won, std::uint32_t played) {
    return text(mode == DrawMode::One ? "sol_stats_one" : "sol_stats_three")
        .arg("won", std::to_string(won))
        .arg("played", std::to_string(played));
}

LocalizedText record_text(std::uint32_t won, std::uint32_t played, std::uint32_t streak) {
    return text("sol_record")
        .arg("won", std::to_string(won))
        .arg("played", std::to_string(played))
        .arg("streak", std::to_string(streak));
}

}  // namespace solitaire
