#include <gtest/gtest.h>

#include <vector>

#include "chessboard/move_lists.hpp"
#include "chessboard/notation.hpp"

namespace {

using chessboard::Move;
using chessboard::Position;

Position play(Position p, std::initializer_list<const char*> texts) {
    for (const char* text : texts) p = p.after(*chessboard::parse_uci(p, text));
    return p;
}

TEST(MoveLists, OriginMaskAndAnyMove) {
    Position p = Position::start();
    std::vector<Move> knights;
    chessboard::push_legal_moves(p, chessboard::bit(1) | chessboard::bit(6), knights);
    EXPECT_EQ(knights, (std::vector<Move>{{1, 16}, {1, 18}, {6, 21}, {6, 23}}));
    EXPECT_TRUE(chessboard::has_legal_move(p, chessboard::bit(1)));
    EXPECT_FALSE(chessboard::has_legal_move(p, chessboard::bit(0)));  // the rook is shut in
}

TEST(MoveLists, ClaimTargets) {
    // Knights out and back twice: the start position stands twice among the recorded ones.
    Position start = Position::start();
    std::vector<Position> recorded{start};
    Position p = start;
    for (const char* text : {"g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1"}) {
        p = play(p, {text});
        recorded.push_back(p);
    }
    // Black to move; f6g8 would reach the start position a third time.
    const chessboard::Square knight = 45;
    EXPECT_EQ(chessboard::claim_targets(p, knight, recorded, 7, false).size(), 5u);
    EXPECT_EQ(chessboard::claim_targets(p, knight, recorded, 7, true), (std::vector<Move>{{45, 62}}));
    EXPECT_EQ(chessboard::claim_targets(p, knight, recorded, 98, true), (std::vector<Move>{{45, 62}}));
    // From 99 half-moves on, every quiet non-pawn move completes the hundred.
    EXPECT_EQ(chessboard::claim_targets(p, knight, recorded, 99, true).size(), 5u);
    // A pawn never helps a claim; no selection gives nothing.
    EXPECT_TRUE(chessboard::claim_targets(p, 52, recorded, 99, true).empty());
    EXPECT_FALSE(chessboard::claim_targets(p, 52, recorded, 99, false).empty());
    EXPECT_TRUE(chessboard::claim_targets(p, chessboard::no_square, recorded, 99, false).empty());
}

TEST(MoveLists, ClaimTargetsLeaveOutCaptures) {
    auto p = Position::from_fen("4k3/8/8/8/3p4/8/8/3RK3 w - - 0 1");
    ASSERT_TRUE(p);
    std::vector<Position> recorded{*p};
    auto moves = chessboard::claim_targets(*p, 3, recorded, 99, true);
    EXPECT_FALSE(moves.empty());
    for (const Move& m : moves) EXPECT_NE(m.to, 27) << "the capture on d4";
}

}  // namespace
