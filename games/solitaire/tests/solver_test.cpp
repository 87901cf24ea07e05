#include <gtest/gtest.h>

#include <utility>

#include "fixtures.hpp"
#include "solitaire/solver.hpp"

namespace solitaire {
namespace {

using testing::card;
using testing::nearly_won;
using testing::suit_run;
using K = SolverMoveKind;

// Nothing can move: no ace or king anywhere reachable, no card fits on another.
Table stuck_table() {
    Table table;
    table.columns[0] = {card(0, 4), card(0, 7)};
    table.face_down[0] = 1;
    table.columns[1] = {card(2, 9)};
    table.stock = {card(1, 5), card(3, 3)};
    return table;
}

TEST(Solver, WonAfterSafeMovesAtCreation) {
    Solver solver(nearly_won(6), false, kDealBudget);
    std::vector<SolverMove> line;
    for (std::uint8_t c = 0; c < 7; ++c) line.push_back(solver_move(K::ColumnToFoundation, c));
    EXPECT_EQ(solver.outcome(), SolveOutcome{Solved{line}});
    EXPECT_EQ(solver.step(0), SolveOutcome{Solved{line}});

    Table won;
    for (std::uint8_t suit = 0; suit < 4; ++suit) won.foundations[suit] = suit_run(suit, 0, 12);
    EXPECT_EQ(Solver(won, true, kHintBudget).outcome(), SolveOutcome{Solved{}}) << "already won: an empty line";
}

TEST(Solver, BudgetsDecideBetweenGivingUpAndProvingNoWin) {
    struct Case {
        const char* name;
        SolverBudget budget;
        SolveOutcome outcome;
    };
    const Case cases[] = {
        {"an all-zero budget gives up at creation", {0, 0, 0, 0}, GaveUp{}},
        {"phase 0 alone never proves anything", {10, 0, 0, 0}, GaveUp{}},
        {"phase 1 without restarts does not run", {10, 10, 0, 0}, GaveUp{}},
        {"phase 1 exhausts the position", {10, 10, 0, 3}, NoWin{}},
        {"phase 2 exhausts the position", {0, 0, 10, 0}, NoWin{}},
    };
    for (const Case& c : cases) {
        Solver solver(stuck_table(), false, c.budget);
        EXPECT_EQ(solver.step(100), c.outcome) << c.name;
        EXPECT_EQ(solver.step(100), c.outcome) << c.name << ": a finished search keeps its outcome";
    }
    EXPECT_EQ(Solver(stuck_table(), false, {0, 0, 0, 0}).outcome(), SolveOutcome{GaveUp{}});
}

TEST(Solver, StepZeroOnlyReports) {
    Solver solver(deal(11), true, kHintBudget);
    ASSERT_FALSE(solver.outcome());
    EXPECT_EQ(solver.step(0), std::nullopt);
    EXPECT_EQ(solver.total_nodes(), 0u);
    EXPECT_EQ(solver.step(5), std::nullopt);
    EXPECT_EQ(solver.total_nodes(), 5u) << "one node per expansion";
}

TEST(Solver, SpentBudgetsGiveUpAndRestartsForget) {
    // A deal with a tiny budget: every phase is cut short, so the search gives up, after the greedy
    // pass, each restart with a fresh visited set, and the plain pass.
    Solver solver(deal(5), false, {2, 3, 4, 2});
    int phase1_starts = 0;
    int last_phase = solver.phase();
    std::uint32_t last_restart = solver.restart();
    while (!solver.step(1)) {
        if (solver.phase() != last_phase || solver.restart() != last_restart) {
            if (solver.phase() == 1) {
                ++phase1_starts;
                EXPECT_EQ(solver.visited_count(), 1u) << "a restart knows only the start position";
            }
            last_phase = solver.phase();
            last_restart = solver.restart();
        }
    }
    if (!std::holds_alternative<Solved>(*solver.outcome())) {
        EXPECT_EQ(solver.outcome(), SolveOutcome{GaveUp{}});
        EXPECT_EQ(phase1_starts, 2);
        EXPECT_EQ(solver.phase(), 2);
    }
}

TEST(PositionHash, AlikeForSwappedColumnsAndTheTurnOneTalon) {
    Snapshot s = Snapshot::capture(deal(21));
    for (bool ordered : {false, true}) {
        Snapshot swapped = s;
        std::swap(swapped.columns[1], swapped.columns[5]);
        EXPECT_EQ(position_hash(swapped, ordered), position_hash(s, ordered)) << ordered;
    }
    Snapshot reordered = s;
    std::swap(reordered.talon[0], reordered.talon[7]);
    Snapshot moved_cursor = s;
    moved_cursor.cursor = 6;
    EXPECT_EQ(position_hash(reordered, false), position_hash(s, false));
    EXPECT_EQ(position_hash(moved_cursor, false), position_hash(s, false));
    EXPECT_NE(position_hash(reordered, true), position_hash(s, true));
    EXPECT_NE(position_hash(moved_cursor, true), position_hash(s, true));

    Snapshot home = s;
    home.homes[2] = 1;
    EXPECT_NE(position_hash(home, false), position_hash(s, false));
    Snapshot turned = s;
    --turned.columns[4].face_down;
    EXPECT_NE(position_hash(turned, false), position_hash(s, false));
}

TEST(PositionHash, SetUsesTheHashAsItsKey) {
    detail::HashSet set;
    EXPECT_TRUE(set.insert(0));
    EXPECT_FALSE(set.insert(0));
    for (std::uint64_t i = 1; i <= 5000; ++i) EXPECT_TRUE(set.insert(i * 1024)) << "colliding low bits " << i;
    EXPECT_FALSE(set.insert(2048));
    EXPECT_EQ(set.size(), 5001u);
    EXPECT_TRUE(set.contains(5000 * 1024));
    set.clear();
    EXPECT_FALSE(set.contains(0));
    EXPECT_FALSE(set.contains(1024));
    EXPECT_EQ(set.size(), 0u);
}

}  // namespace
}  // namespace solitaire
