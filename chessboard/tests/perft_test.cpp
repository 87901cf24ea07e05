#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "chessboard/move_lists.hpp"

namespace {

using chessboard::Position;

struct PerftCase {
    const char* name;
    const char* fen;
    std::vector<std::uint64_t> leaves;  // depth 1, 2, ...
};

// Depth 4 at most here: the deeper counts run in the benchmark, which checks them as it times them.
const PerftCase perft_cases[] = {
    {"start", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", {20, 400, 8902, 197281}},
    {"kiwipete", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", {48, 2039, 97862, 4085603}},
    {"rook_endgame", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", {14, 191, 2812, 43238}},
    {"promotions", "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", {6, 264, 9467, 422333}},
    {"promotions_mirrored", "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1", {6, 264, 9467, 422333}},
    {"discovered_checks", "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", {44, 1486, 62379, 2103487}},
    {"middlegame",
     "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
     {46, 2079, 89890, 3894594}},
};

TEST(Perft, CountsLeavesOfKnownPositions) {
    for (const PerftCase& c : perft_cases) {
        auto position = Position::from_fen(c.fen);
        ASSERT_TRUE(position) << c.name << ": " << position.error();
        for (std::size_t depth = 1; depth <= c.leaves.size(); ++depth)
            EXPECT_EQ(chessboard::perft(*position, int(depth)), c.leaves[depth - 1]) << c.name << " depth " << depth;
    }
}

// The hash kept up to date move by move must equal the one a position built from its text gets,
// and the text must read back to the same position, all along a perft walk.
void walk(const Position& p, int depth, int& checked) {
    auto rebuilt = Position::from_fen(p.fen());
    ASSERT_TRUE(rebuilt) << p.fen();
    ASSERT_EQ(rebuilt->hash(), p.hash()) << p.fen();
    ASSERT_TRUE(*rebuilt == p) << p.fen();
    ASSERT_EQ(rebuilt->fen(), p.fen());
    ++checked;
    if (depth == 0) return;
    for (const auto& m : chessboard::legal_moves(p)) walk(p.after(m), depth - 1, checked);
}

TEST(Perft, IncrementalHashAndFenAgreeWithRebuiltPositions) {
    for (const PerftCase& c : perft_cases) {
        int checked = 0;
        walk(*Position::from_fen(c.fen), 2, checked);
        EXPECT_GT(checked, 1) << c.name;
    }
}

}  // namespace
