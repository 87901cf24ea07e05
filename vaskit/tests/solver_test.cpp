#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

#include "chessboard/move_lists.hpp"
#include "chessboard/notation.hpp"
#include "vaskit/deduction.hpp"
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
std::ostream& operator<<(std::ostream& out, Answer answer) {
    return out << (answer == Answer::CanMate ? "can mate" : answer == Answer::CannotMate ? "cannot mate" : "open");
}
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

// The position with files a and h swapped (no castling rights to carry).
Position mirror_files(const Position& p) {
    chessboard::Setup setup = p.setup();
    chessboard::Setup flipped = setup;
    for (unsigned s = 0; s < 64; ++s) flipped.placement[s ^ 7] = setup.placement[s];
    auto mirrored = Position::build(flipped);
    EXPECT_TRUE(mirrored) << p.fen();
    return mirrored ? *mirrored : p;
}

// The answer for a colour, a mate only when its line replays legally to a checkmate of the other.
Answer checked_answer(const Position& p, bool black) {
    vaskit::HelpmateOutcome outcome = vaskit::find_helpmate(p, black);
    if (outcome.verdict != Verdict::Found) return can_mate(p, black);
    Position q = p;
    for (const Move& m : outcome.line) {
        if (!q.is_legal(m)) return Answer::Open;
        q = q.after(m);
    }
    const bool mated = q.in_check() && !chessboard::has_legal_move(q) &&
                       q.side_to_move() == (black ? chessboard::White : chessboard::Black);
    return mated ? Answer::CanMate : Answer::Open;
}

TEST(Solver, KingsBesideALockedWall) {
    // Both kings on one side of a wall of pawns. A king walking up to the other hides no mate: the
    // other king gives way, and either side can break through. Only a step that leaves the other side
    // without a move (stalemate) is a dead end.
    const SolverCase cases[] = {
        // White mates after ...Kc8 Ka7 Kd8 Ka6 Ke8 Kb7 Kf8 Kxc7 Kg8 Kb6 Kh8 c7 Kg8 c8=Q.
        {"king_follows_along_the_wall", "1k6/2p1p1p1/KpPpPpPp/pP1P1P1P/P7/8/8/8 b - - 0 1", Answer::CanMate,
         Answer::CanMate},
        {"kings_below_a_chain", "8/8/p5p1/Pp1p1pPp/1PpP1P1P/K1P5/8/1k6 b - - 0 1", Answer::CanMate, Answer::CanMate},
        {"kings_in_the_corner_of_a_chain", "8/7p/6pP/5pP1/p1p1pP2/PpPpPK2/1P1P4/7k w - - 0 1", Answer::CanMate,
         Answer::CanMate},
        {"kings_above_a_full_wall", "K7/8/k7/1p1p1p1p/pPpPpPpP/P1P1P1P1/8/8 b - - 0 1", Answer::CanMate,
         Answer::CanMate},
        {"king_takes_an_open_pawn", "8/8/8/1p1p1p1p/1PpPpP1P/1KP1P3/8/1k6 w - - 0 1", Answer::CanMate, Answer::CanMate},
        // Black's one move, Kb1, leaves White without any.
        {"step_that_stalemates", "8/8/8/1p1p1p1p/1PpPpPpP/K1P1P1P1/8/k7 b - - 0 1", Answer::CannotMate,
         Answer::CannotMate},
        {"locked_wall", "4k3/8/8/1p1p1p1p/pPpPpPpP/P1P1P1P1/8/4K3 w - - 0 1", Answer::CannotMate, Answer::CannotMate},
    };
    // The first case's line above, played through the move generator's own rules.
    {
        Position p = at("1k6/2p1p1p1/KpPpPpPp/pP1P1P1P/P7/8/8/8 b - - 0 1");
        for (const char* text : {"b8c8", "a6a7", "c8d8", "a7a6", "d8e8", "a6b7", "e8f8", "b7c7", "f8g8", "c7b6", "g8h8",
                                 "c6c7", "h8g8", "c7c8q"}) {
            auto move = chessboard::parse_uci(p, text);
            ASSERT_TRUE(move && p.is_legal(*move)) << text;
            p = p.after(*move);
        }
        EXPECT_TRUE(p.in_check());
        EXPECT_FALSE(chessboard::has_legal_move(p));
    }
    for (const SolverCase& c : cases) {
        const Position p = at(c.fen);
        const Position files = mirror_files(p);
        // Colours swapped: the answers swap with them.
        const Position swapped = vaskit::utils::mirror_board(p);
        const Position both = mirror_files(swapped);
        EXPECT_EQ(checked_answer(p, false), c.white) << c.name << " white";
        EXPECT_EQ(checked_answer(p, true), c.black) << c.name << " black";
        EXPECT_EQ(checked_answer(files, false), c.white) << c.name << " files mirrored, white";
        EXPECT_EQ(checked_answer(files, true), c.black) << c.name << " files mirrored, black";
        EXPECT_EQ(checked_answer(swapped, true), c.white) << c.name << " colours swapped, black";
        EXPECT_EQ(checked_answer(swapped, false), c.black) << c.name << " colours swapped, white";
        EXPECT_EQ(checked_answer(both, true), c.white) << c.name << " both mirrored, black";
        EXPECT_EQ(checked_answer(both, false), c.black) << c.name << " both mirrored, white";
    }
}

TEST(Solver, StaticTestLeavesOutOnlyAStalematingKingStep) {
    // The static test alone: it never proves a position where a mate exists, and still proves the
    // ones where the only way on is a step into stalemate (or a wall nothing crosses).
    struct StaticCase {
        const char* fen;
        bool proven;
    };
    const StaticCase cases[] = {
        {"1k6/2p1p1p1/KpPpPpPp/pP1P1P1P/P7/8/8/8 b - - 0 1", false},
        {"8/8/p5p1/Pp1p1pPp/1PpP1P1P/K1P5/8/1k6 b - - 0 1", false},
        {"8/7p/6pP/5pP1/p1p1pP2/PpPpPK2/1P1P4/7k w - - 0 1", false},
        {"K7/8/k7/1p1p1p1p/pPpPpPpP/P1P1P1P1/8/8 b - - 0 1", false},
        {"8/8/8/1p1p1p1p/1PpPpPpP/K1P1P1P1/8/k7 b - - 0 1", true},
        {"8/4p3/k2pPp2/p2P1Pp1/P1p3P1/KpP4p/1P5P/8 b - - 0 1", true},
    };
    for (const StaticCase& c : cases) {
        const Position p = at(c.fen);
        for (const Position& q : {p, mirror_files(p)}) {
            const Position mirrored = vaskit::utils::mirror_board(q);
            EXPECT_EQ(vaskit::deduction::proves_unwinnable(q), c.proven) << q.fen() << " white";
            EXPECT_EQ(vaskit::deduction::proves_unwinnable(mirrored), c.proven) << q.fen() << " black";
        }
    }
}

TEST(Solver, WorkBudgetChangesNoAnswerItAllows) {
    // A question given at least the work it takes gets the very answer it gets without a budget; one
    // unit short, the answer proves nothing either way.
    const SolverCase cases[] = {
        // Proven unwinnable for both after some 25,000 units of work each.
        {"kings_beside_a_wall", "8/8/8/1pkp1p1p/pP1PpPpP/P1K1P1P1/8/8 b - - 0 1", Answer::CannotMate,
         Answer::CannotMate},
        {"long_mating_lines", "1k6/2p1p1p1/KpPpPpPp/pP1P1P1P/P7/8/8/8 b - - 0 1", Answer::CanMate, Answer::CanMate},
        {"rook", "4k3/8/8/8/8/8/8/R3K3 w - - 0 1", Answer::CanMate, Answer::CannotMate},
    };
    for (const SolverCase& c : cases) {
        const Position p = at(c.fen);
        for (bool black : {false, true}) {
            const std::string name = std::string(c.name) + (black ? " black" : " white");
            const vaskit::HelpmateOutcome free = vaskit::find_helpmate(p, black);
            vaskit::WorkBudget measured;
            vaskit::find_helpmate(p, black, measured);
            const std::uint64_t used = vaskit::WorkBudget().left() - measured.left();
            // A lone king is settled without any work.
            if (used == 0) {
                EXPECT_EQ(free.verdict, Verdict::Unwinnable) << name;
                continue;
            }
            vaskit::WorkBudget exact(used);
            const vaskit::HelpmateOutcome within = vaskit::find_helpmate(p, black, exact);
            EXPECT_EQ(within.verdict, free.verdict) << name;
            EXPECT_EQ(within.line, free.line) << name;
            EXPECT_EQ(can_mate(p, black), black ? c.black : c.white) << name;
            EXPECT_FALSE(exact.spent()) << name;
            vaskit::WorkBudget short_of_it(used - 1);
            EXPECT_EQ(vaskit::find_helpmate(p, black, short_of_it).verdict, Verdict::Undetermined) << name;
            EXPECT_TRUE(short_of_it.spent()) << name;
        }
    }
    // The quick analysis proves nothing on a spent budget either.
    const Position wall = at("4k3/8/8/1p1p1p1p/pPpPpPpP/P1P1P1P1/8/4K3 w - - 0 1");
    ASSERT_TRUE(vaskit::quick_unwinnable(wall, false));
    vaskit::WorkBudget none(0);
    EXPECT_FALSE(vaskit::quick_unwinnable(wall, false, none));
    EXPECT_TRUE(none.spent());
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
