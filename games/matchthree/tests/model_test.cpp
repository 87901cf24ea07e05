#include "matchthree/model.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "fixture.hpp"

namespace matchthree {
namespace {

using testing::at;
using testing::board;
using testing::plain;
using testing::special;

std::size_t frost_sum(const Game& game) {
    std::size_t sum = 0;
    for (std::uint8_t layers : game.frost) sum += layers;
    return sum;
}

TEST(MatchThreeLevels, DealsOfEveryLevel) {
    for (std::uint64_t level = 0; level < kLevelCount; ++level) {
        for (std::uint64_t seed : {1ull, 2ull, 77ull, 0x9e3779b97f4a7c15ull, 123456789ull}) {
            Game game = Game::new_level(level, seed);
            SCOPED_TRACE(std::to_string(level) + " / " + std::to_string(seed));
            EXPECT_EQ(game.level, level);
            EXPECT_EQ(game.moves, LEVELS[level].moves);
            EXPECT_TRUE(find_runs(game.grid).empty());
            EXPECT_TRUE(game.find_move().has_value());
            for (std::size_t cell = 0; cell < kCells; ++cell) {
                if (is_hole(level, cell)) {
                    EXPECT_FALSE(game.grid[cell].has_value()) << cell;
                    EXPECT_EQ(game.frost[cell], 0) << cell;
                } else {
                    ASSERT_TRUE(game.grid[cell].has_value()) << cell;
                    EXPECT_EQ(game.grid[cell]->special, Special::Plain);
                    EXPECT_LT(game.grid[cell]->color, LEVELS[level].colors);
                    EXPECT_EQ(game.frost[cell], starting_frost(level, cell));
                }
            }
            EXPECT_EQ(Game::new_level(level, seed), game) << "the same seed deals the same game";
            EXPECT_EQ(Game::new_level(level, seed ^ 1), game) << "the lowest bit is always set";
        }
    }
    EXPECT_NE(Game::new_level(0, 2).grid, Game::new_level(0, 4).grid);
}

TEST(MatchThreeLevels, TableHolesFrostAndGoals) {
    Game clamped = Game::new_level(7, 5);
    EXPECT_EQ(clamped.level, 5u);
    EXPECT_EQ(clamped.moves, 34u);

    const std::size_t holes[] = {0, 4, 2, 12, 4, 5};
    const std::uint32_t totals[] = {0, 0, 25, 0, 18, 20};
    for (std::uint64_t level = 0; level < kLevelCount; ++level) {
        std::size_t count = 0;
        for (std::size_t cell = 0; cell < kCells; ++cell) count += is_hole(level, cell) ? 1 : 0;
        EXPECT_EQ(count, holes[level]) << level;
        EXPECT_EQ(frost_total(level), totals[level]) << level;
        EXPECT_EQ(frost_sum(Game::new_level(level, 3)), totals[level]) << level;
    }
    EXPECT_TRUE(is_hole(2, at(3, 2)) && is_hole(2, at(3, 4)));
    EXPECT_EQ(starting_frost(2, at(3, 2)), 0);
    for (std::size_t cell : {at(1, 1), at(1, 3), at(3, 5), at(5, 5)}) EXPECT_EQ(starting_frost(4, cell), 2);
    EXPECT_TRUE(is_hole(5, at(3, 3)) && is_hole(5, at(6, 6)) && !is_hole(5, at(3, 2)));
    EXPECT_TRUE(is_hole(3, at(0, 1)) && !is_hole(3, at(0, 2)));

    auto kinds = [](std::uint64_t level) {
        std::vector<GoalKind> found;
        for (const GoalProgress& goal : Game::new_level(level, 1).goal_progress()) found.push_back(goal.kind);
        return found;
    };
    EXPECT_EQ(kinds(0), (std::vector<GoalKind>{GoalKind::Score}));
    EXPECT_EQ(kinds(1), (std::vector<GoalKind>{GoalKind::Score, GoalKind::Collect}));
    EXPECT_EQ(kinds(4), (std::vector<GoalKind>{GoalKind::Score, GoalKind::Frost}));
    EXPECT_EQ(kinds(5), (std::vector<GoalKind>{GoalKind::Score, GoalKind::Collect, GoalKind::Frost}));

    Game rich = Game::new_level(0, 1);
    rich.score = 5000;
    EXPECT_EQ(rich.goal_progress()[0], (GoalProgress{1200, 1200, GoalKind::Score}));
    Game windows = Game::new_level(4, 1);
    windows.frost[at(1, 1)] = 0;
    EXPECT_EQ(windows.goal_progress()[1], (GoalProgress{2, 18, GoalKind::Frost}));
}

TEST(MatchThreeLevels, OverAndStarsNeverLowered) {
    Save save;
    save.game = Game::new_level(0, 9);
    EXPECT_FALSE(save.game.is_over());
    save.game.moves = 0;
    EXPECT_TRUE(save.game.is_over()) << "no move left, goals unmet";
    Game::check_level_end(save);
    EXPECT_EQ(save.stars[0], 0) << "a lost level earns nothing";

    struct Case {
        std::uint32_t moves_left;
        std::uint8_t stars;
    };
    for (const Case& c : {Case{10, 3}, Case{9, 2}, Case{5, 2}, Case{4, 1}, Case{0, 1}}) {
        Save won;
        won.game = Game::new_level(0, 9);
        won.game.score = 1200;
        won.game.moves = c.moves_left;
        EXPECT_TRUE(won.game.is_over());
        Game::check_level_end(won);
        EXPECT_EQ(won.stars[0], c.stars) << c.moves_left;
    }
    Save replay;
    replay.game = Game::new_level(0, 9);
    replay.stars[0] = 3;
    replay.game.score = 1300;
    replay.game.moves = 2;
    Game::check_level_end(replay);
    EXPECT_EQ(replay.stars[0], 3);
}

TEST(MatchThreeRuns, RunsInScanOrderAndLegalSwaps) {
    Game game = board(0, {{at(0, 0), plain(9)},
                          {at(0, 1), plain(9)},
                          {at(0, 2), plain(9)},
                          {at(0, 3), plain(9)},
                          {at(1, 0), plain(9)},
                          {at(2, 0), plain(9)},
                          {at(4, 4), special(Special::Rainbow, 8)},
                          {at(5, 4), plain(8)},
                          {at(6, 4), plain(8)}});
    auto runs = find_runs(game.grid);
    ASSERT_EQ(runs.size(), 2u) << "a rainbow breaks a line";
    EXPECT_EQ(runs[0], (std::vector<std::size_t>{0, 1, 2, 3}));
    EXPECT_EQ(runs[1], (std::vector<std::size_t>{0, 7, 14}));

    EXPECT_FALSE(board(0).find_move().has_value()) << "the fixture's background is dead";
    Game two_specials = board(0, {{at(2, 2), special(Special::Row, 6)}, {at(2, 3), special(Special::Wrapped, 7)}});
    EXPECT_EQ(two_specials.find_move(), (std::pair<std::size_t, std::size_t>{at(2, 2), at(2, 3)}));
    Game rainbow = board(0, {{at(5, 5), special(Special::Rainbow, 1)}});
    EXPECT_EQ(rainbow.find_move(), (std::pair<std::size_t, std::size_t>{at(4, 5), at(5, 5)}));
    Game run = board(0, {{at(6, 0), plain(9)}, {at(6, 1), plain(9)}, {at(5, 2), plain(9)}});
    EXPECT_EQ(run.find_move(), (std::pair<std::size_t, std::size_t>{at(5, 2), at(6, 2)}));
    EXPECT_FALSE(is_legal_swap(run.grid, 6, 7)) << "not neighbours across a row's end";
}

// A move of the candy at `a` onto `b` on the fixture, with what its first wave must do.
struct Creation {
    const char* name;
    Game game;
    std::size_t a, b;
    std::size_t place;
    Special kind;
    std::size_t cleared;
};

TEST(MatchThreeResolve, ShapesCreateSpecials) {
    const Creation cases[] = {
        {"row of four",
         board(0, {{at(3, 0), plain(9)}, {at(3, 1), plain(9)}, {at(3, 2), plain(9)}, {at(4, 3), plain(9)}}), at(4, 3),
         at(3, 3), at(3, 3), Special::Row, 4},
        {"column of four",
         board(0, {{at(0, 3), plain(9)}, {at(1, 3), plain(9)}, {at(2, 3), plain(9)}, {at(3, 4), plain(9)}}), at(3, 4),
         at(3, 3), at(3, 3), Special::Column, 4},
        {"five in a row",
         board(0, {{at(3, 0), plain(9)},
                   {at(3, 1), plain(9)},
                   {at(3, 3), plain(9)},
                   {at(3, 4), plain(9)},
                   {at(4, 2), plain(9)}}),
         at(4, 2), at(3, 2), at(3, 2), Special::Rainbow, 5},
        {"L of three and three",
         board(0, {{at(3, 0), plain(9)},
                   {at(3, 1), plain(9)},
                   {at(4, 2), plain(9)},
                   {at(5, 2), plain(9)},
                   {at(2, 2), plain(9)}}),
         at(2, 2), at(3, 2), at(3, 2), Special::Wrapped, 5},
        {"T",
         board(0, {{at(3, 1), plain(9)},
                   {at(3, 3), plain(9)},
                   {at(4, 2), plain(9)},
                   {at(5, 2), plain(9)},
                   {at(2, 2), plain(9)}}),
         at(2, 2), at(3, 2), at(3, 2), Special::Wrapped, 5},
        {"two runs of four crossing",
         board(0, {{at(3, 1), plain(9)},
                   {at(3, 3), plain(9)},
                   {at(3, 4), plain(9)},
                   {at(0, 2), plain(9)},
                   {at(1, 2), plain(9)},
                   {at(2, 2), plain(9)},
                   {at(4, 2), plain(9)}}),
         at(4, 2), at(3, 2), at(3, 2), Special::Wrapped, 7},
        {"L with an arm of five",
         board(0, {{at(3, 1), plain(9)},
                   {at(3, 2), plain(9)},
                   {at(3, 3), plain(9)},
                   {at(3, 4), plain(9)},
                   {at(4, 0), plain(9)},
                   {at(5, 0), plain(9)},
                   {at(2, 0), plain(9)}}),
         at(2, 0), at(3, 0), at(3, 0), Special::Rainbow, 7},
        {"the moved candy's own cell when b is not in the shape",
         board(0, {{at(3, 0), plain(9)},
                   {at(3, 1), plain(9)},
                   {at(3, 3), plain(9)},
                   {at(2, 2), plain(9)},
                   {at(3, 2), plain(5)},
                   {at(1, 2), plain(5)},
                   {at(0, 2), plain(5)}}),
         at(2, 2), at(3, 2), at(3, 2), Special::Row, 7},
    };
    for (const Creation& c : cases) {
        SCOPED_TRACE(c.name);
        Game game = c.game;
        SwapResult result = game.resolve_swap(c.a, c.b);
        ASSERT_TRUE(result.consumed);
        ASSERT_GE(result.steps.size(), 3u);
        EXPECT_EQ(result.steps[0].kind, MoveStepKind::Swap);
        const MoveStep& clear = result.steps[1];
        ASSERT_EQ(clear.kind, MoveStepKind::Clear);
        EXPECT_EQ(clear.wave, 1u);
        EXPECT_EQ(clear.cleared.size(), c.cleared);
        EXPECT_EQ(clear.points, c.cleared * 60);
        EXPECT_TRUE(std::is_sorted(clear.cleared.begin(), clear.cleared.end()));
        const MoveStep& fall = result.steps[2];
        ASSERT_EQ(fall.kind, MoveStepKind::Fall);
        bool found = false;
        for (std::size_t cell = 0; cell < kCells; ++cell) {
            if (fall.grid[cell] && fall.grid[cell]->special == c.kind && fall.grid[cell]->color >= 5) found = true;
        }
        EXPECT_TRUE(found) << "the new special came down with its column";
        EXPECT_EQ(game.moves, LEVELS[0].moves - 1);
    }
}

TEST(MatchThreeResolve, CreationStaysAtItsPlaceAndKeepsTheColour) {
    Game game = board(0, {{at(3, 0), plain(9)}, {at(3, 1), plain(9)}, {at(3, 2), plain(9)}, {at(4, 3), plain(9)}});
    SwapResult result = game.resolve_swap(at(4, 3), at(3, 3));
    const MoveStep& fall = result.steps[2];
    EXPECT_EQ(fall.grid[at(3, 3)], special(Special::Row, 9)) << "nothing under it was cleared";
    EXPECT_EQ(result.steps[1].points, 240u);
    // Columns 0 to 2 lost one candy each: one new candy each, dropping from one row above.
    for (std::size_t column = 0; column < 3; ++column) {
        EXPECT_NE(std::find(fall.shifts.begin(), fall.shifts.end(), std::pair<std::size_t, std::size_t>{50, column}),
                  fall.shifts.end());
    }
    EXPECT_EQ(fall.shifts.size(), 49u) << "one pair per candy of every lane";
}

TEST(MatchThreeResolve, Refusals) {
    const Game base = board(0, {{at(3, 0), plain(9)}, {at(3, 1), plain(9)}, {at(4, 2), plain(9)}});
    Game over = base;
    over.score = 1200;
    Game spent = base;
    spent.moves = 0;
    Game holes = board(1, {});
    struct Case {
        const char* name;
        Game game;
        std::size_t a, b;
    };
    const Case cases[] = {
        {"ends of two rows", base, 6, 7},
        {"two apart", base, at(3, 0), at(3, 2)},
        {"off the board", base, 48, 49},
        {"into a hole", holes, 1, 0},
        {"every goal met", over, at(4, 2), at(3, 2)},
        {"no move left", spent, at(4, 2), at(3, 2)},
    };
    for (const Case& c : cases) {
        Game game = c.game;
        SwapResult result = game.resolve_swap(c.a, c.b);
        EXPECT_TRUE(result.steps.empty()) << c.name;
        EXPECT_FALSE(result.consumed) << c.name;
        EXPECT_EQ(game, c.game) << c.name;
    }

    Game game = base;
    SwapResult back = game.resolve_swap(at(1, 1), at(1, 2));
    ASSERT_EQ(back.steps.size(), 2u);
    EXPECT_EQ(back.steps[0].kind, MoveStepKind::Swap);
    EXPECT_EQ(back.steps[1].kind, MoveStepKind::SwapBack);
    const std::vector<std::pair<std::size_t, std::size_t>> shifts = {{at(1, 1), at(1, 2)}, {at(1, 2), at(1, 1)}};
    EXPECT_EQ(back.steps[0].shifts, shifts);
    EXPECT_EQ(back.steps[1].shifts, shifts);
    EXPECT_EQ(back.steps[1].grid, base.grid);
    EXPECT_FALSE(back.consumed);
    EXPECT_EQ(game, base);
}

std::set<std::size_t> cells_where(auto keep) {
    std::set<std::size_t> cells;
    for (std::size_t cell = 0; cell < kCells; ++cell) {
        if (keep(cell)) cells.insert(cell);
    }
    return cells;
}

std::set<std::size_t> first_cleared(Game game, std::size_t a, std::size_t b) {
    SwapResult result = game.resolve_swap(a, b);
    EXPECT_TRUE(result.consumed);
    if (result.steps.size() < 2 || result.steps[1].kind != MoveStepKind::Clear) return {};
    return {result.steps[1].cleared.begin(), result.steps[1].cleared.end()};
}

TEST(MatchThreeResolve, SpecialCombinations) {
    auto row = [](std::size_t cell) { return cell / 7; };
    auto column = [](std::size_t cell) { return cell % 7; };

    Game striped = board(0, {{at(2, 4), special(Special::Row, 6)}, {at(2, 5), special(Special::Column, 7)}});
    EXPECT_EQ(first_cleared(striped, at(2, 4), at(2, 5)),
              cells_where([&](std::size_t c) { return row(c) == 2 || column(c) == 4 || column(c) == 5; }));

    Game wrapped = board(0, {{at(2, 4), special(Special::Row, 6)}, {at(2, 5), special(Special::Wrapped, 7)}});
    EXPECT_EQ(first_cleared(wrapped, at(2, 4), at(2, 5)),
              cells_where([&](std::size_t c) { return (row(c) >= 1 && row(c) <= 3) || column(c) >= 4; }));

    Game rainbows = board(0, {{at(3, 3), special(Special::Rainbow, 1)}, {at(3, 4), special(Special::Rainbow, 2)}});
    EXPECT_EQ(first_cleared(rainbows, at(3, 3), at(3, 4)).size(), kCells);

    Game with_plain = board(0, {{at(3, 3), special(Special::Rainbow, 2)}, {at(3, 4), plain(3)}});
    EXPECT_EQ(first_cleared(with_plain, at(3, 3), at(3, 4)), cells_where([&](std::size_t c) {
                  return with_plain.grid[c]->color == 2 || with_plain.grid[c]->color == 3;
              }))
        << "the partner's colour, and the rainbow's own as it fires too";

    // A rainbow of colour 4 with a row special of colour 1: every colour-1 candy turns into a row
    // special and clears its row; the rainbow still clears colour 4.
    Game turned = board(0, {{at(0, 0), special(Special::Rainbow, 4)}, {at(0, 1), special(Special::Row, 1)}});
    std::set<std::size_t> rows_of_ones;
    for (std::size_t c = 0; c < kCells; ++c) {
        if (turned.grid[c]->color == 1 && c != at(0, 1)) rows_of_ones.insert(row(c));
    }
    rows_of_ones.insert(0);
    EXPECT_EQ(first_cleared(turned, at(0, 0), at(0, 1)), cells_where([&](std::size_t c) {
                  return rows_of_ones.contains(row(c)) || (turned.grid[c]->color == 4);
              }));

    Game corner = board(0, {{at(0, 0), special(Special::Wrapped, 9)}, {at(0, 1), plain(9)}, {at(1, 2), plain(9)}});
    EXPECT_EQ(first_cleared(corner, at(1, 2), at(0, 2)), (std::set<std::size_t>{0, 1, 2, 7, 8}));
}

TEST(MatchThreeResolve, FrostCollectionAndHoles) {
    Game frosted = board(0, {{at(3, 0), plain(0)}, {at(3, 1), plain(0)}, {at(3, 2), plain(0)}, {at(4, 3), plain(0)}});
    frosted.frost[at(3, 1)] = 2;
    frosted.frost[at(3, 0)] = 1;
    SwapResult result = frosted.resolve_swap(at(4, 3), at(3, 3));
    EXPECT_EQ(frosted.frost[at(3, 1)], 1);
    EXPECT_EQ(frosted.frost[at(3, 0)], 0);
    EXPECT_EQ(result.steps[1].frost[at(3, 1)], 2) << "the clear step shows the board before the clear";
    EXPECT_GE(frosted.collected, 4u) << "the candy under the new special counts as collected";

    Game lane = board(2, {{at(5, 1), plain(9)}, {at(5, 3), plain(9)}, {at(6, 2), plain(9)}});
    SwapResult fell = lane.resolve_swap(at(6, 2), at(5, 2));
    ASSERT_TRUE(fell.consumed);
    const MoveStep& fall = fell.steps[2];
    auto has = [&](std::size_t from, std::size_t to) {
        return std::find(fall.shifts.begin(), fall.shifts.end(), std::pair<std::size_t, std::size_t>{from, to}) !=
               fall.shifts.end();
    };
    EXPECT_TRUE(has(at(4, 2), at(5, 2))) << "the lower lane falls within rows 4 to 6";
    EXPECT_TRUE(has(50, at(4, 2))) << "and a new candy fills row 4";
    EXPECT_TRUE(has(at(2, 2), at(2, 2)) && has(at(0, 2), at(0, 2))) << "the upper lane stays";
    EXPECT_FALSE(fall.grid[at(3, 2)].has_value());

    // On Bridges a row special fired across row 3 skips its two holes, which keep no frost.
    Game bridges = board(
        2, {{at(3, 3), special(Special::Row, 9)}, {at(4, 3), plain(9)}, {at(6, 2), plain(9)}, {at(6, 3), plain(5)}});
    bridges.grid[at(5, 3)] = plain(6);
    bridges.grid[at(5, 2)] = plain(9);
    for (std::size_t cell = 0; cell < kCells; ++cell) bridges.frost[cell] = starting_frost(2, cell);
    std::set<std::size_t> row_cleared = first_cleared(bridges, at(5, 2), at(5, 3));
    EXPECT_TRUE(row_cleared.contains(at(3, 0)) && row_cleared.contains(at(3, 6)));
    EXPECT_FALSE(row_cleared.contains(at(3, 2)) || row_cleared.contains(at(3, 4)));
    Game after = bridges;
    after.resolve_swap(at(5, 2), at(5, 3));
    EXPECT_EQ(after.frost[at(3, 2)], 0);
    EXPECT_EQ(bridges.frost[at(3, 1)], 1);
    EXPECT_EQ(after.frost[at(3, 1)], 0) << "one layer cleared";
    Game three_new = board(0, {{at(0, 3), plain(9)}, {at(1, 3), plain(9)}, {at(2, 4), plain(9)}});
    SwapResult column = three_new.resolve_swap(at(2, 4), at(2, 3));
    for (std::size_t row = 0; row < 3; ++row) {
        const auto& shifts = column.steps[2].shifts;
        EXPECT_NE(std::find(shifts.begin(), shifts.end(), std::pair<std::size_t, std::size_t>{52, at(row, 3)}),
                  shifts.end())
            << row;
    }
}

TEST(MatchThreeResolve, LaterWavesPlaceAtTheMiddleAndScoreMore) {
    // Wave 1 clears column 3's rows 4 to 6; the colour-9 candy of row 1 falls to row 4 and completes
    // a row of four there (columns 1 to 4) in wave 2, which puts its row special on the third cell.
    Game game = board(0, {{at(4, 3), plain(8)},
                          {at(5, 3), plain(8)},
                          {at(6, 4), plain(8)},
                          {at(1, 3), plain(9)},
                          {at(4, 1), plain(9)},
                          {at(4, 2), plain(9)},
                          {at(4, 4), plain(9)}});
    SwapResult result = game.resolve_swap(at(6, 4), at(6, 3));
    ASSERT_GE(result.steps.size(), 5u);
    EXPECT_EQ(result.steps[1].points, 180u);
    const MoveStep& second = result.steps[3];
    ASSERT_EQ(second.kind, MoveStepKind::Clear);
    EXPECT_EQ(second.wave, 2u);
    for (std::size_t column = 1; column <= 4; ++column) {
        EXPECT_NE(std::find(second.cleared.begin(), second.cleared.end(), at(4, column)), second.cleared.end());
    }
    EXPECT_EQ(second.points, 120 * second.cleared.size());
    EXPECT_EQ(result.steps[4].grid[at(4, 3)], special(Special::Row, 9)) << "the third of the run's four cells";
    EXPECT_EQ(
        game.score, 180u + 480u + [&] {
            std::uint32_t rest = 0;
            for (std::size_t i = 5; i < result.steps.size(); ++i) rest += result.steps[i].points;
            return rest;
        }());
}

TEST(MatchThreeResolve, WaveLimitAndEndOfMoveReshuffle) {
    Game limited = board(0, {{at(3, 0), plain(9)}, {at(3, 1), plain(9)}, {at(4, 2), plain(9)}});
    SwapResult capped = detail::resolve_swap(limited, at(4, 2), at(3, 2), 1);
    ASSERT_EQ(capped.steps.size(), 4u);
    EXPECT_EQ(capped.steps[3].kind, MoveStepKind::Reshuffle);
    EXPECT_EQ(capped.steps[3].wave, 1u);
    EXPECT_TRUE(find_runs(limited.grid).empty());
    EXPECT_TRUE(limited.find_move().has_value());

    // On the dead background a small match leaves no legal swap for some refills: the move then ends
    // with a fresh deal, unless it was the last move.
    bool reshuffled = false;
    for (std::uint64_t rng = 1; rng < 400 && !reshuffled; ++rng) {
        Game game = board(0, {{at(0, 0), plain(9)}, {at(1, 0), plain(9)}, {at(2, 1), plain(9)}}, rng * 2654435761u);
        Game last = game;
        last.moves = 1;
        SwapResult result = game.resolve_swap(at(2, 1), at(2, 0));
        if (result.steps.back().kind != MoveStepKind::Reshuffle) continue;
        reshuffled = true;
        EXPECT_EQ(result.steps.back().wave, 0u);
        const MoveStep& fall = result.steps[result.steps.size() - 2];
        Game before = game;
        before.grid = fall.grid;
        EXPECT_FALSE(before.find_move().has_value());
        EXPECT_TRUE(game.find_move().has_value());
        EXPECT_TRUE(find_runs(game.grid).empty());
        SwapResult final_move = last.resolve_swap(at(2, 1), at(2, 0));
        EXPECT_NE(final_move.steps.back().kind, MoveStepKind::Reshuffle) << "no deal after the last move";
        EXPECT_EQ(last.moves, 0u);
    }
    EXPECT_TRUE(reshuffled);
}

TEST(MatchThreeResolve, LeavesASoundBoard) {
    for (std::uint64_t level = 0; level < kLevelCount; ++level) {
        Game game = Game::new_level(level, 41 + level);
        for (int move = 0; move < 40 && !game.is_over(); ++move) {
            auto swap = game.find_move();
            ASSERT_TRUE(swap.has_value());
            SwapResult result = game.resolve_swap(swap->first, swap->second);
            ASSERT_TRUE(result.consumed);
            EXPECT_TRUE(find_runs(game.grid).empty());
            for (std::size_t cell = 0; cell < kCells; ++cell) {
                EXPECT_EQ(game.grid[cell].has_value(), !is_hole(level, cell));
            }
            Save save{game, {}};
            EXPECT_TRUE(Game::from_save(save).has_value());
        }
    }
}

TEST(MatchThreeSave, FromSaveChecks) {
    Save sound;
    sound.game = Game::new_level(0, 5);
    sound.stars = {{1, 2, 3, 0, 0, 0}};
    ASSERT_EQ(Game::from_save(sound), sound);

    struct Case {
        const char* name;
        void (*spoil)(Save&);
    };
    const Case cases[] = {
        {"level 6", [](Save& s) { s.game.level = 6; }},
        {"48 cells", [](Save& s) { s.game.grid.pop_back(); }},
        {"48 frost values", [](Save& s) { s.game.frost.pop_back(); }},
        {"rng 0", [](Save& s) { s.game.rng = 0; }},
        {"23 moves on level 0", [](Save& s) { s.game.moves = 23; }},
        {"a star value of 4", [](Save& s) { s.stars[2] = 4; }},
        {"score 10,000,000", [](Save& s) { s.game.score = 10'000'000; }},
        {"an empty playable cell", [](Save& s) { s.game.grid[10].reset(); }},
        {"colour 5 on a 5-colour level",
         [](Save& s) {
             s.game.grid[10] = Candy{5, Special::Plain};
         }},
        {"frost 3", [](Save& s) { s.game.frost[4] = 3; }},
        {"three in a row",
         [](Save& s) {
             for (std::size_t c : {0, 1, 2}) s.game.grid[c] = Candy{1, Special::Plain};
         }},
    };
    for (const Case& c : cases) {
        Save save = sound;
        c.spoil(save);
        EXPECT_FALSE(Game::from_save(save).has_value()) << c.name;
    }
    Save corners;
    corners.game = Game::new_level(1, 5);
    Save candy_in_hole = corners;
    candy_in_hole.game.grid[0] = Candy{1, Special::Plain};
    EXPECT_FALSE(Game::from_save(candy_in_hole).has_value());
    Save frost_on_hole = corners;
    frost_on_hole.game.frost[0] = 1;
    EXPECT_FALSE(Game::from_save(frost_on_hole).has_value());
    EXPECT_TRUE(Game::from_save(corners).has_value());
}

TEST(MatchThreeSave, StuckBoardIsDealtAnewAndStarsSurviveADamagedBoard) {
    Save stuck;
    stuck.game = board(4);
    for (std::size_t cell = 0; cell < kCells; ++cell) stuck.game.frost[cell] = starting_frost(4, cell);
    stuck.game.frost[at(1, 1)] = 1;
    stuck.game.score = 700;
    stuck.game.moves = 12;
    stuck.game.collected = 3;
    ASSERT_FALSE(stuck.game.find_move().has_value());
    std::optional<Save> restored = Game::from_save(stuck);
    ASSERT_TRUE(restored.has_value());
    EXPECT_TRUE(restored->game.find_move().has_value());
    EXPECT_TRUE(find_runs(restored->game.grid).empty());
    EXPECT_EQ(restored->game.frost, stuck.game.frost);
    EXPECT_EQ(restored->game.score, 700u);
    EXPECT_EQ(restored->game.moves, 12u);
    EXPECT_EQ(restored->game.collected, 3u);

    Save finished = stuck;
    finished.game.moves = 0;
    EXPECT_EQ(Game::from_save(finished), finished) << "a level that is over is kept as it stands";

    Save damaged;
    damaged.game = Game::new_level(3, 8);
    damaged.stars = {{3, 2, 1, 0, 0, 0}};
    damaged.game.grid[0] = Candy{1, Special::Plain};
    Save fresh = restore_or_start(damaged, 99);
    EXPECT_EQ(fresh.game, Game::new_level(0, 99));
    EXPECT_EQ(fresh.stars, damaged.stars);
    damaged.stars[5] = 9;
    EXPECT_EQ(restore_or_start(damaged, 99).stars, Stars{}) << "stars that do not read sound are not kept";
    EXPECT_EQ(restore_or_start(std::nullopt, 99).game, Game::new_level(0, 99));
    Save good;
    good.game = Game::new_level(2, 4);
    EXPECT_EQ(restore_or_start(good, 99), good);
}

}  // namespace
}  // namespace matchthree
