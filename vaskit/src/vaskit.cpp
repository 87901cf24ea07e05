#include "vaskit/vaskit.hpp"

#include <bit>

#include "qel/panic.hpp"
#include "vaskit/fast.hpp"
#include "vaskit/search.hpp"

namespace vaskit {

using namespace chessboard;

namespace utils {

SolverPosition mirror_board(const SolverPosition& position) {
    Setup setup;
    for (unsigned s = 0; s < 64; ++s) {
        std::uint8_t code = position.piece_on(Square(s));
        if (code != no_piece) setup.placement[s ^ 56] = piece_code(opposite(Color(code / 6)), Kind(code % 6));
    }
    setup.side_to_move = opposite(position.side_to_move());
    // Rook squares flip with their rank, so White's rights become Black's and back.
    setup.castling_rooks = std::byteswap(position.castling_rooks());
    setup.en_passant_file =
        position.en_passant() == no_square ? no_square : std::uint8_t(file_of(position.en_passant()));
    setup.halfmove_clock = position.halfmove_clock();
    setup.fullmove_number = position.fullmove_number();
    auto mirrored = SolverPosition::build(setup);
    if (!mirrored) qel::panic("Failed to mirror board");
    return *mirrored;
}

}  // namespace utils

HelpmateOutcome find_helpmate(const SolverPosition& position, bool black) {
    WorkBudget unlimited;
    return find_helpmate(position, black, unlimited);
}

HelpmateOutcome find_helpmate(const SolverPosition& position, bool black, WorkBudget& budget) {
    if (!black) return search::helpmate_search(position, budget);
    HelpmateOutcome outcome = search::helpmate_search(utils::mirror_board(position), budget);
    for (Move& m : outcome.line) {
        m.from ^= 56;
        m.to ^= 56;
    }
    return outcome;
}

bool quick_unwinnable(const SolverPosition& position, bool black) {
    WorkBudget unlimited;
    return quick_unwinnable(position, black, unlimited);
}

bool quick_unwinnable(const SolverPosition& position, bool black, WorkBudget& budget) {
    return winnability::fast::quick_analysis(black ? utils::mirror_board(position) : position, budget);
}

}  // namespace vaskit
