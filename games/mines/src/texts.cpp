#include "mines/texts.hpp"

#include <cmath>
#include <string>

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

// The counts in plain decimal, as the game's clock, mines counter and board are; the catalogs read
// the mine count as a number to choose the plural form.
LocalizedText board_detail(const BoardSize& size) {
    return text("mi_board_detail")
        .arg("cols", std::to_string(size.cols))
        .arg("rows", std::to_string(size.rows))
        .arg("mines", std::to_string(size.mines));
}

LocalizedText record_line(std::uint32_t won, std::uint32_t played) {
    return text("mi_record_line").arg("won", std::to_string(won)).arg("played", std::to_string(played));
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
