#include "flipside/texts.hpp"

#include "flipside/catalog_entries.hpp"

namespace flipside {

namespace {

// Constant-initialised, so a text asked for while other statics are still being built finds it.
constinit const qel_localization::Catalog kTextCatalog{"flipside", "en", detail::catalog_entries};

}  // namespace

const qel_localization::Catalog& catalog() { return kTextCatalog; }

LocalizedText text(std::string_view key) { return qel_localization_ui::localized(kTextCatalog, key); }

LocalizedText title() { return text(key::nav_flipside); }

// The numbers of the board's texts are plain decimal, as the score counters beside them are.
LocalizedText selection_text(std::string_view column, std::uint64_t row, const LocalizedText& state) {
    return text(key::fs_selection)
        .arg("column", std::string(column))
        .arg("row", std::to_string(row))
        .arg("state", qel_localization_ui::resolve(state));
}

std::string status_text(const SaveState& game, bool passed) {
    const Board& board = game.board;
    if (board.is_over()) {
        std::uint32_t black = Board::count(board.black);
        std::uint32_t white = Board::count(board.white);
        if (black == white) return qel_localization_ui::resolve(text(key::fs_draw));
        return qel_localization_ui::resolve(text(black > white ? key::fs_black_wins : key::fs_white_wins));
    }
    LocalizedText turn = game.mode == kSolo && board.turn == kWhite ? text(key::fs_thinking)
                         : board.turn == kBlack                     ? text(key::fs_black_turn)
                                                                    : text(key::fs_white_turn);
    if (!passed) return qel_localization_ui::resolve(turn);
    return qel_localization_ui::resolve(text(key::fs_passed).arg("turn", qel_localization_ui::resolve(turn)));
}

std::string selection_description(const Board& board, std::uint64_t selection) {
    std::uint64_t square = selection % 64;
    std::uint64_t bit = std::uint64_t{1} << square;
    LocalizedText state = (board.black & bit)                    ? text(key::fs_black)
                          : (board.white & bit)                  ? text(key::fs_white)
                          : board.flips(square, board.turn) != 0 ? text(key::fs_legal)
                                                                 : text(key::fs_empty);
    std::string column(1, static_cast<char>('A' + square % 8));
    return qel_localization_ui::resolve(selection_text(column, square / 8 + 1, state));
}

LocalizedText final_score(const Board& board) {
    return text(key::fs_final_score)
        .arg("black", std::to_string(Board::count(board.black)))
        .arg("white", std::to_string(Board::count(board.white)));
}

std::string count_text(std::uint64_t mask) { return std::to_string(Board::count(mask)); }

}  // namespace flipside
