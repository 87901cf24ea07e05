#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "fixtures.hpp"
#include "solitaire/moves.hpp"

namespace solitaire {
namespace {

using testing::card;
using testing::suit_run;
using K = SolverMoveKind;

std::vector<std::size_t> reachable_positions(std::uint8_t talon_len, std::uint8_t cursor, bool ordered) {
    Snapshot s;
    s.talon_len = talon_len;
    s.cursor = cursor;
    std::array<bool, kTalonSlots> reachable = detail::reachable_talon(s, ordered);
    std::vector<std::size_t> positions;
    for (std::size_t i = 0; i < reachable.size(); ++i) {
        if (reachable[i]) positions.push_back(i);
    }
    return positions;
}

TEST(LegalMoves, ReachableTalonPositions) {
    struct Case {
        const char* name;
        std::uint8_t talon_len;
        std::uint8_t cursor;
        bool ordered;
        std::vector<std::size_t> positions;
    };
    const Case cases[] = {
        {"Turn Three, cursor 0, 24 cards", 24, 0, true, {2, 5, 8, 11, 14, 17, 20, 23}},
        {"Turn Three, cursor 0, 7 cards", 7, 0, true, {2, 5, 6}},
        {"Turn Three, cursor 4, 10 cards", 10, 4, true, {2, 3, 5, 6, 8, 9}},
        {"Turn Three, empty talon", 0, 0, true, {}},
        {"Turn One reaches every card", 5, 2, false, {0, 1, 2, 3, 4}},
    };
    for (const Case& c : cases) EXPECT_EQ(reachable_positions(c.talon_len, c.cursor, c.ordered), c.positions) << c.name;
}

TEST(LegalMoves, EqualPrioritiesKeepTalonOrderAndPlayingMovesTheCursor) {
    Table table;
    // Stock top first: the ace of suit 3, the ace of suit 1, then a queen.
    table.stock = {card(2, 11), card(1, 0), card(3, 0)};
    Snapshot s = Snapshot::capture(table);
    EXPECT_EQ(legal_moves(s, false, false), (std::vector<SolverMove>{solver_move(K::TalonToFoundation, card(3, 0)),
                                                                     solver_move(K::TalonToFoundation, card(1, 0))}))
        << "both at 650, in talon order";
    EXPECT_EQ(legal_moves(s, true, false), std::vector<SolverMove>{})
        << "in Turn Three only the third card (the queen) comes up";

    // Playing the card at position 2 (onto a column) leaves the two before it as the waste: the
    // second ace is its top and can be played in Turn Three.
    Snapshot played = s;
    played.apply(solver_move(K::TalonToColumn, card(2, 11), 0));
    EXPECT_EQ(played.cursor, 2);
    EXPECT_EQ(legal_moves(played, true, false),
              (std::vector<SolverMove>{solver_move(K::TalonToFoundation, card(1, 0))}));
}

TEST(LegalMoves, NothingPlayableGivesAnEmptyList) {
    Table table;
    table.columns[0] = {card(0, 4), card(0, 7)};
    table.face_down[0] = 1;
    table.columns[1] = {card(2, 9)};
    table.stock = {card(1, 5), card(3, 3)};
    for (bool ordered : {false, true}) EXPECT_TRUE(legal_moves(Snapshot::capture(table), ordered, false).empty());
}

TEST(LegalMoves, PrioritiesAndProductionOrder) {
    Table table;
    table.foundations[0] = suit_run(0, 0, 0);
    // Column 0 shows one card over two face-down ones, and it goes home: 900 + 20.
    table.columns[0] = {card(3, 9), card(2, 5), card(0, 1)};
    table.face_down[0] = 2;
    // Column 1: a red nine, column 2 a black ten; column 3 a black ten too.
    table.columns[1] = {card(1, 8)};
    table.columns[2] = {card(2, 9)};
    table.columns[3] = {card(0, 9)};
    table.stock = {card(3, 8)};
    const std::vector<SolverMove> expected = {
        solver_move(K::ColumnToFoundation, 0),
        // Whole face-up parts of columns with nothing face down: 250, two destinations each.
        // A talon card onto a column: 500, before them.
        solver_move(K::TalonToColumn, card(3, 8), 2),
        solver_move(K::TalonToColumn, card(3, 8), 3),
        solver_move(K::ColumnToColumn, 1, 1, 2),
        solver_move(K::ColumnToColumn, 1, 1, 3),
    };
    EXPECT_EQ(legal_moves(Snapshot::capture(table), false, false), expected);
    EXPECT_EQ(legal_moves(Snapshot::capture(table), false, true),
              std::vector<SolverMove>{solver_move(K::ColumnToFoundation, 0)})
        << "foundations first lists the move home alone";
}

TEST(LegalMoves, KingsAndEmptyColumns) {
    Table table;
    table.columns[0] = {card(1, 12), card(0, 11)};
    table.columns[2] = {card(2, 3), card(2, 4), card(3, 12)};
    table.face_down[2] = 2;
    table.columns[4] = {card(0, 5)};
    std::vector<SolverMove> moves = legal_moves(Snapshot::capture(table), false, false);
    EXPECT_EQ(moves, (std::vector<SolverMove>{solver_move(K::ColumnToColumn, 2, 1, 1)}))
        << "only the king with face-down cards under it moves, to the first empty column";
    table.face_down[2] = 1;
    table.columns[2] = {card(2, 4), card(3, 12)};
    EXPECT_EQ(legal_moves(Snapshot::capture(table), false, false).size(), 1u);
}

TEST(LegalMoves, FoundationCardsComeBackOnlyWhileStillNeeded) {
    struct Case {
        const char* name;
        std::array<std::uint8_t, 4> homes;  // cards home per suit, suit 0 is the one that may come back
        bool comes_back;
    };
    const Case cases[] = {
        {"the five stays with the other colour at three and its own at two", {5, 3, 2, 3}, false},
        {"the five comes back when one suit of the other colour has two", {5, 2, 2, 3}, true},
        {"the five comes back when the other suit of its colour has one", {5, 3, 1, 3}, true},
        {"a two never comes back", {2, 0, 0, 0}, false},
        {"an ace never comes back", {1, 0, 0, 0}, false},
    };
    for (const Case& c : cases) {
        Snapshot s;
        s.homes = c.homes;
        // A red card one rank above suit 0's top.
        s.columns[3].cards[0] = card(1, c.homes[0]);
        s.columns[3].len = 1;
        std::vector<SolverMove> moves = legal_moves(s, false, false);
        const SolverMove back = solver_move(K::FoundationToColumn, 0, 3);
        EXPECT_EQ(std::find(moves.begin(), moves.end(), back) != moves.end(), c.comes_back) << c.name;
    }
}

TEST(LegalMoves, PartialRunsMoveOnlyToFreeACardForHome) {
    Table table;
    table.foundations[0] = suit_run(0, 0, 3);
    // A black five that could go home, under a red four.
    table.columns[1] = {card(3, 7), card(0, 4), card(1, 3)};
    table.face_down[1] = 1;
    table.columns[2] = {card(2, 4)};
    // A red jack over a black queen: it would fit on the other black queen, but nothing goes home
    // by moving it.
    table.columns[3] = {card(2, 11), card(1, 10)};
    table.columns[4] = {card(0, 11)};
    EXPECT_EQ(legal_moves(Snapshot::capture(table), false, false),
              (std::vector<SolverMove>{solver_move(K::ColumnToColumn, 1, 1, 2)}));
}

TEST(LegalMoves, JitterContinuesOneSequence) {
    Table table = deal(7);
    Snapshot s = Snapshot::capture(table);
    std::vector<SolverMove> plain = legal_moves(s, false, false);
    ASSERT_GE(plain.size(), 1u);
    std::uint64_t state = 99;
    std::vector<SolverMove> first = legal_moves(s, false, false, &state);
    EXPECT_EQ(state, 99 + plain.size() * kGoldenGamma) << "one step per candidate";
    std::uint64_t continued = state;
    std::vector<SolverMove> second = legal_moves(s, false, false, &state);
    std::uint64_t fresh = continued;
    EXPECT_EQ(second, legal_moves(s, false, false, &fresh)) << "the second call starts where the first ended";
    std::vector<SolverMove> sorted_first = first;
    std::vector<SolverMove> sorted_plain = plain;
    std::sort(sorted_first.begin(), sorted_first.end());
    std::sort(sorted_plain.begin(), sorted_plain.end());
    EXPECT_EQ(sorted_first, sorted_plain) << "jitter reorders, never adds or drops";
}

TEST(Snapshot, CaptureAndTalonMoves) {
    Table table;
    table.waste = {card(1, 4), card(2, 7)};
    table.stock = {card(3, 1), card(0, 0), card(1, 9)};
    table.foundations[2] = suit_run(1, 0, 2);
    table.columns[0] = {card(0, 6), card(0, 9), card(3, 8)};
    table.face_down[0] = 2;
    Snapshot s = Snapshot::capture(table);
    EXPECT_EQ(s.talon_len, 5);
    EXPECT_EQ(s.cursor, 2);
    EXPECT_EQ((std::vector<Card>(s.talon.begin(), s.talon.begin() + 5)),
              (std::vector<Card>{card(1, 4), card(2, 7), card(1, 9), card(0, 0), card(3, 1)}));
    EXPECT_EQ(s.homes, (std::array<std::uint8_t, 4>{0, 3, 0, 0}));

    Snapshot played = s;
    played.apply(solver_move(K::TalonToFoundation, card(0, 0)));
    EXPECT_EQ(played.cursor, 3) << "the cards before it are now the waste";
    EXPECT_EQ(played.talon_len, 4);
    EXPECT_EQ(played.talon[3], card(3, 1));
    EXPECT_EQ(played.talon[4], 0) << "slots beyond the count hold 0";
    EXPECT_EQ(played.homes[0], 1);

    // Turn One sends safe talon cards home too; Turn Three leaves the talon to the search.
    std::vector<SolverMove> line;
    Snapshot one = s;
    one.play_safe(false, line);
    EXPECT_EQ(line, (std::vector<SolverMove>{solver_move(K::TalonToFoundation, card(0, 0))}));
    line.clear();
    Snapshot three = s;
    three.play_safe(true, line);
    EXPECT_TRUE(line.empty());

    Snapshot run = s;
    run.apply(solver_move(K::ColumnToColumn, 0, 1, 4));
    EXPECT_EQ(run.columns[0].len, 2);
    EXPECT_EQ(run.columns[0].face_down, 1) << "the column's last card turns up";
    EXPECT_EQ(run.columns[4].cards[0], card(3, 8));
}

}  // namespace
}  // namespace solitaire
