#include <array>
#include <cstdint>

#include "chessboard/bitboard.hpp"
#include "vaskit/search.hpp"

namespace vaskit::search {

using namespace chessboard;

bool mating_corner_flag(const SolverPosition& p) {
    Bitboard white_bishops = p.pieces(White, Bishop);
    return (white_bishops & dark_squares) || (!white_bishops && (p.pieces(Black, Bishop) & ~dark_squares));
}

namespace utils {

namespace {

// King steps between two squares, fixed when the program is built.
constexpr std::array<std::array<std::uint8_t, 64>, 64> king_distances() {
    std::array<std::array<std::uint8_t, 64>, 64> table{};
    for (int a = 0; a < 64; ++a)
        for (int b = 0; b < 64; ++b) {
            const int files = a % 8 > b % 8 ? a % 8 - b % 8 : b % 8 - a % 8;
            const int ranks = a / 8 > b / 8 ? a / 8 - b / 8 : b / 8 - a / 8;
            table[a][b] = std::uint8_t(files > ranks ? files : ranks);
        }
    return table;
}
constexpr auto KING_DISTANCE = king_distances();

}  // namespace

std::int8_t distance_change(Move move, Kind kind, Square target) {
    if (kind == King) return std::int8_t(int(KING_DISTANCE[move.to][target]) - int(KING_DISTANCE[move.from][target]));
    if (kind == Knight)
        return std::int8_t(int(KNIGHT_DISTANCE[move.to][target]) - int(KNIGHT_DISTANCE[move.from][target]));
    return 0;
}

}  // namespace utils

namespace heuristics {

std::uint8_t classify_move(const SolverPosition& p, Move move, const std::optional<MoveSet>& dead_end_moves,
                           bool use_corner_distance, const std::array<std::uint8_t, 64>& corner_distance) {
    constexpr std::uint8_t ordinary = 0, free = 1, costly = 2;
    if (dead_end_moves && !dead_end_moves->empty() && dead_end_moves->contains(move)) return costly;
    const Kind kind = Kind(p.kind_on(move.from));
    const bool capture = p.piece_on(move.to) != no_piece;
    // The targets of the h8 side; their mirror across the board's middle file for the a8 side. The
    // corner is only worked out for the knight and king moves that need it.
    auto target = [&p](unsigned h8_side) {
        const Bitboard white_bishops = p.pieces(White, Bishop);
        const bool corner =
            (white_bishops & dark_squares) || (!white_bishops && (p.pieces(Black, Bishop) & ~dark_squares));
        return Square(corner ? h8_side : h8_side ^ 7);
    };
    // What utils::distance_change gives, worked out here so that it is inlined at every move.
    auto distance_change = [](Move m, Kind k, Square t) {
        const auto& table = k == King ? utils::KING_DISTANCE : utils::KNIGHT_DISTANCE;
        return int(table[m.to][t]) - int(table[m.from][t]);
    };

    if (p.side_to_move() == Black) {
        if (use_corner_distance) {
            if (capture && (kind == Pawn || p.kind_on(move.to) == Pawn) && count(p.occupied()) >= 6) return free;
            if (kind == Bishop && corner_distance[move.to] < corner_distance[move.from]) return free;
        }
        if (kind == Knight && distance_change(move, kind, target(62)) < 0) return free;
        if (kind == King && distance_change(move, kind, target(63)) < 0) return free;
        return capture ? costly : ordinary;
    }
    if (kind == Pawn && rank_of(move.to) > rank_of(move.from)) return free;
    if (capture) return free;
    if (kind == Knight && distance_change(move, kind, target(36)) < 0) return free;
    if (kind == King && distance_change(move, kind, target(54)) < 0) return free;
    if (kind == Bishop && use_corner_distance) {
        unsigned b = corner_distance[move.from], c = corner_distance[move.to];
        if (b > 200) return ordinary;
        if ((b <= 1 && b < c) || (b >= 3 && c < b)) return free;
    }
    return ordinary;
}

}  // namespace heuristics
}  // namespace vaskit::search
