#include "breakout/texts.hpp"

#include <string>

#include "breakout/catalog_entries.hpp"

namespace breakout {

namespace {

// Constant-initialised, so a text asked for while other statics are still being built finds it.
constinit const qel_localization::Catalog kTextCatalog{"breakout", "en", detail::catalog_entries};

}  // namespace

const qel_localization::Catalog& catalog() { return kTextCatalog; }

LocalizedText text(std::string_view key) { return qel_localization_ui::localized(kTextCatalog, key); }

LocalizedText title() { return text(key::nav_breakout); }

// Plain decimal, as the score and level counters and the card's score are.
LocalizedText level_clear(std::int32_t level) { return text(key::bk_level_clear).arg("n", std::to_string(level)); }

LaunchHints launch_hints() {
    return {qel_localization_ui::resolve(text(key::bk_tap_to_launch)),
            qel_localization_ui::resolve(text(key::bk_drag_to_move))};
}

}  // namespace breakout
