#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "fixtures.hpp"
#include "solitaire/rules.hpp"

namespace solitaire {
namespace {

using testing::card;
using testing::game_on;
using testing::nearly_won;
using testing::suit_run;

// Cards that no case below moves: they fill piles so that the ones under test are not alone.
Table waste_and_stock(std::vector<Card> stock, std::vector<Card> waste) {
    Table table;
    table.stock = std::move(stock);
    table.waste = std::move(waste);
    return table;
}

struct RuleCase {
    const char* name;
    Table table;
    DrawMode mode;
    std::int64_t score;
    Move move;
    // None: the move is refused.
    std::optional<MoveOutcome> outcome;
    std::int64_t score_after;
};

MoveOutcome drawn(std::uint32_t n) {
    MoveOutcome outcome;
    outcome.drawn = n;
    return outcome;
}

MoveOutcome recycled(std::int64_t delta) {
    MoveOutcome outcome;
    outcome.recycled = true;
    outcome.delta = delta;
    return outcome;
}

MoveOutcome moved(Card card, std::int64_t delta, bool to_foundation = false) {
    MoveOutcome outcome;
    outcome.card = card;
    outcome.delta = delta;
    outcome.to_foundation = to_foundation;
    return outcome;
}

std::vector<RuleCase> rule_cases() {
    std::vector<RuleCase> cases;
    cases.push_back(
        {"draw on an empty stock and waste is refused", Table{}, DrawMode::One, 5, Draw{}, std::nullopt, 5});
    cases.push_back({"draw one", waste_and_stock({1, 2, 3}, {}), DrawMode::One, 0, Draw{}, drawn(1), 0});
    cases.push_back({"Turn Three with two cards left turns both", waste_and_stock({1, 2}, {4}), DrawMode::Three, 0,
                     Draw{}, drawn(2), 0});
    cases.push_back(
        {"recycle in Turn One costs 100", waste_and_stock({}, {1, 2}), DrawMode::One, 150, Draw{}, recycled(-100), 50});
    cases.push_back({"recycle in Turn Three costs 20", waste_and_stock({}, {1, 2}), DrawMode::Three, 150, Draw{},
                     recycled(-20), 130});
    cases.push_back(
        {"a recycle stops at a score of 0", waste_and_stock({}, {1}), DrawMode::One, 7, Draw{}, recycled(-7), 0});
    cases.push_back(
        {"a recycle at 0 costs nothing", waste_and_stock({}, {1}), DrawMode::Three, 0, Draw{}, recycled(0), 0});

    {
        Table table;
        table.foundations[0] = suit_run(0, 0, 4);
        table.columns[1] = {card(1, 5)};
        cases.push_back({"foundation back to a column costs 15", table, DrawMode::One, 40,
                         Transfer{Pile::foundation(0), Pile::column(1), 1}, moved(card(0, 4), -15), 25});
        cases.push_back({"foundation back to a column at 0 stays at 0", table, DrawMode::One, 0,
                         Transfer{Pile::foundation(0), Pile::column(1), 1}, moved(card(0, 4), 0), 0});
    }
    {
        Table table;
        table.waste = {card(2, 9), card(0, 0)};
        table.columns[3] = {card(3, 4), card(1, 10)};
        table.face_down[3] = 1;
        cases.push_back({"waste to foundation scores 10", table, DrawMode::One, 0,
                         Transfer{Pile::waste(), Pile::foundation(0), 1}, moved(card(0, 0), 10, true), 10});
        table.waste = {card(0, 9)};
        cases.push_back({"waste to column scores 5", table, DrawMode::One, 0,
                         Transfer{Pile::waste(), Pile::column(3), 1}, moved(card(0, 9), 5), 5});
    }
    {
        Table table;
        table.foundations[0] = {card(0, 0)};
        table.columns[2] = {card(3, 7), card(2, 3), card(0, 1)};
        table.face_down[2] = 2;
        MoveOutcome turned = moved(card(0, 1), 15, true);
        turned.turned = TurnedCard{2, card(2, 3)};
        cases.push_back({"a card home that leaves only face-down cards turns one up: 10 + 5", table, DrawMode::One, 0,
                         Transfer{Pile::column(2), Pile::foundation(0), 1}, turned, 15});
        table.columns[2] = {card(0, 1)};
        table.face_down[2] = 0;
        MoveOutcome emptied = moved(card(0, 1), 10, true);
        emptied.emptied = 2u;
        cases.push_back({"the last card of a column home empties it: 10", table, DrawMode::One, 0,
                         Transfer{Pile::column(2), Pile::foundation(0), 1}, emptied, 10});
    }
    {
        Table table;
        table.waste = {card(3, 0)};
        cases.push_back({"an ace onto foundation 2 while foundation 0 is empty is refused", table, DrawMode::One, 0,
                         Transfer{Pile::waste(), Pile::foundation(2), 1}, std::nullopt, 0});
        table.foundations[0] = {card(1, 0)};
        table.waste = {card(0, 1)};
        cases.push_back({"a two on the foundation of another suit is refused", table, DrawMode::One, 0,
                         Transfer{Pile::waste(), Pile::foundation(0), 1}, std::nullopt, 0});
    }
    {
        Table table;
        table.columns[0] = {card(2, 11)};
        table.columns[1] = {card(2, 5), card(1, 12), card(0, 11)};
        table.face_down[1] = 1;
        cases.push_back({"a queen onto an empty column is refused", table, DrawMode::One, 0,
                         Transfer{Pile::column(0), Pile::column(4), 1}, std::nullopt, 0});
        MoveOutcome king_run = moved(card(1, 12), 5);
        king_run.turned = TurnedCard{1, card(2, 5)};
        cases.push_back({"a run headed by a king onto an empty column", table, DrawMode::One, 0,
                         Transfer{Pile::column(1), Pile::column(4), 2}, king_run, 5});
        cases.push_back({"three cards from a column showing two are refused", table, DrawMode::One, 0,
                         Transfer{Pile::column(1), Pile::column(4), 3}, std::nullopt, 0});
        table.waste = {card(3, 12)};
        cases.push_back({"a king from the waste onto an empty column", table, DrawMode::One, 0,
                         Transfer{Pile::waste(), Pile::column(4), 1}, moved(card(3, 12), 5), 5});
    }
    {
        Table table;
        table.foundations[0] = {card(0, 0)};
        cases.push_back({"foundation to foundation is refused, even a lone ace", table, DrawMode::One, 0,
                         Transfer{Pile::foundation(0), Pile::foundation(1), 1}, std::nullopt, 0});
        table.columns[0] = {card(1, 3), card(0, 2)};
        table.columns[3] = {card(2, 3)};
        cases.push_back({"a card onto a column top of its own colour is refused", table, DrawMode::One, 0,
                         Transfer{Pile::column(0), Pile::column(3), 1}, std::nullopt, 0});
        cases.push_back({"a column onto itself is refused", table, DrawMode::One, 0,
                         Transfer{Pile::column(0), Pile::column(0), 1}, std::nullopt, 0});
        cases.push_back({"the stock is never a source", waste_and_stock({card(0, 1)}, {}), DrawMode::One, 0,
                         Transfer{Pile::stock(), Pile::foundation(0), 1}, std::nullopt, 0});
        cases.push_back({"column 7 does not exist", table, DrawMode::One, 0,
                         Transfer{Pile::column(0), Pile::column(7), 1}, std::nullopt, 0});
        cases.push_back({"a count of 0 is refused", table, DrawMode::One, 0,
                         Transfer{Pile::column(0), Pile::column(3), 0}, std::nullopt, 0});
    }
    return cases;
}

TEST(Rules, MovesScoreAndRefuseAsTheRulesSay) {
    for (RuleCase& c : rule_cases()) {
        Game game = game_on(c.table, c.mode);
        game.score = c.score;
        std::optional<MoveOutcome> outcome = game.apply(c.move);
        EXPECT_EQ(outcome, c.outcome) << c.name;
        EXPECT_EQ(game.score, c.score_after) << c.name;
        if (c.outcome) {
            EXPECT_EQ(game.moves, 1u) << c.name;
            ASSERT_EQ(game.history.size(), 1u) << c.name;
            EXPECT_EQ(game.history.back().table, c.table) << c.name;
            ASSERT_TRUE(game.undo()) << c.name;
            EXPECT_EQ(game.table, c.table) << c.name << ": undo restores every pile and face-down count";
            EXPECT_EQ(game.score, c.score) << c.name;
            EXPECT_EQ(game.moves, 0u) << c.name;
        } else {
            EXPECT_EQ(game.table, c.table) << c.name << ": a refused move changes nothing";
            EXPECT_EQ(game.moves, 0u) << c.name;
            EXPECT_TRUE(game.history.empty()) << c.name;
        }
    }
}

TEST(Rules, RecycleTurnsTheWasteOverAndThreeCardDrawsShowTheThird) {
    Game game = game_on(waste_and_stock({10, 11, 12, 13, 14}, {}), DrawMode::Three);
    EXPECT_EQ(game.apply(Draw{}), drawn(3));
    EXPECT_EQ(game.table.waste, (std::vector<Card>{14, 13, 12}));
    EXPECT_EQ(game.apply(Draw{}), drawn(2));
    EXPECT_EQ(game.table.waste, (std::vector<Card>{14, 13, 12, 11, 10}));
    ASSERT_TRUE(game.apply(Draw{}));
    EXPECT_EQ(game.table.stock, (std::vector<Card>{10, 11, 12, 13, 14})) << "the next pass turns the same order";
    EXPECT_EQ(game.recycles, 1u);
    EXPECT_EQ(game.moves, 3u);
}

TEST(Rules, WinBonusDependsOnTheTime) {
    struct Case {
        double elapsed;
        std::int64_t bonus;
    };
    const Case cases[] = {{29.9, 0},
                          {30.0, 23333},
                          {100.0, 7000},
                          {std::numeric_limits<double>::quiet_NaN(), 0},
                          {std::numeric_limits<double>::infinity(), 0}};
    for (const Case& c : cases) {
        Game game = game_on(nearly_won(12));
        game.score = 100;
        game.elapsed = c.elapsed;
        std::optional<MoveOutcome> outcome = game.apply(Transfer{Pile::column(0), Pile::foundation(3), 1});
        ASSERT_TRUE(outcome) << c.elapsed;
        EXPECT_TRUE(outcome->won);
        EXPECT_TRUE(outcome->suit_complete);
        EXPECT_EQ(outcome->delta, 10 + c.bonus) << c.elapsed;
        EXPECT_EQ(game.score, 110 + c.bonus) << c.elapsed;
        EXPECT_TRUE(game.won);
        EXPECT_FALSE(game.undo()) << "no undo after the win";
        EXPECT_FALSE(game.apply(Draw{})) << "nothing moves after the win";
    }
}

TEST(Rules, HistoryKeepsTheLastFiveHundredMoves) {
    Table table;
    table.stock = {1, 2, 3, 4};
    Game game = game_on(table);
    for (int i = 0; i < 501; ++i) ASSERT_TRUE(game.apply(Draw{})) << i;
    EXPECT_EQ(game.moves, 501u);
    EXPECT_EQ(game.history.size(), 500u);
    int undone = 0;
    while (game.undo()) ++undone;
    EXPECT_EQ(undone, 500);
    EXPECT_EQ(game.moves, 1u) << "the first move can no longer be undone";
    EXPECT_EQ(game.table.waste, (std::vector<Card>{4}));
}

TEST(Rules, BestDestinationPrefersFoundationsThenBuiltColumns) {
    Table table;
    table.columns[0] = {card(1, 12), card(0, 11)};
    table.columns[3] = {card(2, 4), card(3, 12)};
    table.face_down[3] = 1;
    table.columns[5] = {card(3, 8)};
    table.waste = {card(0, 0)};
    Game game = game_on(table);
    EXPECT_EQ(best_destination(game, Pile::column(0), 2), std::nullopt)
        << "a king heading its whole column stays even with empty columns around";
    EXPECT_EQ(best_destination(game, Pile::column(3), 1), Pile::column(1))
        << "a king over a face-down card goes to the first empty column";
    EXPECT_EQ(best_destination(game, Pile::waste(), 1), Pile::foundation(0));
    EXPECT_EQ(best_destination(game, Pile::column(5), 1), std::nullopt);
    table.columns[6] = {card(0, 9)};
    EXPECT_EQ(best_destination(game_on(table), Pile::column(5), 1), Pile::column(6))
        << "a built column before an empty one";
}

TEST(Rules, HomeSourceAndNextHomeMove) {
    Table table;
    table.foundations[0] = suit_run(0, 0, 1);
    table.foundations[1] = suit_run(1, 0, 0);
    table.foundations[2] = suit_run(2, 0, 0);
    table.columns[1] = {card(0, 2)};  // a three
    table.columns[4] = {card(1, 1)};  // a two
    table.columns[6] = {card(2, 1)};  // another two
    Game game = game_on(table);
    EXPECT_EQ(next_home_move(game), (Transfer{Pile::column(4), Pile::foundation(1), 1}))
        << "the lowest rank, then the lowest column";
    EXPECT_EQ(home_source(game, std::nullopt), Pile::column(1));
    EXPECT_EQ(home_source(game, Pile::column(6)), Pile::column(6));
    table.waste = {card(3, 0)};
    EXPECT_EQ(home_source(game_on(table), std::nullopt), Pile::waste());
    EXPECT_EQ(next_home_move(game_on(Table{})), std::nullopt);
}

TEST(Rules, PickablePilesAreTheWasteAndColumnsShowingCards) {
    Table table;
    table.columns[2] = {card(0, 4)};
    table.columns[5] = {card(1, 4), card(2, 9)};
    table.face_down[5] = 1;
    EXPECT_EQ(pickable_piles(game_on(table)), (std::vector<Pile>{Pile::column(2), Pile::column(5)}));
    table.waste = {card(3, 3)};
    EXPECT_EQ(pickable_piles(game_on(table)), (std::vector<Pile>{Pile::waste(), Pile::column(2), Pile::column(5)}));
}

}  // namespace
}  // namespace solitaire
