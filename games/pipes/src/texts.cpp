#include "pipes/texts.hpp"

#include "pipes/catalog_entries.hpp"
#include "qel/panic.hpp"

namespace pipes {

namespace {

// Constant-initialised, so a text asked for while other statics are still being built finds it.
constinit const qel_localization::Catalog kTextCatalog{"pipes", "en", detail::catalog_entries};

}  // namespace

const qel_localization::Catalog& catalog() { return kTextCatalog; }

LocalizedText text(std::string_view key) { return qel_localization_ui::localized(kTextCatalog, key); }

LocalizedText title() { return text(key::nav_pipes); }

LocalizedText status_text(const Flood& flood) { return text(flood.is_solved() ? key::pp_solved : key::pp_goal); }

std::string moves_text(const Board& board) { return std::to_string(board.moves); }

std::string connected_text(const Board& board, const Flood& flood) {
    return std::to_string(flood.reached) + " / " + std::to_string(board.tile_count());
}

std::string open_side_names(std::uint8_t mask) {
    static constexpr std::array<std::string_view, 4> kNames = {key::pp_north, key::pp_east, key::pp_south,
                                                               key::pp_west};
    std::string names;
    for (Direction d : kDirections) {
        if ((mask & port_bit(d)) == 0) continue;
        if (!names.empty()) names += ", ";
        names += qel_localization_ui::resolve(text(kNames[static_cast<std::size_t>(d)]));
    }
    return names;
}

std::string selection_text(const Board& board, std::uint64_t selection) {
    const std::uint64_t n = board.size;
    if (n == 0) qel::panic("a board always has tiles");
    if (selection >= board.tiles.size()) return {};
    const bool locked = selection < board.locked.size() && board.locked[selection];
    // Row and column in plain decimal, as the rotation and connected counters above them are.
    return qel_localization_ui::resolve_owned(
        text(key::pp_selection)
            .arg("column", std::to_string(selection % n + 1))
            .arg("ports", open_side_names(board.tiles[selection]))
            .arg("row", std::to_string(selection / n + 1))
            .arg("state", qel_localization_ui::resolve(text(locked ? key::pp_locked : key::pp_unlocked))));
}

std::string best_text(const std::optional<std::uint32_t>& best) {
    return best ? std::to_string(*best) : std::string("\u2014");
}

std::array<LocalizedText, 4> instructions() {
    return {text(key::pp_help_goal), text(key::pp_help_controls), text(key::pp_help_locks), text(key::pp_help_keys)};
}

}  // namespace pipes
