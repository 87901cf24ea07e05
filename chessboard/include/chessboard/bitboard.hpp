#pragma once

// Squares, square sets and the attack tables every part of the generator reads.
// Squares are 0..63 = 8 × rank + file (a1 = 0, h8 = 63); a square set has bit n for square n.

#include <array>
#include <bit>
#include <cstdint>

namespace chessboard {

using Bitboard = std::uint64_t;
using Square = std::uint8_t;

enum Color : std::uint8_t { White = 0, Black = 1 };
enum Kind : std::uint8_t { Pawn = 0, Knight = 1, Bishop = 2, Rook = 3, Queen = 4, King = 5 };

inline constexpr std::uint8_t no_square = 255;
inline constexpr std::uint8_t no_kind = 255;

constexpr Color opposite(Color c) { return Color(c ^ 1); }
constexpr Bitboard bit(unsigned s) { return Bitboard{1} << s; }
constexpr unsigned file_of(unsigned s) { return s & 7; }
constexpr unsigned rank_of(unsigned s) { return s >> 3; }
constexpr Square lsb(Bitboard b) { return Square(std::countr_zero(b)); }
constexpr Square pop_lsb(Bitboard& b) {
    Square s = lsb(b);
    b &= b - 1;
    return s;
}
constexpr int count(Bitboard b) { return std::popcount(b); }
constexpr bool more_than_one(Bitboard b) { return (b & (b - 1)) != 0; }

inline constexpr Bitboard file_a = 0x0101010101010101ULL;
inline constexpr Bitboard rank_1 = 0xFFULL;
constexpr Bitboard file_mask(unsigned file) { return file_a << file; }
constexpr Bitboard rank_mask(unsigned rank) { return rank_1 << (8 * rank); }
inline constexpr Bitboard dark_squares = 0xAA55AA55AA55AA55ULL;

namespace detail {

struct Step {
    int file;
    int rank;
};

constexpr Bitboard step_targets(int square, const Step* steps, int n) {
    Bitboard set = 0;
    for (int i = 0; i < n; ++i) {
        int f = square % 8 + steps[i].file, r = square / 8 + steps[i].rank;
        if (f >= 0 && f < 8 && r >= 0 && r < 8) set |= bit(unsigned(r * 8 + f));
    }
    return set;
}

inline constexpr Step knight_steps[8] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
inline constexpr Step king_steps[8] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
inline constexpr Step rook_steps[4] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
inline constexpr Step bishop_steps[4] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};

// The squares a slider reaches from a square: each ray stops on the first occupied square.
constexpr Bitboard slide(int square, Bitboard occupied, const Step* steps) {
    Bitboard set = 0;
    for (int i = 0; i < 4; ++i) {
        int f = square % 8, r = square / 8;
        for (;;) {
            f += steps[i].file;
            r += steps[i].rank;
            if (f < 0 || f > 7 || r < 0 || r > 7) break;
            set |= bit(unsigned(r * 8 + f));
            if (occupied & bit(unsigned(r * 8 + f))) break;
        }
    }
    return set;
}

template <class F>
constexpr std::array<Bitboard, 64> per_square(F f) {
    std::array<Bitboard, 64> table{};
    for (int s = 0; s < 64; ++s) table[s] = f(s);
    return table;
}

using PairTable = std::array<std::array<Bitboard, 64>, 64>;

// between[a][b]: squares strictly between two aligned squares; line[a][b]: the whole line through
// them, both ends included. Both empty when the squares share no rank, file or diagonal.
constexpr PairTable pair_table(bool whole_line) {
    PairTable table{};
    for (int a = 0; a < 64; ++a) {
        for (int b = 0; b < 64; ++b) {
            if (a == b) continue;
            for (const Step* steps : {rook_steps, bishop_steps}) {
                if (!(slide(a, 0, steps) & bit(unsigned(b)))) continue;
                if (whole_line)
                    table[a][b] = (slide(a, 0, steps) & slide(b, 0, steps)) | bit(unsigned(a)) | bit(unsigned(b));
                else
                    table[a][b] = slide(a, bit(unsigned(b)), steps) & slide(b, bit(unsigned(a)), steps);
            }
        }
    }
    return table;
}

// Magic lookup of sliding attacks: the relevant occupancy of a square, multiplied by its magic,
// indexes that square's slice of one shared table (filled once, see ensure_tables).
struct Magic {
    Bitboard mask;
    Bitboard magic;
    std::uint32_t offset;
    std::uint8_t shift;
};

constexpr Bitboard relevant_mask(int square, const Step* steps) {
    Bitboard set = 0;
    for (int i = 0; i < 4; ++i) {
        int f = square % 8 + steps[i].file, r = square / 8 + steps[i].rank;
        // The last square of a ray never blocks anything beyond it.
        while (f + steps[i].file >= 0 && f + steps[i].file < 8 && r + steps[i].rank >= 0 && r + steps[i].rank < 8) {
            set |= bit(unsigned(r * 8 + f));
            f += steps[i].file;
            r += steps[i].rank;
        }
    }
    return set;
}

extern const Bitboard rook_magic_numbers[64];
extern const Bitboard bishop_magic_numbers[64];

inline constexpr std::uint32_t slider_table_size = 102400 + 5248;
extern Bitboard slider_table[slider_table_size];
extern std::array<Magic, 64> rook_magics;
extern std::array<Magic, 64> bishop_magics;

}  // namespace detail

inline constexpr auto knight_attacks =
    detail::per_square([](int s) { return detail::step_targets(s, detail::knight_steps, 8); });
inline constexpr auto king_attacks =
    detail::per_square([](int s) { return detail::step_targets(s, detail::king_steps, 8); });
inline constexpr std::array<std::array<Bitboard, 64>, 2> pawn_attacks = {
    detail::per_square([](int s) {
        return detail::step_targets(s, std::array<detail::Step, 2>{{{-1, 1}, {1, 1}}}.data(), 2);
    }),
    detail::per_square([](int s) {
        return detail::step_targets(s, std::array<detail::Step, 2>{{{-1, -1}, {1, -1}}}.data(), 2);
    }),
};
inline constexpr detail::PairTable between = detail::pair_table(false);
inline constexpr detail::PairTable line = detail::pair_table(true);

// Fills the sliding-attack table; runs once, safe when threads race for it. Every way of making a
// position calls it, so code holding a position may use the lookups freely; a program that never
// makes one (the home screen) never touches the table's 860 KB.
void ensure_tables();

inline Bitboard rook_attacks(Square s, Bitboard occupied) {
    const detail::Magic& m = detail::rook_magics[s];
    return detail::slider_table[m.offset + (((occupied & m.mask) * m.magic) >> m.shift)];
}
inline Bitboard bishop_attacks(Square s, Bitboard occupied) {
    const detail::Magic& m = detail::bishop_magics[s];
    return detail::slider_table[m.offset + (((occupied & m.mask) * m.magic) >> m.shift)];
}
inline Bitboard queen_attacks(Square s, Bitboard occupied) {
    return rook_attacks(s, occupied) | bishop_attacks(s, occupied);
}

// Squares a piece of a kind attacks from a square (pawns by colour).
inline Bitboard attacks_of(Kind kind, Color color, Square s, Bitboard occupied) {
    switch (kind) {
        case Pawn:
            return pawn_attacks[color][s];
        case Knight:
            return knight_attacks[s];
        case Bishop:
            return bishop_attacks(s, occupied);
        case Rook:
            return rook_attacks(s, occupied);
        case Queen:
            return queen_attacks(s, occupied);
        case King:
            return king_attacks[s];
    }
    return 0;
}

}  // namespace chessboard
