#include <gtest/gtest.h>

#include <vector>

#include "chessboard/notation.hpp"
#include "vaskit/fast.hpp"
#include "vaskit/search.hpp"
#include "vaskit/vaskit.hpp"

namespace {

using chessboard::Move;
using chessboard::Position;
using vaskit::Verdict;

Position at(const char* fen) {
    auto p = Position::from_fen(fen);
    EXPECT_TRUE(p) << fen << ": " << (p ? "" : p.error());
    return p ? *p : Position::start();
}

// What the rules do with the two entries: the search, then the quick analysis when it stays open.
enum class Answer { CannotMate, CanMate, Open };
Answer can_mate(const Position& p, bool black) {
    vaskit::HelpmateOutcome outcome = vaskit::find_helpmate(p, black);
    if (outcome.verdict == Verdict::Found) return Answer::CanMate;
    if (outcome.verdict == Verdict::Unwinnable) return Answer::CannotMate;
    return vaskit::quick_unwinnable(p, black) ? Answer::CannotMate : Answer::Open;
}

struct SolverCase {
    const char* name;
    const char* fen;
    Answer white;
    Answer black;
};

TEST(Solver, PositionTable) {
    const SolverCase cases[] = {
        {"bare_kings", "8/8/8/4k3/8/8/8/4K3 w - - 0 1", Answer::CannotMate, Answer::CannotMate},
        {"king_and_bishop", "8/8/8/4k3/8/8/8/2B1K3 w - - 0 1", Answer::CannotMate, Answer::CannotMate},
        {"king_and_knight", "8/8/8/4k3/8/8/8/1N2K3 b - - 0 1", Answer::CannotMate, Answer::CannotMate},
        {"same_colour_bishops", "8/8/3b4/4k3/8/8/8/2B1K3 w - - 0 1", Answer::CannotMate, Answer::CannotMate},
        {"opposite_colour_bishops", "8/8/4b3/4k3/8/8/8/2B1K3 w - - 0 1", Answer::CanMate, Answer::CanMate},
        {"knight_against_knight", "8/8/4n3/4k3/8/8/8/1N2K3 w - - 0 1", Answer::CanMate, Answer::CanMate},
        {"locked_wall", "4k3/8/8/1p1p1p1p/pPpPpPpP/P1P1P1P1/8/4K3 w - - 0 1", Answer::CannotMate, Answer::CannotMate},
        {"rook", "4k3/8/8/8/8/8/8/R3K3 w - - 0 1", Answer::CanMate, Answer::CannotMate},
    };
    for (const SolverCase& c : cases) {
        Position p = at(c.fen);
        Position mirrored = vaskit::utils::mirror_board(p);
        EXPECT_EQ(can_mate(p, false), c.white) << c.name << " white";
        EXPECT_EQ(can_mate(p, true), c.black) << c.name << " black";
        EXPECT_EQ(can_mate(mirrored, true), c.white) << c.name << " mirrored, black";
        EXPECT_EQ(can_mate(mirrored, false), c.black) << c.name << " mirrored, white";
    }
}

TEST(Solver, WallWithAGapIsNotDead) {
    // Two files open on the king side: the kings can walk through.
    Position p = at("4k3/8/8/1p1p1p2/pPpPpP2/P1P1P3/8/4K3 w - - 0 1");
    EXPECT_NE(vaskit::find_helpmate(p, false).verdict, Verdict::Unwinnable);
    EXPECT_FALSE(vaskit::quick_unwinnable(p, false));
}

std::vector<std::string> texts(const Position& start, const std::vector<Move>& line) {
    std::vector<std::string> out;
    Position p = start;
    for (const Move& m : line) {
        out.push_back(chessboard::uci(p, m));
        EXPECT_TRUE(p.is_legal(m)) << chessboard::uci(p, m);
        p = p.after(m);
    }
    return out;
}

TEST(Solver, MateInOneBeginsWithTheForcedMoves) {
    // Black's only move is Kg8, then Ra8 mates.
    Position p = at("7k/8/6K1/8/8/8/8/R7 b - - 0 1");
    vaskit::HelpmateOutcome outcome = vaskit::find_helpmate(p, false);
    ASSERT_EQ(outcome.verdict, Verdict::Found);
    EXPECT_EQ(texts(p, outcome.line), (std::vector<std::string>{"h8g8", "a1a8"}));
    // The same for Black on the mirrored board: the line comes back in the given frame.
    Position mirrored = vaskit::utils::mirror_board(p);
    outcome = vaskit::find_helpmate(mirrored, true);
    ASSERT_EQ(outcome.verdict, Verdict::Found);
    EXPECT_EQ(texts(mirrored, outcome.line), (std::vector<std::string>{"h1g1", "a8a1"}));
}

TEST(Solver, MirrorKeepsCastlingAndEnPassant) {
    Position p = at("r3k2r/8/8/8/3pP3/8/8/4K3 b kq e3 0 1");
    Position mirrored = vaskit::utils::mirror_board(p);
    EXPECT_EQ(mirrored.fen(), "4k3/8/8/3Pp3/8/8/8/R3K2R w KQ e6 0 1");
    EXPECT_TRUE(vaskit::utils::mirror_board(mirrored) == p);
}

TEST(Solver, CheckmateAndStalemateForTheQuickAnalysis) {
    EXPECT_TRUE(vaskit::quick_unwinnable(at("7k/8/6QK/8/8/8/8/8 b - - 0 1"), false));     // stalemate
    EXPECT_FALSE(vaskit::quick_unwinnable(at("7k/6Q1/6K1/8/8/8/8/8 b - - 0 1"), false));  // mated
}

}  // namespace
