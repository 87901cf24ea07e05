#include "brenlow/evaluation.hpp"

#include <algorithm>

#include "chessboard/bitboard.hpp"

namespace brenlow {

using namespace chessboard;

namespace {

using Table = std::array<std::int32_t, 64>;

// Each table is written from White's side: the first row is White's eighth rank, columns are files
// a to h. A white piece on square s reads entry s ^ 56, a black piece entry s (the table flipped top
// to bottom).
constexpr Table pawn_table = {
    0,  0,  0,   0,   0,   0,   0,  0,   //
    50, 50, 50,  50,  50,  50,  50, 50,  //
    10, 10, 20,  30,  30,  20,  10, 10,  //
    5,  5,  10,  25,  25,  10,  5,  5,   //
    0,  0,  0,   20,  20,  0,   0,  0,   //
    5,  -5, -10, 0,   0,   -10, -5, 5,   //
    5,  10, 10,  -20, -20, 10,  10, 5,   //
    0,  0,  0,   0,   0,   0,   0,  0,
};
constexpr Table knight_table = {
    -50, -40, -30, -30, -30, -30, -40, -50,  //
    -40, -20, 0,   0,   0,   0,   -20, -40,  //
    -30, 0,   10,  15,  15,  10,  0,   -30,  //
    -30, 5,   15,  20,  20,  15,  5,   -30,  //
    -30, 0,   15,  20,  20,  15,  0,   -30,  //
    -30, 5,   10,  15,  15,  10,  5,   -30,  //
    -40, -20, 0,   5,   5,   0,   -20, -40,  //
    -50, -40, -30, -30, -30, -30, -40, -50,
};
constexpr Table bishop_table = {
    -20, -10, -10, -10, -10, -10, -10, -20,  //
    -10, 0,   0,   0,   0,   0,   0,   -10,  //
    -10, 0,   5,   10,  10,  5,   0,   -10,  //
    -10, 5,   5,   10,  10,  5,   5,   -10,  //
    -10, 0,   10,  10,  10,  10,  0,   -10,  //
    -10, 10,  10,  10,  10,  10,  10,  -10,  //
    -10, 5,   0,   0,   0,   0,   5,   -10,  //
    -20, -10, -10, -10, -10, -10, -10, -20,
};
constexpr Table rook_table = {
    0,  0,  0,  0,  0,  0,  0,  0,   //
    5,  10, 10, 10, 10, 10, 10, 5,   //
    -5, 0,  0,  0,  0,  0,  0,  -5,  //
    -5, 0,  0,  0,  0,  0,  0,  -5,  //
    -5, 0,  0,  0,  0,  0,  0,  -5,  //
    -5, 0,  0,  0,  0,  0,  0,  -5,  //
    -5, 0,  0,  0,  0,  0,  0,  -5,  //
    0,  0,  0,  5,  5,  0,  0,  0,
};
// Not symmetric between the a-side and the h-side.
constexpr Table queen_table = {
    -20, -10, -10, -5, -5, -10, -10, -20,  //
    -10, 0,   0,   0,  0,  0,   0,   -10,  //
    -10, 0,   5,   5,  5,  5,   0,   -10,  //
    -5,  0,   5,   5,  5,  5,   0,   -5,   //
    0,   0,   5,   5,  5,  5,   0,   -5,   //
    -10, 5,   5,   5,  5,  5,   0,   -10,  //
    -10, 0,   5,   0,  0,  0,   0,   -10,  //
    -20, -10, -10, -5, -5, -10, -10, -20,
};
constexpr Table king_middle_table = {
    -30, -40, -40, -50, -50, -40, -40, -30,  //
    -30, -40, -40, -50, -50, -40, -40, -30,  //
    -30, -40, -40, -50, -50, -40, -40, -30,  //
    -30, -40, -40, -50, -50, -40, -40, -30,  //
    -20, -30, -30, -40, -40, -30, -30, -20,  //
    -10, -20, -20, -20, -20, -20, -20, -10,  //
    20,  20,  0,   0,   0,   0,   20,  20,   //
    20,  30,  10,  0,   0,   10,  30,  20,
};
constexpr Table king_end_table = {
    -50, -40, -30, -20, -20, -30, -40, -50,  //
    -30, -20, -10, 0,   0,   -10, -20, -30,  //
    -30, -10, 20,  30,  30,  20,  -10, -30,  //
    -30, -10, 30,  40,  40,  30,  -10, -30,  //
    -30, -10, 30,  40,  40,  30,  -10, -30,  //
    -30, -10, 20,  30,  30,  20,  -10, -30,  //
    -30, -30, 0,   0,   0,   0,   -30, -30,  //
    -50, -30, -30, -30, -30, -30, -30, -50,
};
constexpr std::array<const Table*, 5> placement_tables = {&pawn_table, &knight_table, &bishop_table, &rook_table,
                                                          &queen_table};

// By relative rank 0 to 7; the middle game takes half, truncated.
constexpr std::array<std::int32_t, 8> passed_bonus = {0, 5, 10, 20, 35, 60, 100, 0};

// The files beside a file (one for a and h).
constexpr Bitboard adjacent_files(unsigned file) {
    return (file > 0 ? file_mask(file - 1) : 0) | (file < 7 ? file_mask(file + 1) : 0);
}

// The ranks strictly in front of a rank, seen from a colour.
constexpr Bitboard ranks_ahead(Color color, unsigned rank) {
    if (color == White) return rank == 7 ? 0 : ~Bitboard{0} << (8 * (rank + 1));
    return rank == 0 ? 0 : ~Bitboard{0} >> (8 * (8 - rank));
}

// The squares that decide whether a pawn is passed: its own and the adjacent files, in front of it.
constexpr auto passed_spans = [] {
    std::array<std::array<Bitboard, 64>, 2> spans{};
    for (unsigned s = 0; s < 64; ++s) {
        Bitboard files = file_mask(file_of(s)) | adjacent_files(file_of(s));
        spans[White][s] = files & ranks_ahead(White, rank_of(s));
        spans[Black][s] = files & ranks_ahead(Black, rank_of(s));
    }
    return spans;
}();

// The squares of a colour's pawn shield: the king's file and the adjacent files, one and two ranks in
// front of the king, as far as the board goes.
constexpr auto shield_spans = [] {
    std::array<std::array<Bitboard, 64>, 2> spans{};
    for (unsigned s = 0; s < 64; ++s) {
        Bitboard files = file_mask(file_of(s)) | adjacent_files(file_of(s));
        unsigned r = rank_of(s);
        Bitboard white_ranks = (r + 1 <= 7 ? rank_mask(r + 1) : 0) | (r + 2 <= 7 ? rank_mask(r + 2) : 0);
        Bitboard black_ranks = (r >= 1 ? rank_mask(r - 1) : 0) | (r >= 2 ? rank_mask(r - 2) : 0);
        spans[White][s] = files & white_ranks;
        spans[Black][s] = files & black_ranks;
    }
    return spans;
}();

Bitboard pawn_attack_span(Color color, Bitboard pawns) {
    if (color == White) return ((pawns & ~file_mask(0)) << 7) | ((pawns & ~file_mask(7)) << 9);
    return ((pawns & ~file_mask(0)) >> 9) | ((pawns & ~file_mask(7)) >> 7);
}

}  // namespace

std::int32_t game_phase(const Position& position) {
    std::int32_t count = chessboard::count(position.pieces(Knight)) + chessboard::count(position.pieces(Bishop)) +
                         2 * chessboard::count(position.pieces(Rook)) + 4 * chessboard::count(position.pieces(Queen));
    return std::min(count, max_phase);
}

std::int32_t side_score(const Position& position, Color color, std::int32_t phase) {
    const Color enemy_color = opposite(color);
    const Bitboard own = position.pieces(color), enemy = position.pieces(enemy_color);
    const Bitboard all = own | enemy;
    const Bitboard own_pawns = position.pieces(color, Pawn), enemy_pawns = position.pieces(enemy_color, Pawn);
    const unsigned flip = color == White ? 56 : 0;
    std::int32_t mg = 0, eg = 0;

    // Material and placement.
    for (Kind kind : {Pawn, Knight, Bishop, Rook, Queen}) {
        const Table& table = *placement_tables[kind];
        for (Bitboard b = position.pieces(color, kind); b;) {
            std::int32_t value = piece_values[kind] + table[pop_lsb(b) ^ flip];
            mg += value;
            eg += value;
        }
    }
    const Square own_king = position.king(color);
    mg += king_middle_table[own_king ^ flip];
    eg += king_end_table[own_king ^ flip];

    // Bishop pair, whatever the colours of their squares.
    if (more_than_one(position.pieces(color, Bishop))) {
        mg += 30;
        eg += 40;
    }

    // Passed pawns: no enemy pawn in front on the own or an adjacent file; own pawns do not stop it.
    for (Bitboard b = own_pawns; b;) {
        Square s = pop_lsb(b);
        if (passed_spans[color][s] & enemy_pawns) continue;
        std::int32_t bonus = passed_bonus[color == White ? rank_of(s) : 7 - rank_of(s)];
        eg += bonus;
        mg += bonus / 2;
    }

    // Doubled and isolated pawns, file by file; a file may be both.
    for (unsigned file = 0; file < 8; ++file) {
        std::int32_t t = chessboard::count(own_pawns & file_mask(file));
        if (t >= 2) {
            mg -= 10 * (t - 1);
            eg -= 20 * (t - 1);
        }
        if (t >= 1 && !(own_pawns & adjacent_files(file))) {
            mg -= 10 * t;
            eg -= 15 * t;
        }
    }

    // Mobility counts squares free of own pieces and not attacked by an enemy pawn; the king attack
    // counts every attacked square of the zone around the enemy king.
    const Bitboard mobility_area = ~own & ~pawn_attack_span(enemy_color, enemy_pawns);
    const Square enemy_king = position.king(enemy_color);
    const Bitboard king_zone = bit(enemy_king) | king_attacks[enemy_king];
    std::int32_t attackers = 0, weight = 0;
    auto activity = [&](Bitboard attacks, std::int32_t zone_weight) {
        std::int32_t z = chessboard::count(attacks & king_zone);
        if (z > 0) {
            ++attackers;
            weight += z * zone_weight;
        }
        return chessboard::count(attacks & mobility_area);
    };
    for (Bitboard b = position.pieces(color, Knight); b;) {
        std::int32_t m = activity(knight_attacks[pop_lsb(b)], 2);
        mg += 4 * (m - 4);
        eg += 4 * (m - 4);
    }
    for (Bitboard b = position.pieces(color, Bishop); b;) {
        std::int32_t m = activity(bishop_attacks(pop_lsb(b), all), 2);
        mg += 5 * (m - 6);
        eg += 5 * (m - 6);
    }
    for (Bitboard b = position.pieces(color, Rook); b;) {
        Square s = pop_lsb(b);
        std::int32_t m = activity(rook_attacks(s, all), 3);
        mg += 2 * (m - 7);
        eg += 4 * (m - 7);
        const Bitboard file = file_mask(file_of(s));
        if (!(file & (own_pawns | enemy_pawns))) {
            mg += 40;
            eg += 15;
        } else if (!(file & own_pawns)) {
            mg += 20;
            eg += 8;
        }
    }
    for (Bitboard b = position.pieces(color, Queen); b;) {
        std::int32_t m = activity(queen_attacks(pop_lsb(b), all), 5);
        mg += m - 13;
        eg += 2 * (m - 13);
    }

    // King attack, in the middle game only, and only by two attackers or more.
    if (attackers >= 2) mg += weight * weight * attackers / 12;

    // Pawn shield, in the middle game only.
    mg += 12 * chessboard::count(own_pawns & shield_spans[color][own_king]);

    return taper(mg, eg, phase);
}

std::int32_t evaluate_static(const Position& position) {
    const std::int32_t phase = game_phase(position);
    const std::int32_t white = side_score(position, White, phase);
    const std::int32_t black = side_score(position, Black, phase);
    return (position.side_to_move() == White ? white - black : black - white) + tempo;
}

}  // namespace brenlow
