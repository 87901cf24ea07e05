#include <gtest/gtest.h>

#include "chessboard/movegen.hpp"
#include "chessboard/notation.hpp"
#include "vaskit/deduction.hpp"
#include "vaskit/fast.hpp"
#include "vaskit/search.hpp"

namespace {

using chessboard::Move;
using chessboard::Position;
using vaskit::Verdict;
namespace search = vaskit::search;

Position board(const char* fen) {
    auto p = Position::from_fen(fen);
    EXPECT_TRUE(p) << fen;
    return p ? *p : Position::start();
}

TEST(KnightDistance, ExactOnTheEmptyBoard) {
    const auto& d = search::utils::KNIGHT_DISTANCE;
    EXPECT_EQ(d[0][0], 0);
    EXPECT_EQ(d[0][9], 4);    // a1 to b2: the corner's diagonal step
    EXPECT_EQ(d[7][14], 4);   // h1 to g2
    EXPECT_EQ(d[0][10], 1);   // a1 to c2
    EXPECT_EQ(d[0][63], 6);   // a1 to h8
    EXPECT_EQ(d[27][28], 3);  // d4 to e4
    for (int a = 0; a < 64; ++a)
        for (int b = 0; b < 64; ++b) ASSERT_EQ(d[a][b], d[b][a]);
    EXPECT_EQ(search::utils::distance_change(Move{1, 11}, chessboard::Knight, 36), -1);  // b1-d2 toward e5
    EXPECT_EQ(search::utils::distance_change(Move{1, 18}, chessboard::Knight, 36), 1);   // b1-c3 away from it
    EXPECT_EQ(search::utils::distance_change(Move{4, 12}, chessboard::King, 60), -1);
    EXPECT_EQ(search::utils::distance_change(Move{4, 12}, chessboard::Rook, 60), 0);
}

TEST(SearchContext, BudgetRule) {
    search::SearchContext context;
    context.nodes_per_depth = 1000;
    context.depth = 1;
    for (int i = 0; i < 1000; ++i) ASSERT_TRUE(context.spend_node());
    EXPECT_FALSE(context.incomplete);
    EXPECT_FALSE(context.spend_node());
    EXPECT_TRUE(context.incomplete);

    search::SearchContext whole;  // only the stage's limit counts
    whole.node_limit = 10;
    whole.nodes_before = 4;
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(whole.spend_node());
    EXPECT_FALSE(whole.spend_node());
}

TEST(HelpmateDfs, StopsAtTheFirstMoveOverBudget) {
    // Free pawn moves keep the start position's tree open far past the depth of 1 (its first helpmate
    // comes after some 400 moves).
    search::SearchContext context;
    context.nodes_per_depth = 100;
    context.depth = 1;
    auto outcome = search::helpmate_dfs(Position::start(), context, 0);
    EXPECT_EQ(outcome.verdict, Verdict::Unwinnable);
    EXPECT_TRUE(context.incomplete);
    // The 101st move stops the iteration; every level above counts one more on its way out.
    EXPECT_GE(context.nodes, 101u);
    EXPECT_LT(context.nodes, 101u + 128u);
    EXPECT_TRUE(context.moves.empty());
}

TEST(HelpmateDfs, TerminalsCapsAndTable) {
    const Position mated = board("7k/6Q1/6K1/8/8/8/8/8 b - - 0 1");
    search::SearchContext context;
    context.moves = {Move{1, 2}};
    auto found = search::helpmate_dfs(mated, context, 0);
    EXPECT_EQ(found.verdict, Verdict::Found);
    EXPECT_EQ(found.line, (std::vector<Move>{{1, 2}}));

    // A lone white king is never expanded and leaves incomplete alone.
    search::SearchContext dead;
    dead.depth = 5;
    EXPECT_EQ(search::helpmate_dfs(board("4k3/8/8/8/8/8/8/4K3 w - - 0 1"), dead, 0).verdict, Verdict::Unwinnable);
    EXPECT_FALSE(dead.incomplete);
    EXPECT_EQ(dead.nodes, 0u);

    // 128 moves in the line already: the root itself is cut.
    const Position rook = board("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
    search::SearchContext full;
    full.depth = 5;
    full.moves.assign(128, Move{});
    EXPECT_EQ(search::helpmate_dfs(rook, full, 0).verdict, Verdict::Unwinnable);
    EXPECT_TRUE(full.incomplete);

    // Expanded before with the same remaining depth: not again, and not incomplete.
    search::SearchContext tabled;
    tabled.depth = 3;
    tabled.position_table.emplace();
    (*tabled.position_table)[rook] = 3;
    EXPECT_EQ(search::helpmate_dfs(rook, tabled, 0).verdict, Verdict::Unwinnable);
    EXPECT_FALSE(tabled.incomplete);
    EXPECT_EQ(tabled.nodes, 0u);
}

TEST(ForcedMoves, PlaysOnlyMovesThatAreNoChoice) {
    search::SearchContext context;
    context.incomplete = true;
    Position start = Position::start();
    EXPECT_TRUE(search::play_forced_moves(start, context) == start);
    EXPECT_TRUE(context.moves.empty());
    EXPECT_TRUE(context.incomplete);  // untouched when nothing was played
    EXPECT_EQ(context.nodes_before, 0u);

    // Black's one move leads into a position with a choice; a normal end clears incomplete.
    Position p = board("7k/8/6K1/8/8/8/8/R7 b - - 0 1");
    Position reached = search::play_forced_moves(p, context);
    EXPECT_EQ(reached.fen(), "6k1/8/6K1/8/8/8/8/R7 w - - 1 2");
    EXPECT_EQ(context.moves, (std::vector<Move>{{63, 62}}));
    EXPECT_EQ(context.nodes_before, 1u);
    EXPECT_EQ(context.nodes, 0u);
    EXPECT_FALSE(context.incomplete);
}

TEST(CheckSequence, BoundsAndTerminals) {
    search::PositionSet seen;
    EXPECT_EQ(search::check_sequence_search(Position::start(), seen, 17).verdict, Verdict::Undetermined);
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(search::check_sequence_search(board("7k/6Q1/6K1/8/8/8/8/8 b - - 0 1"), seen, 0).verdict, Verdict::Found);
    EXPECT_EQ(search::check_sequence_search(board("7k/8/6QK/8/8/8/8/8 b - - 0 1"), seen, 0).verdict,
              Verdict::Unwinnable);
}

TEST(Closure, WalksEveryReachablePosition) {
    EXPECT_FALSE(search::reachable_closure(board("7k/6Q1/6K1/8/8/8/8/8 b - - 0 1")));  // mated
    EXPECT_TRUE(search::reachable_closure(board("7k/8/6QK/8/8/8/8/8 b - - 0 1")));     // stalemate
    EXPECT_TRUE(search::reachable_closure(board("4k3/8/8/8/8/8/8/4K3 w - - 0 1")));    // trivially dead
    // Kings behind a locked wall: every placement is listed, and none is a mate.
    EXPECT_TRUE(search::reachable_closure(board("4k3/8/8/1p1p1p1p/pPpPpPpP/P1P1P1P1/8/4K3 w - - 0 1")));
    // Far more than 3000 positions are reachable: the walk gives up.
    EXPECT_FALSE(search::reachable_closure(board("4k3/8/8/8/8/8/8/R3K3 w - - 0 1")));
}

TEST(MobilityProbe, CountsAndFlags) {
    std::array<bool, 2> mobile{false, false};
    std::uint64_t counter = 0;
    search::mobility_probe(board("7k/6Q1/6K1/8/8/8/8/8 b - - 0 1"), mobile, counter, 1000);
    EXPECT_EQ(counter, 0u);
    EXPECT_FALSE(mobile[0] || mobile[1]);

    search::mobility_probe(Position::start(), mobile, counter, 1);
    EXPECT_EQ(counter, 1u);
    EXPECT_FALSE(mobile[0]);  // the first move is a pawn's

    mobile = {true, true};
    counter = 0;
    search::mobility_probe(Position::start(), mobile, counter, 1000);
    EXPECT_EQ(counter, 1u);

    mobile = {false, false};
    counter = 0;
    search::mobility_probe(Position::start(), mobile, counter, 1000);
    EXPECT_TRUE(mobile[0] && mobile[1]);
    EXPECT_LT(counter, 1000u);
}

TEST(Heuristics, MoveClasses) {
    std::array<std::uint8_t, 64> corner{};
    corner.fill(255);
    const std::optional<search::MoveSet> none;
    const struct {
        const char* name;
        const char* fen;
        const char* move;
        std::uint8_t expected;
    } cases[] = {
        {"white_pawn_push", "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", "e2e4", 1},
        {"white_capture", "4k3/8/8/8/8/3p4/4P3/4K3 w - - 0 1", "e2d3", 1},
        {"black_pawn_takes", "4k3/8/8/8/8/8/3p4/2R4K b - - 0 1", "d2c1q", 2},
        {"black_king_toward_corner", "8/8/8/4k3/8/8/8/4K3 b - - 0 1", "e5d6", 1},
        {"black_king_away_capturing", "8/8/8/4k3/3R4/8/8/4K3 b - - 0 1", "e5d4", 2},
        {"white_rook_quiet", "4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "a1a2", 0},
    };
    for (const auto& c : cases) {
        Position p = board(c.fen);
        auto move = chessboard::parse_uci(p, c.move);
        ASSERT_TRUE(move && p.is_legal(*move)) << c.name;
        EXPECT_EQ(search::heuristics::classify_move(p, *move, none, false, corner), c.expected) << c.name;
    }
    // Pawn captures by Black are free with six men or more, once the corner distances are in use.
    Position few = board("4k3/8/8/8/8/8/3p4/2R4K b - - 0 1"), six = board("4k3/pp6/8/8/8/8/3p4/2R4K b - - 0 1");
    const Move takes{11, 2, chessboard::Queen};
    EXPECT_EQ(search::heuristics::classify_move(few, takes, none, true, corner), 2);
    EXPECT_EQ(search::heuristics::classify_move(six, takes, none, true, corner), 1);
    EXPECT_EQ(search::heuristics::classify_move(six, takes, none, false, corner), 2);
    // A dead-end move is costly wherever it is met.
    Position p = board("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1");
    std::optional<search::MoveSet> dead{search::MoveSet{Move{12, 28}}};
    EXPECT_EQ(search::heuristics::classify_move(p, Move{12, 28}, dead, false, corner), 2);
    // A white bishop leaving distance 2 is ordinary whichever way it goes.
    Position bishop = board("4k3/8/8/8/8/8/8/2B1K3 w - - 0 1");
    corner[2] = 2;
    corner[9] = 1;
    EXPECT_EQ(search::heuristics::classify_move(bishop, Move{2, 9}, none, true, corner), 0);
}

TEST(TriviallyDead, Material) {
    const struct {
        const char* fen;
        bool dead;
    } cases[] = {
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", true},    {"4k3/8/8/8/8/8/8/1N2K3 w - - 0 1", true},
        {"4kq2/8/8/8/8/8/8/1N2K3 w - - 0 1", true}, {"4kr2/8/8/8/8/8/8/1N2K3 w - - 0 1", false},
        {"4k3/8/8/8/8/8/8/B1B1K3 w - - 0 1", true},  // a1 and c1: both dark
        {"4k3/8/8/8/8/8/8/BB2K3 w - - 0 1", false}, {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", false},
    };
    for (const auto& c : cases) EXPECT_EQ(search::trivially_dead(board(c.fen)), c.dead) << c.fen;
}

TEST(Exhaustive, LinesThatEndWithoutMate) {
    namespace fast = vaskit::winnability::fast;
    fast::MoveKinds kinds;
    EXPECT_TRUE(fast::exhaustive_unwinnable(board("7k/8/6QK/8/8/8/8/8 b - - 0 1"), 0, false, kinds));
    EXPECT_FALSE(fast::exhaustive_unwinnable(board("4k3/8/8/8/8/8/8/R3K3 w - - 0 1"), 0, false, kinds));
    EXPECT_FALSE(fast::exhaustive_unwinnable(board("7k/6Q1/6K1/8/8/8/8/8 b - - 0 1"), 3, false, kinds));
    fast::MoveKinds untouched;
    EXPECT_TRUE(fast::exhaustive_unwinnable(board("4k3/8/8/8/8/8/8/1N2K2q w - - 0 1"), 4, false, untouched));
    EXPECT_FALSE(untouched.white_quiet || untouched.black_quiet || untouched.heavy_captured);
}

TEST(StaticTest, ProvesOnlyWhatItCan) {
    EXPECT_TRUE(vaskit::deduction::proves_unwinnable(board("4k3/8/8/8/8/8/8/4K3 w - - 0 1")));
    // Never with an en-passant square, even for a position that is dead otherwise.
    EXPECT_FALSE(vaskit::deduction::proves_unwinnable(board("4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1")));
    EXPECT_FALSE(vaskit::deduction::proves_unwinnable(board("4k3/8/8/8/8/8/8/R3K3 w - - 0 1")));
    EXPECT_TRUE(vaskit::deduction::proves_unwinnable(board("4k3/8/8/1p1p1p1p/pPpPpPpP/P1P1P1P1/8/4K3 w - - 0 1")));
}

TEST(Saturation, BlockedPieceKeepsItsSquare) {
    vaskit::deduction::saturation::Analysis a(board("4k3/8/8/1p1p1p1p/pPpPpPpP/P1P1P1P1/8/4K3 w - - 0 1"));
    vaskit::deduction::saturation::saturate(a);
    EXPECT_EQ(a.reach[16], chessboard::bit(16));  // a3 pawn
    EXPECT_TRUE(a.static_squares & chessboard::bit(16));
    EXPECT_FALSE(a.promotion_seen);
    vaskit::deduction::saturation::Analysis free_pawn(board("4k3/8/8/8/8/8/P7/4K3 w - - 0 1"));
    vaskit::deduction::saturation::saturate(free_pawn);
    EXPECT_TRUE(free_pawn.promotion_seen);
    vaskit::deduction::saturation::Analysis frozen(board("4k3/8/8/8/8/8/P7/4K3 w - - 0 1"));
    frozen.frozen = chessboard::bit(8);
    vaskit::deduction::saturation::saturate(frozen);
    EXPECT_EQ(frozen.reach[8], chessboard::bit(8));
}

}  // namespace

namespace {

TEST(PositionTable, KeepsEveryPositionApartThroughGrowth) {
    // Positions that differ only in the side to move, a castling right or an en-passant capture are
    // different entries; the clocks do not count.
    search::PositionTable table;
    const Position castling = board("r3k3/8/8/8/8/8/8/4K2R w Kq - 0 1");
    const Position no_castling = board("r3k3/8/8/8/8/8/8/4K2R w q - 0 1");
    const Position black_to_move = board("r3k3/8/8/8/8/8/8/4K2R b Kq - 0 1");
    const Position later = board("r3k3/8/8/8/8/8/8/4K2R w Kq - 7 40");
    const Position en_passant = board("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1");
    const Position no_en_passant = board("4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1");
    EXPECT_TRUE(table.empty());
    EXPECT_EQ(table.find(castling), nullptr);
    table[castling] = 1;
    table[no_castling] = 2;
    table[black_to_move] = 3;
    table[en_passant] = 4;
    table[no_en_passant] = 5;
    EXPECT_EQ(table[later], 1);
    EXPECT_EQ(table.size(), 5u);

    // Every position reachable in three plies from the start, far more than the first allocation.
    std::vector<Position> level{Position::start()}, all;
    for (int depth = 0; depth < 3; ++depth) {
        std::vector<Position> next;
        for (const Position& p : level)
            for (const Move& m : chessboard::legal_move_list(p)) next.push_back(p.after(m));
        all.insert(all.end(), next.begin(), next.end());
        level = std::move(next);
    }
    search::PositionTable walked(1000);
    std::size_t distinct = 0;
    for (const Position& p : all) {
        const std::uint8_t* stored = walked.find(p);
        if (!stored) {
            walked[p] = std::uint8_t(p.hash() % 250 + 1);
            ++distinct;
        } else {
            EXPECT_EQ(*stored, std::uint8_t(p.hash() % 250 + 1));
        }
    }
    EXPECT_EQ(walked.size(), distinct);
    EXPECT_GT(distinct, 5000u);
    for (const Position& p : all) {
        const std::uint8_t* stored = walked.find(p);
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(*stored, std::uint8_t(p.hash() % 250 + 1));
    }
    // A probe reused for the store lands in the same entry.
    search::PositionTable::Probe probe = table.probe(later);
    EXPECT_TRUE(probe.found);
    EXPECT_EQ(table.value(probe), 1);
    search::PositionTable::Probe fresh = table.probe(Position::start());
    EXPECT_FALSE(fresh.found);
    table.store(fresh, Position::start(), 9);
    EXPECT_EQ(*table.find(Position::start()), 9);
}

}  // namespace
