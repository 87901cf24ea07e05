#include <gtest/gtest.h>

#include "brenlow/evaluation.hpp"
#include "vaskit/vaskit.hpp"

namespace {

using brenlow::evaluate_static;
using brenlow::game_phase;
using brenlow::side_score;
using chessboard::Black;
using chessboard::Position;
using chessboard::White;

Position at(const char* fen) {
    auto p = Position::from_fen(fen);
    EXPECT_TRUE(p) << fen << ": " << (p ? "" : p.error());
    return p ? *p : Position::start();
}

// A colour's score with the middle game alone, and with the end game alone.
std::int32_t middle(const char* fen, chessboard::Color c = White) { return side_score(at(fen), c, 24); }
std::int32_t end(const char* fen, chessboard::Color c = White) { return side_score(at(fen), c, 0); }

TEST(Evaluation, StartAndBareKingsScoreOnlyTheTempo) {
    Position start = Position::start();
    EXPECT_EQ(game_phase(start), 24);
    EXPECT_EQ(side_score(start, White, 24), 3854);
    EXPECT_EQ(side_score(start, Black, 24), 3854);
    EXPECT_EQ(evaluate_static(start), 15);
    EXPECT_EQ(evaluate_static(at("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1")), 15);

    Position kings = at("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    EXPECT_EQ(game_phase(kings), 0);
    EXPECT_EQ(side_score(kings, White, 0), -30);
    EXPECT_EQ(side_score(kings, Black, 0), -30);
    EXPECT_EQ(evaluate_static(kings), 15);
    EXPECT_EQ(evaluate_static(at("4k3/8/8/8/8/8/8/4K3 b - - 0 1")), 15);
}

TEST(Evaluation, PhaseCountsPiecesAndIsCapped) {
    // The initial set plus a promoted queen counts 28.
    EXPECT_EQ(game_phase(at("rnbqkbnr/ppppppp1/8/8/8/8/PPPPPPPP/RNBQKBNQ w Qkq - 0 1")), 24);
    EXPECT_EQ(game_phase(at("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1")), 24);
    EXPECT_EQ(game_phase(at("4k3/pppppppp/8/8/8/8/PPPPPPPP/4K3 w - - 0 1")), 0);
    EXPECT_EQ(game_phase(at("4k3/8/8/8/8/8/8/R2QK1N1 w - - 0 1")), 2 + 4 + 1);
    // With phase 0 the score is the end-game score alone.
    Position pawns = at("4k3/pppppppp/8/8/8/3P4/PPP1PPPP/4K3 w - - 0 1");
    EXPECT_EQ(evaluate_static(pawns), side_score(pawns, White, 0) - side_score(pawns, Black, 0) + brenlow::tempo);
}

TEST(Evaluation, TaperTruncatesTowardZero) {
    EXPECT_EQ(brenlow::taper(-25, 0, 1), -1);
    EXPECT_EQ(brenlow::taper(25, 0, 1), 1);
    EXPECT_EQ(brenlow::taper(100, 40, 24), 100);
    EXPECT_EQ(brenlow::taper(100, 40, 0), 40);
    EXPECT_EQ(brenlow::taper(100, 40, 12), 70);
}

TEST(Evaluation, PassedPawns) {
    // A black pawn on d6 stops the e5 pawn from being passed and touches nothing else of White's
    // score, so the difference is the bonus: 35 in the end game, 17 in the middle game.
    struct Case {
        const char* name;
        const char* passed;
        const char* stopped;
    };
    const Case cases[] = {
        {"alone", "7k/8/8/4P3/8/8/8/K7 w - - 0 1", "7k/8/3p4/4P3/8/8/8/K7 w - - 0 1"},
        {"beside_a_pawn_on_its_rank", "7k/8/8/3pP3/8/8/8/K7 w - - 0 1", "7k/8/3p4/3pP3/8/8/8/K7 w - - 0 1"},
        {"behind_an_own_pawn", "7k/8/4P3/4P3/8/8/8/K7 w - - 0 1", "7k/8/3pP3/4P3/8/8/8/K7 w - - 0 1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(end(c.passed) - end(c.stopped), 35) << c.name;
        EXPECT_EQ(middle(c.passed) - middle(c.stopped), 17) << c.name;
    }
    // f7 stops it as well.
    EXPECT_EQ(end("7k/8/8/4P3/8/8/8/K7 w - - 0 1") - end("7k/5p2/8/4P3/8/8/8/K7 w - - 0 1"), 35);
    // On the seventh rank nothing can stand in front: 150 + 100 passed − 15 isolated − 50 king.
    EXPECT_EQ(end("7k/4P3/8/8/8/8/8/K7 w - - 0 1"), 185);
    // 150 + 50 passed − 10 isolated + 20 king.
    EXPECT_EQ(middle("7k/4P3/8/8/8/8/8/K7 w - - 0 1"), 210);
    // Black counts its ranks from the other side: a pawn on e3 is on its relative rank 5.
    EXPECT_EQ(end("7k/8/8/8/8/4p3/8/K7 w - - 0 1", Black) - end("7k/8/8/8/8/4p3/3P4/K7 w - - 0 1", Black), 60);
}

TEST(Evaluation, DoubledAndIsolatedPawns) {
    // Two pawns on e: doubled once (−20) and isolated twice (−30) in the end game.
    const char* doubled = "7k/8/8/8/4P3/4P3/8/K7 w - - 0 1";
    // The same with a pawn on d2 beside them: no longer isolated, and d2 is not isolated either.
    const char* supported = "7k/8/8/8/4P3/4P3/3P4/K7 w - - 0 1";
    const char* lone_d2 = "7k/8/8/8/8/8/3P4/K7 w - - 0 1";
    const char* kings = "7k/8/8/8/8/8/8/K7 w - - 0 1";
    // end(supported) = end(doubled) + 30 (isolation lifted) + the d2 pawn's own part, which is
    // end(lone_d2) − end(kings) + 15 (it was isolated alone).
    EXPECT_EQ(end(supported), end(doubled) + 30 + (end(lone_d2) - end(kings) + 15));
    EXPECT_EQ(middle(supported), middle(doubled) + 20 + (middle(lone_d2) - middle(kings) + 10));
}

TEST(Evaluation, BishopPairOnSquaresOfOneColour) {
    // Bishops on c1 and f8 (both dark) against one of them: the pair adds 30 / 40 on top of the
    // second bishop's own part, measured alone.
    const char* pair = "5B1k/8/8/8/8/8/8/K1B5 w - - 0 1";
    const char* c1 = "7k/8/8/8/8/8/8/K1B5 w - - 0 1";
    const char* f8 = "5B1k/8/8/8/8/8/8/K7 w - - 0 1";
    const char* kings = "7k/8/8/8/8/8/8/K7 w - - 0 1";
    // The two bishops do not block each other's lines.
    EXPECT_EQ(middle(pair) - middle(c1) - middle(f8) + middle(kings), 30);
    EXPECT_EQ(end(pair) - end(c1) - end(f8) + end(kings), 40);
}

TEST(Evaluation, KingAttackNeedsTwoAttackers) {
    // Queen h6 attacks g7, h7 and h8 of the zone around h8 (weight 15); knight e8 attacks g7 (2).
    // Neither changes the other's attacks or safe squares, so the part they make together is the
    // king attack: 17 × 17 × 2 / 12 = 48. The queen alone would weigh 15 and add nothing.
    const char* both = "4N2k/8/7Q/8/8/8/8/K7 b - - 0 1";
    const char* queen = "7k/8/7Q/8/8/8/8/K7 b - - 0 1";
    const char* knight = "4N2k/8/8/8/8/8/8/K7 b - - 0 1";
    const char* kings = "7k/8/8/8/8/8/8/K7 b - - 0 1";
    EXPECT_EQ(middle(both) - middle(queen) - middle(knight) + middle(kings), 48);
    // Nothing in the end game.
    EXPECT_EQ(end(both) - end(queen) - end(knight) + end(kings), 0);
}

TEST(Evaluation, RookFiles) {
    // Rook d1 behind its bishop on d2: its attacks stay the same whatever stands further up the file.
    const char* open = "k7/8/8/8/8/8/3B4/3R3K w - - 0 1";
    const char* enemy_pawn = "k7/8/8/3p4/8/8/3B4/3R3K w - - 0 1";
    EXPECT_EQ(middle(open) - middle(enemy_pawn), 40 - 20);
    EXPECT_EQ(end(open) - end(enemy_pawn), 15 - 8);
    // With a pawn of its own on the file an enemy pawn behind it changes nothing: no bonus either way.
    const char* own_pawn = "k7/8/8/3P4/8/8/3B4/3R3K w - - 0 1";
    const char* own_and_enemy = "k7/8/8/3P4/8/3p4/3B4/3R3K w - - 0 1";
    EXPECT_EQ(middle(own_pawn), middle(own_and_enemy));
    EXPECT_EQ(end(own_pawn), end(own_and_enemy));
}

TEST(Evaluation, PawnShield) {
    // The same pawns with the king on e1 (four shield pawns: d2, e2, f2, e3) and on a8 (none); the
    // king's own entry is 0 on e1 and −30 on a8 in the middle game.
    EXPECT_EQ(middle("7k/8/8/8/8/4P3/3PPP2/4K3 w - - 0 1"), middle("K6k/8/8/8/8/4P3/3PPP2/8 w - - 0 1") + 48 + 30);
    // A pawn on e4 is beyond the two ranks and adds nothing to the shield.
    EXPECT_EQ(middle("7k/8/8/8/4P3/4P3/3PPP2/4K3 w - - 0 1") - middle("K6k/8/8/8/4P3/4P3/3PPP2/8 w - - 0 1"),
              middle("7k/8/8/8/8/4P3/3PPP2/4K3 w - - 0 1") - middle("K6k/8/8/8/8/4P3/3PPP2/8 w - - 0 1"));
}

TEST(Evaluation, KnightWithoutSafeSquares) {
    // A knight in the corner whose two squares hold own pieces: 4 × (0 − 4) = −16 in both halves.
    // Measured against the same knight with one safe square.
    const char* boxed = "7k/8/8/8/8/8/2P5/NK6 w - - 0 1";
    const char* free_square = "7k/8/8/8/8/8/8/NK6 w - - 0 1";
    // c2 pawn: its own part is measured on a board without the knight.
    const char* pawn_only = "7k/8/8/8/8/8/2P5/1K6 w - - 0 1";
    const char* king_only = "7k/8/8/8/8/8/8/1K6 w - - 0 1";
    EXPECT_EQ(end(boxed) - end(free_square) - (end(pawn_only) - end(king_only)), -4);
    EXPECT_EQ(middle(boxed) - middle(free_square) - (middle(pawn_only) - middle(king_only)), -4);
}

TEST(Evaluation, MirroredPositionsAgree) {
    const char* fens[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3",
        "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "6k1/5ppp/8/8/8/8/5PPP/3R2K1 b - - 0 1",
        "2kr3r/ppq2ppp/2n1b3/3pP3/3Q4/2P2N2/P4PPP/R1B2RK1 b - - 3 15",
    };
    for (const char* fen : fens) {
        Position p = at(fen);
        Position mirrored = vaskit::utils::mirror_board(p);
        EXPECT_EQ(evaluate_static(mirrored), evaluate_static(p)) << fen;
        for (std::int32_t phase : {0, 7, 24}) {
            EXPECT_EQ(side_score(mirrored, Black, phase), side_score(p, White, phase)) << fen;
            EXPECT_EQ(side_score(mirrored, White, phase), side_score(p, Black, phase)) << fen;
        }
        // The same side to move on the mirrored board sees the negated score, tempo aside.
        std::int32_t phase = game_phase(p);
        std::int32_t own = side_score(p, White, phase) - side_score(p, Black, phase);
        std::int32_t other = side_score(mirrored, White, phase) - side_score(mirrored, Black, phase);
        EXPECT_EQ(other, -own) << fen;
    }
}

}  // namespace
