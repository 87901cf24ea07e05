#include "impostor/texts.hpp"

#include <algorithm>
#include <utility>

#include "gamekit/texts.hpp"
#include "impostor/catalog_entries.hpp"
#include "qel/panic.hpp"

namespace impostor {

namespace {

// Constant-initialised, so a text asked for while other statics are still being built finds it.
constinit const qel_localization::Catalog kTextCatalog{"impostor", "en", detail::catalog_entries};

bool blank(const std::string& name) {
    // The white space of names typed in a field: ASCII and the no-break and ideographic spaces.
    static constexpr std::string_view kSpaces[] = {" ", "\t", "\n", "\r", "\v", "\f", "\u00a0", "\u3000", "\u2009"};
    std::string_view rest = name;
    while (!rest.empty()) {
        auto found = std::find_if(std::begin(kSpaces), std::end(kSpaces),
                                  [&](std::string_view space) { return rest.starts_with(space); });
        if (found == std::end(kSpaces)) return false;
        rest.remove_prefix(found->size());
    }
    return true;
}

}  // namespace

const qel_localization::Catalog& catalog() { return kTextCatalog; }

LocalizedText text(const char* key) { return qel_localization_ui::localized(kTextCatalog, key); }

LocalizedText text(const char* key, const char* name, std::string value) {
    return text(key).arg(name, std::move(value));
}

LocalizedText title() { return text("nav_impostor"); }

LocalizedText numbered_player(std::uint64_t player) {
    return qel_localization_ui::localized(gamekit::catalog(), "party_player")
        .arg("n", static_cast<std::int64_t>(player + 1));
}

std::string player_name(const Game& game, std::uint64_t player) {
    if (player >= game.count || player >= game.names.size()) {
        throw qel::Panic("impostor: player " + std::to_string(player) + " is not in the match");
    }
    const std::string& name = game.names[player];
    if (!blank(name)) return name;
    return qel_localization_ui::resolve(numbered_player(player));
}

}  // namespace impostor
