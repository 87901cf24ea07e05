#include "flipside/rules.hpp"

#include <bit>

namespace flipside {

namespace {

constexpr std::uint64_t kNotColumnA = 0xfefefefefefefefeULL;
constexpr std::uint64_t kNotColumnH = 0x7f7f7f7f7f7f7f7fULL;

// One step of every disc of `m` in a direction, dropping those that would leave the board. A step
// of +1 is one column right (towards H), +8 one row down.
template <int Step>
constexpr std::uint64_t shift(std::uint64_t m) {
    if constexpr (Step == 1) return (m << 1) & kNotColumnA;
    if constexpr (Step == -1) return (m >> 1) & kNotColumnH;
    if constexpr (Step == 8) return m << 8;
    if constexpr (Step == -8) return m >> 8;
    if constexpr (Step == 9) return (m << 9) & kNotColumnA;
    if constexpr (Step == 7) return (m << 7) & kNotColumnH;
    if constexpr (Step == -7) return (m >> 7) & kNotColumnA;
    if constexpr (Step == -9) return (m >> 9) & kNotColumnH;
    return 0;
}

// The run of opposing discs from `move` in one direction, kept when an own disc closes it.
template <int Step>
std::uint64_t run(std::uint64_t move, std::uint64_t own, std::uint64_t opp) {
    std::uint64_t flipped = 0;
    std::uint64_t x = shift<Step>(move);
    while (x & opp) {
        flipped |= x;
        x = shift<Step>(x);
    }
    return (x & own) ? flipped : 0;
}

// The empty squares from which a line of opposing discs runs to an own disc in one direction:
// the opposing discs next to an own disc, grown by up to five more steps, one step further.
template <int Step>
std::uint64_t moves_towards(std::uint64_t own, std::uint64_t opp, std::uint64_t empty) {
    std::uint64_t t = shift<Step>(own) & opp;
    t |= shift<Step>(t) & opp;
    t |= shift<Step>(t) & opp;
    t |= shift<Step>(t) & opp;
    t |= shift<Step>(t) & opp;
    t |= shift<Step>(t) & opp;
    return shift<Step>(t) & empty;
}

}  // namespace

std::uint64_t Board::flips(std::uint64_t square, bool side) const {
    if (square >= 64) return 0;
    std::uint64_t move = std::uint64_t{1} << square;
    if ((black | white) & move) return 0;
    std::uint64_t own = this->own(side);
    std::uint64_t opp = opposing(side);
    return run<1>(move, own, opp) | run<-1>(move, own, opp) | run<8>(move, own, opp) | run<-8>(move, own, opp) |
           run<9>(move, own, opp) | run<7>(move, own, opp) | run<-7>(move, own, opp) | run<-9>(move, own, opp);
}

std::uint64_t Board::legal_mask(bool side) const {
    std::uint64_t own = this->own(side);
    std::uint64_t opp = opposing(side);
    std::uint64_t empty = ~(black | white);
    return moves_towards<1>(own, opp, empty) | moves_towards<-1>(own, opp, empty) | moves_towards<8>(own, opp, empty) |
           moves_towards<-8>(own, opp, empty) | moves_towards<9>(own, opp, empty) | moves_towards<7>(own, opp, empty) |
           moves_towards<-7>(own, opp, empty) | moves_towards<-9>(own, opp, empty);
}

std::vector<std::uint64_t> Board::legal_moves(bool side) const {
    std::uint64_t mask = legal_mask(side);
    std::vector<std::uint64_t> moves;
    moves.reserve(static_cast<std::size_t>(std::popcount(mask)));
    while (mask != 0) {
        moves.push_back(static_cast<std::uint64_t>(std::countr_zero(mask)));
        mask &= mask - 1;
    }
    return moves;
}

PlayResult Board::play(std::uint64_t square) {
    bool side = turn;
    std::uint64_t f = flips(square, side);
    if (f == 0) return {};
    std::uint64_t placed = f | (std::uint64_t{1} << square);
    if (side) {
        black |= placed;
        white &= ~f;
    } else {
        white |= placed;
        black &= ~f;
    }
    turn = !side;
    if (legal_mask(turn) == 0) turn = side;
    return {true, f};
}

bool Board::is_over() const { return legal_mask(kBlack) == 0 && legal_mask(kWhite) == 0; }

std::uint32_t Board::count(std::uint64_t mask) { return static_cast<std::uint32_t>(std::popcount(mask)); }

std::string square_name(std::uint64_t square) {
    std::string name;
    name += static_cast<char>('A' + square % 8);
    name += std::to_string(square / 8 + 1);
    return name;
}

SaveState SaveState::create(std::uint64_t mode, std::uint64_t difficulty, std::uint64_t seed) {
    return SaveState{Board::start(), mode, difficulty, seed | 1};
}

std::optional<SaveState> SaveState::sanitize(SaveState saved) {
    if ((saved.board.black & saved.board.white) != 0) return std::nullopt;
    if (saved.mode > 1 || saved.difficulty > 2) return std::nullopt;
    if (Board::count(saved.board.black | saved.board.white) < 4) return std::nullopt;
    if (saved.board.legal_mask(saved.board.turn) == 0) saved.board.turn = !saved.board.turn;
    saved.rng |= 1;
    return saved;
}

}  // namespace flipside
