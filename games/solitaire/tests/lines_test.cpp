#include <gtest/gtest.h>

#include "fixtures.hpp"
#include "solitaire/lines.hpp"

namespace solitaire {
namespace {

using testing::card;
using testing::game_on;
using testing::suit_run;
using K = SolverMoveKind;

// The sanitizer build runs unoptimised and several times slower: it checks fewer deals.
#if defined(__SANITIZE_ADDRESS__) || !defined(__OPTIMIZE__)
constexpr std::uint64_t kDealsPerMode = 40;
#else
constexpr std::uint64_t kDealsPerMode = 300;
#endif

std::vector<Move> draws_then(std::size_t draws, Pile to) {
    std::vector<Move> moves(draws, Move{Draw{}});
    moves.push_back(Transfer{Pile::waste(), to, 1});
    return moves;
}

TEST(ExpandMove, TalonCardsComeUpThroughDraws) {
    // Talon order: the stock's top first; card(0, 0) + position.
    Table table;
    for (int position = 23; position >= 0; --position) table.stock.push_back(static_cast<Card>(13 + position));
    table.columns[0] = {card(0, 9)};
    Game three = game_on(table, DrawMode::Three);
    // Position 5 is the third card of the second draw.
    EXPECT_EQ(expand_move(three, solver_move(K::TalonToColumn, 13 + 5, 0)), draws_then(2, Pile::column(0)));
    EXPECT_EQ(expand_move(three, solver_move(K::TalonToColumn, 13 + 4, 0)), std::nullopt)
        << "position 4 never comes up in Turn Three";
    EXPECT_EQ(expand_move(three, solver_move(K::TalonToColumn, card(0, 9), 1)), std::nullopt)
        << "a card in neither the stock nor the waste";
    Game one = game_on(table, DrawMode::One);
    EXPECT_EQ(expand_move(one, solver_move(K::TalonToColumn, 13 + 4, 0)), draws_then(5, Pile::column(0)));

    Game waste_top = three;
    ASSERT_TRUE(waste_top.apply(Draw{}));
    EXPECT_EQ(expand_move(waste_top, solver_move(K::TalonToColumn, 13 + 2, 3)), draws_then(0, Pile::column(3)))
        << "the waste top needs no draw";
    ASSERT_TRUE(waste_top.apply(Draw{}));
    EXPECT_EQ(expand_move(waste_top, solver_move(K::TalonToColumn, 13 + 2, 3)), draws_then(6 + 1 + 1, Pile::column(3)))
        << "through the rest of the stock and a recycle";
}

TEST(ExpandMove, ColumnAndFoundationCodes) {
    Table table;
    table.foundations[1] = suit_run(2, 0, 4);
    table.columns[2] = {card(1, 6), card(2, 5)};
    table.stock = {card(0, 0)};
    Game game = game_on(table);
    struct Case {
        const char* name;
        SolverMove code;
        std::optional<std::vector<Move>> moves;
    };
    const Case cases[] = {
        {"a column top to the foundation of its suit", solver_move(K::ColumnToFoundation, 2),
         std::vector<Move>{Transfer{Pile::column(2), Pile::foundation(1), 1}}},
        {"an empty column has no top", solver_move(K::ColumnToFoundation, 4), std::nullopt},
        {"column 7 does not exist", solver_move(K::ColumnToFoundation, 7), std::nullopt},
        {"a run between columns as it stands", solver_move(K::ColumnToColumn, 2, 2, 5),
         std::vector<Move>{Transfer{Pile::column(2), Pile::column(5), 2}}},
        {"a foundation card found by its suit", solver_move(K::FoundationToColumn, 2, 6),
         std::vector<Move>{Transfer{Pile::foundation(1), Pile::column(6), 1}}},
        {"a suit with no foundation", solver_move(K::FoundationToColumn, 3, 6), std::nullopt},
        {"an ace from the stock to the first empty foundation", solver_move(K::TalonToFoundation, card(0, 0)),
         draws_then(1, Pile::foundation(0))},
        {"an unknown kind", 9, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(expand_move(game, c.code), c.moves) << c.name;
}

// Every line the solver reports, expanded into game moves and applied with the real rules,
// wins the game.
TEST(SolverLines, EverySolvedLineReplaysToAWin) {
    for (DrawMode mode : {DrawMode::One, DrawMode::Three}) {
        std::uint64_t solved = 0;
        std::uint64_t seed_state = 0x5EED0000 + static_cast<std::uint64_t>(mode);
        for (std::uint64_t i = 0; i < kDealsPerMode; ++i) {
            const std::uint64_t seed = splitmix_next(seed_state);
            const Table table = deal(seed);
            Solver solver(table, mode == DrawMode::Three, kDealBudget);
            std::optional<SolveOutcome> outcome;
            while (!(outcome = solver.step(kExpansionsPerFrame))) {
            }
            const auto* line = std::get_if<Solved>(&*outcome);
            if (!line) continue;
            ++solved;
            Game game = game_on(table, mode);
            ASSERT_TRUE(replay_line(game, line->line)) << "seed " << seed;
            ASSERT_TRUE(game.won) << "seed " << seed;
        }
        // Most deals are winnable; a solver that solved none would test nothing above.
        EXPECT_GT(solved, kDealsPerMode / 3) << "mode " << static_cast<int>(mode);
    }
}

TEST(DealSearch, DeliversReplayedDealsTheSameForOneSeed) {
    for (DrawMode mode : {DrawMode::One, DrawMode::Three}) {
        DealSearch first(77, mode);
        DealSearch second(77, mode);
        std::optional<Deal> a;
        std::optional<Deal> b;
        while (!(a = deal_winnable(first, kExpansionsPerFrame))) {
        }
        while (!(b = deal_winnable(second, kExpansionsPerFrame))) {
        }
        EXPECT_EQ(*a, *b);
        EXPECT_EQ(first.attempts, second.attempts);
        ASSERT_TRUE(a->proven);
        EXPECT_FALSE(first.candidate) << "the solver is dropped with its deal";

        // The delivered table is the deal of one of the sequence's seeds.
        std::uint64_t state = 77;
        bool found = false;
        for (std::uint32_t i = 0; i < first.attempts && !found; ++i) found = deal(splitmix_next(state)) == a->table;
        EXPECT_TRUE(found);
    }
}

TEST(DealSearch, FallsBackToAnUnprovenDealAfterThreeHundredCandidates) {
    DealSearch search(1234, DrawMode::Three);
    search.attempts = kDealAttempts;
    std::uint64_t state = 1234;
    const Table expected = deal(splitmix_next(state));
    EXPECT_EQ(deal_winnable(search, 0), (Deal{expected, false}));
    EXPECT_EQ(search.seed, state) << "the seed sequence moved on";
}

TEST(DealSearch, AZeroBudgetStaysPending) {
    DealSearch search(5, DrawMode::One);
    EXPECT_EQ(deal_winnable(search, 0), std::nullopt);
    EXPECT_EQ(search.attempts, 1u);
    EXPECT_TRUE(search.candidate);
    EXPECT_EQ(search.candidate->solver.total_nodes(), 0u);
}

}  // namespace
}  // namespace solitaire
