#include "sirtet/model.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace sirtet {
namespace {

using Kind = GameEvent::Kind;

// A game on an empty well with the falling piece and the next one chosen by the test.
Game game_with(std::uint64_t kind, std::uint64_t next = 1) {
    Game game = Game::fresh(1);
    game.kind = kind;
    game.next = next;
    return game;
}

void fill_row(Game& game, std::int32_t row, std::int8_t kind = 3) {
    for (std::int32_t column = 0; column < kColumns; ++column) game.grid[row * kColumns + column] = kind;
}

std::int8_t cell(const Game& game, std::int32_t row, std::int32_t column) { return game.grid[row * kColumns + column]; }

// Ticks exactly one gravity interval.
void gravity_step(Game& game) { game.tick(gravity_interval(game.lines)); }

TEST(SirtetBag, TheFirstFourteenDrawsFromStateOne) {
    Game game;
    game.rng = 1;
    std::vector<std::uint64_t> drawn;
    for (int i = 0; i < 14; ++i) drawn.push_back(game.draw_from_bag());
    EXPECT_EQ(drawn, (std::vector<std::uint64_t>{6, 5, 2, 1, 4, 3, 0, 3, 6, 4, 2, 1, 5, 0}));
}

TEST(SirtetBag, EveryRunOfSevenFromARefillDealsEachKindOnce) {
    Game game = Game::fresh(0x9e3779b97f4a7c15);
    game.bag.clear();
    for (int run = 0; run < 50; ++run) {
        std::set<std::uint64_t> kinds;
        for (int i = 0; i < 7; ++i) kinds.insert(game.draw_from_bag());
        EXPECT_EQ(kinds.size(), 7u);
        EXPECT_NE(game.rng, 0u);
    }
}

TEST(SirtetGame, AFreshGameDealsTheFirstTwoKindsAtTheSpawnPlace) {
    Game game = Game::fresh(1);
    EXPECT_EQ(game.kind, 6u);
    EXPECT_EQ(game.next, 5u);
    EXPECT_EQ(game.bag, (std::vector<std::uint64_t>{0, 3, 4, 1, 2}));
    EXPECT_EQ(std::pair(game.prow, game.pcol), std::pair(-1, 3));
    EXPECT_EQ(game.rot, 0u);
    EXPECT_FALSE(game.over);
    EXPECT_TRUE(game.events.empty());
    for (std::int8_t c : game.grid) EXPECT_EQ(c, kEmpty);
    EXPECT_EQ(Game::fresh(0).rng, Game::fresh(1).rng) << "a zero seed would stall xorshift";
}

TEST(SirtetGame, SpawnedCellsOfEveryKind) {
    // (rows, columns) the four cells cover on an empty well.
    struct Case {
        std::uint64_t kind;
        std::set<std::int32_t> rows;
        std::set<std::int32_t> columns;
    };
    const Case cases[] = {
        {0, {0}, {3, 4, 5, 6}},  {1, {-1, 0}, {4, 5}},    {2, {-1, 0}, {3, 4, 5}}, {3, {-1, 0}, {3, 4, 5}},
        {4, {-1, 0}, {3, 4, 5}}, {5, {-1, 0}, {3, 4, 5}}, {6, {-1, 0}, {3, 4, 5}},
    };
    for (const Case& c : cases) {
        Game game = game_with(2, c.kind);
        game.spawn();
        EXPECT_EQ(game.kind, c.kind);
        EXPECT_EQ(std::pair(game.prow, game.pcol), std::pair(kSpawnRow, kSpawnColumn));
        EXPECT_FALSE(game.over);
        std::set<std::int32_t> rows, columns;
        for (const Offset& o : PIECE_CELLS[c.kind][0]) {
            rows.insert(game.prow + o.row);
            columns.insert(game.pcol + o.column);
        }
        EXPECT_EQ(rows, c.rows) << "kind " << c.kind;
        EXPECT_EQ(columns, c.columns) << "kind " << c.kind;
    }
}

TEST(SirtetGame, FitAtTheWallsTheFloorAndAboveTheWell) {
    Game game = game_with(0);
    struct Case {
        std::uint64_t kind, rot;
        std::int32_t row, column;
        bool fits;
    };
    const Case cases[] = {
        {1, 0, 5, -1, true},   // O's blocks have column offsets 1 and 2
        {0, 0, 5, -1, false},  // I lying flat reaches column -1
        {0, 0, 5, 6, true},    // columns 6-9
        {0, 0, 5, 7, false},   // column 10
        {0, 1, -3, 0, true},   // standing I: rows -3 to 0, above the well is free
        {0, 1, 16, 0, true},   // rows 16-19
        {0, 1, 17, 0, false},  // row 20
        {0, 0, 18, 0, true},   // flat I on row 19
        {0, 0, 19, 0, false},  // flat I on row 20
        {0, 0, std::numeric_limits<std::int32_t>::max(), 0, false},
        {0, 1, 5, std::numeric_limits<std::int32_t>::min(), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(game.fits(c.kind, c.rot, c.row, c.column), c.fits)
            << "kind " << c.kind << " rot " << c.rot << " at " << c.row << "," << c.column;
    }
    game.grid[10 * kColumns + 4] = 2;
    EXPECT_FALSE(game.fits(1, 0, 10, 3)) << "a settled block";
    EXPECT_TRUE(game.fits(1, 0, 8, 3));
}

TEST(SirtetGame, TheIPieceKicksOffTheRightWall) {
    Game game = game_with(0);
    game.prow = 5;
    game.pcol = 6;
    EXPECT_TRUE(game.rotate());
    EXPECT_EQ(std::pair(game.rot, game.pcol), std::pair(std::uint64_t{1}, 6)) << "no kick: the column is 8";

    game.rot = 1;
    game.pcol = 7;  // standing in column 9
    EXPECT_TRUE(game.rotate());
    EXPECT_EQ(std::pair(game.rot, game.pcol), std::pair(std::uint64_t{2}, 6)) << "7 and 8 overhang, 6 fits";

    // Walled in: every kick column is blocked, nothing changes.
    game.rot = 1;
    game.pcol = 7;
    for (std::int32_t column = 0; column < 9; ++column) game.grid[7 * kColumns + column] = 4;
    EXPECT_FALSE(game.rotate());
    EXPECT_EQ(std::pair(game.rot, game.pcol), std::pair(std::uint64_t{1}, 7));
}

TEST(SirtetGame, ShiftAndSoftDrop) {
    Game game = game_with(1);
    EXPECT_TRUE(game.shift(-1));
    EXPECT_EQ(game.pcol, 2);
    game.pcol = -1;
    EXPECT_FALSE(game.shift(-1)) << "the O piece is at the left wall";
    EXPECT_EQ(game.pcol, -1);
    EXPECT_TRUE(game.soft_drop());
    EXPECT_EQ(std::pair(game.prow, game.score), std::pair(0, std::int64_t{1}));
    game.prow = 18;
    EXPECT_FALSE(game.soft_drop()) << "on the floor";
    EXPECT_EQ(game.score, 1);
}

TEST(SirtetGame, MovesAreRefusedDuringTheClearingPauseAndAfterTheEnd) {
    Game game = game_with(2);
    game.prow = 5;
    game.clearing = {19};
    game.clear_timer = kClearPause;
    EXPECT_FALSE(game.shift(1));
    EXPECT_FALSE(game.soft_drop());
    EXPECT_FALSE(game.rotate());
    EXPECT_EQ(std::tuple(game.prow, game.pcol, game.rot, game.score),
              std::tuple(5, 3, std::uint64_t{0}, std::int64_t{0}));

    game.clearing.clear();
    game.over = true;
    EXPECT_FALSE(game.shift(1));
    EXPECT_FALSE(game.soft_drop());
    EXPECT_FALSE(game.rotate());
}

TEST(SirtetGame, GravityByLevel) {
    const double intervals[] = {0.800, 0.755, 0.710, 0.665, 0.620, 0.575, 0.530, 0.485,
                                0.440, 0.395, 0.350, 0.305, 0.260, 0.215, 0.170};
    for (std::int64_t level = 1; level <= 15; ++level) {
        std::int64_t lines = (level - 1) * 10;
        EXPECT_EQ(level_for(lines), level);
        EXPECT_EQ(level_for(lines + 9), level);
        EXPECT_NEAR(gravity_interval(lines + 9), intervals[level - 1], 1e-12) << "level " << level;
    }
    for (std::int64_t lines : {std::int64_t{140}, std::int64_t{1000}, std::numeric_limits<std::int64_t>::max()}) {
        EXPECT_NEAR(gravity_interval(lines), 0.17, 1e-12);
        EXPECT_EQ(level_for(lines), 15);
    }

    Game game = game_with(2);
    game.prow = 5;
    game.tick(0.79);
    EXPECT_EQ(game.prow, 5);
    game.tick(0.01);
    EXPECT_EQ(game.prow, 6) << "the step is taken once the interval is reached";
    EXPECT_EQ(game.gravity_elapsed, 0) << "the excess is dropped";
    game.lines = 140;
    game.tick(gravity_interval(140));
    EXPECT_EQ(game.prow, 7);
}

TEST(SirtetGame, TwoRowsAtNineLinesScoreAtTheLevelBeforeTheClear) {
    Game game = game_with(0, 2);
    game.lines = 9;
    game.score = 40;
    for (std::int32_t row : {18, 19}) {
        fill_row(game, row);
        game.grid[row * kColumns] = kEmpty;
    }
    // A standing I in column 0, rows 16 to 19.
    game.rot = 1;
    game.pcol = -2;
    game.prow = 16;
    gravity_step(game);
    EXPECT_EQ(game.events, (std::vector<GameEvent>{{Kind::Cleared, 2}}));
    EXPECT_EQ(game.clearing, (std::vector<std::uint64_t>{18, 19}));
    EXPECT_EQ(game.banner, (ClearBanner{2, 1.0}));
    EXPECT_EQ(game.score, 40) << "nothing is scored before the pause ends";

    game.tick(0.2);
    EXPECT_EQ(game.clearing.size(), 2u);
    game.tick(0.09);
    EXPECT_TRUE(game.clearing.empty());
    EXPECT_EQ(game.score, 40 + 300);
    EXPECT_EQ(game.best, 340);
    EXPECT_EQ(game.lines, 11);
    EXPECT_EQ(game.level(), 2);
    EXPECT_EQ(game.kind, 2u) << "the next piece entered";
    EXPECT_EQ(cell(game, 19, 0), 0) << "the I's two upper blocks moved down two rows";
    EXPECT_EQ(cell(game, 18, 0), 0);
    EXPECT_EQ(cell(game, 17, 0), kEmpty);
    ASSERT_TRUE(game.banner);
    EXPECT_NEAR(game.banner->seconds, 0.71, 1e-12);
}

TEST(SirtetGame, RowsSeventeenAndNineteenClearedTogether) {
    Game game = game_with(2);
    game.lines = 25;
    fill_row(game, 17);
    fill_row(game, 19);
    game.grid[18 * kColumns + 2] = 5;  // row 18 keeps one block
    game.grid[16 * kColumns + 7] = 6;
    game.grid[0 * kColumns + 1] = 4;
    game.clearing = {17, 19};
    game.clear_timer = 0.01;
    game.tick(0.016);
    EXPECT_EQ(cell(game, 19, 2), 5) << "row 18 moved down one";
    EXPECT_EQ(cell(game, 18, 7), 6) << "rows above moved down two";
    EXPECT_EQ(cell(game, 2, 1), 4);
    for (std::int32_t row : {0, 1}) {
        for (std::int32_t column = 0; column < kColumns; ++column) EXPECT_EQ(cell(game, row, column), kEmpty);
    }
    EXPECT_EQ(game.score, 300 * 3);
    EXPECT_EQ(game.lines, 27);
    EXPECT_EQ(game.gravity_elapsed, 0) << "gravity does not run in the tick that ends the pause";
}

TEST(SirtetGame, MoreThanFourRowsScoreAsFour) {
    Game game = game_with(2);
    game.clearing = {14, 15, 16, 17, 18, 19};
    game.clear_timer = 0.01;
    game.tick(0.02);
    EXPECT_EQ(game.score, 800);
    EXPECT_EQ(game.lines, 6);
}

TEST(SirtetGame, BlocksAboveTheWellAreDroppedAtLockAndTheNextPieceMayEndTheGame) {
    Game game = game_with(2, 0);
    game.score = 50;
    game.best = 40;
    for (std::int32_t column : {3, 4, 5}) game.grid[1 * kColumns + column] = 1;
    game.prow = -1;  // T: the top block on row -1, the rest on row 0
    gravity_step(game);
    EXPECT_EQ(cell(game, 0, 3), 2);
    EXPECT_EQ(cell(game, 0, 4), 2);
    EXPECT_EQ(cell(game, 0, 5), 2);
    int settled = 0;
    for (std::int8_t c : game.grid) settled += c == 2 ? 1 : 0;
    EXPECT_EQ(settled, 3) << "the block on row -1 is gone";
    EXPECT_EQ(game.events, (std::vector<GameEvent>{{Kind::Locked, 0}, {Kind::GameOver, 0}}));
    EXPECT_TRUE(game.over);
    EXPECT_EQ(game.best, 40) << "soft-drop points after the last clear never reach the best";
    EXPECT_EQ(std::pair(game.prow, game.pcol), std::pair(kSpawnRow, kSpawnColumn));

    game.events.clear();
    game.tick(5);
    EXPECT_TRUE(game.events.empty()) << "a finished game stands still";
}

TEST(SirtetGame, TheBestRisesOnlyWithAClear) {
    enum class Step { ClearOneRow, SoftDrop, EndGame };
    struct Case {
        const char* name;
        std::int64_t score;
        std::int64_t best;
        Step step;
        std::int64_t score_after;
        std::int64_t best_after;
    };
    const Case cases[] = {
        {"a clear takes the best to the score, soft drops before it included", 40, 0, Step::ClearOneRow, 140, 140},
        {"a clear that stays below the best leaves it", 40, 900, Step::ClearOneRow, 140, 900},
        {"a soft drop after a clear scores without raising the best", 100, 100, Step::SoftDrop, 101, 100},
        {"the end keeps the best below a score raised by soft drops", 130, 100, Step::EndGame, 130, 100},
        {"the end keeps a best above the score", 50, 900, Step::EndGame, 50, 900},
    };
    for (const Case& c : cases) {
        Game game = game_with(2, 0);
        game.score = c.score;
        game.best = c.best;
        switch (c.step) {
            case Step::ClearOneRow:
                fill_row(game, 19);
                game.clearing = {19};
                game.clear_timer = 0.01;
                game.tick(0.02);
                break;
            case Step::SoftDrop:
                game.prow = 5;
                ASSERT_TRUE(game.soft_drop()) << c.name;
                break;
            case Step::EndGame:
                // The next piece, an I, finds rows 0 and 1 taken where it enters.
                for (std::int32_t row : {0, 1}) {
                    for (std::int32_t column = 3; column <= 6; ++column) game.grid[row * kColumns + column] = 4;
                }
                game.spawn();
                ASSERT_TRUE(game.over) << c.name;
                break;
        }
        EXPECT_EQ(game.score, c.score_after) << c.name;
        EXPECT_EQ(game.best, c.best_after) << c.name;
    }
}

TEST(SirtetGame, APieceThatFitsOnlyOneRowLowerStaysAtTheSpawnRow) {
    // The T at row -1 covers (-1, 4) and (0, 3-5); at row 0 it covers (0, 4) and (1, 3-5).
    Game overlapping = game_with(1, 2);
    overlapping.grid[0 * kColumns + 3] = 3;
    overlapping.spawn();
    EXPECT_FALSE(overlapping.over) << "it fits one row lower";
    EXPECT_EQ(overlapping.prow, kSpawnRow) << "and stays where it entered, overlapping the block";
    EXPECT_TRUE(overlapping.events.empty());

    Game blocked = game_with(1, 2);
    blocked.grid[0 * kColumns + 4] = 3;
    blocked.spawn();
    EXPECT_TRUE(blocked.over) << "row 0, column 4 is taken in both places";
    EXPECT_EQ(blocked.events, (std::vector<GameEvent>{{Kind::GameOver, 0}}));
}

TEST(SirtetGame, RestartKeepsTheBestTheBannerAndTheRandomSequence) {
    Game game = Game::fresh(12345);
    game.best = 900;
    game.score = 300;
    game.lines = 12;
    game.banner = ClearBanner{3, 0.5};
    game.over = true;
    game.clearing = {19};
    fill_row(game, 19);
    game.board_width = 300;
    std::uint64_t rng = game.rng;
    game.restart();
    EXPECT_EQ(game.best, 900);
    EXPECT_EQ(game.banner, (ClearBanner{3, 0.5}));
    EXPECT_EQ(std::tuple(game.score, game.lines, game.over), std::tuple(std::int64_t{0}, std::int64_t{0}, false));
    EXPECT_TRUE(game.clearing.empty());
    EXPECT_EQ(cell(game, 19, 0), kEmpty);
    EXPECT_EQ(game.board_width, 300);
    EXPECT_EQ(game.bag.size(), 5u) << "a fresh bag was shuffled";
    EXPECT_NE(game.rng, rng) << "the sequence went on";
}

TEST(SirtetGame, TheBannerCountsDown) {
    Game game = game_with(2);
    game.prow = 5;
    game.banner = ClearBanner{1, 0.05};
    game.tick(0.03);
    ASSERT_TRUE(game.banner);
    game.tick(0.03);
    EXPECT_FALSE(game.banner);
}

TEST(SirtetGame, ScoresSaturateInsteadOfWrapping) {
    Game game = game_with(2);
    game.score = std::numeric_limits<std::int64_t>::max();
    game.clearing = {19};
    game.clear_timer = 0.01;
    game.tick(0.02);
    EXPECT_EQ(game.score, std::numeric_limits<std::int64_t>::max());
    game.prow = 5;
    EXPECT_TRUE(game.soft_drop());
    EXPECT_EQ(game.score, std::numeric_limits<std::int64_t>::max());
}

}  // namespace
}  // namespace sirtet
