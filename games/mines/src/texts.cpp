#include "mines/texts.hpp"

#include <cmath>

#include "gamekit/clock.hpp"
#include "mines/catalog_entries.hpp"

namespace mines {

namespace {

// Constant-initialised, so a text asked for while other statics are still being built finds it.
constinit const qel_localization::Catalog kTextCatalog{"mines", "en", detail::catalog_entries};

}  // namespace

const qel_localization::Catalog& catalog() { return kTextCatalog; }

LocalizedText text(const char* key) { return qel_localization_ui::localized(kTextCatalog, key); }

LocalizedText title() { return text("nav_mines"); }

LocalizedText difficulty_name(Difficulty difficulty) {
    switch (difficulty) {
        case Difficulty::Medium:
            return text("mi_medium");
        case Difficulty::Hard:
            return text("mi_hard");
        case Difficulty::Easy:
            break;
    }
    return text("mi_easy");
}

LocalizedText board_detail(const BoardSize& size) {
    return text("mi_board_detail")
        .arg("cols", static_cast<std::int64_t>(size.cols))
        .arg("rows", static_cast<std::int64_t>(size.rows))
        .arg("mines", static_cast<std::int64_t>(size.mines));
}

LocalizedText record_line(std::uint32_t won, std::uint32_t played) {
    return text("mi_record_line")
        .arg("won", static_cast<std::int64_t>(won))
        .arg("played", static_cast<std::int64_t>(played));
}

std::string time_text(double seconds) {
    double whole = std::floor(seconds);
    std::uint32_t s = 0;
    if (whole >= 4294967295.0) {
        s = 4294967295u;
    } else if (whole > 0) {
        s = static_cast<std::uint32_t>(whole);
    }
    return gamekit::clock_text(s);
}

std::string mines_left_text(const Board& board) { return std::to_string(board.mines_left()); }

}  // namespace mines
