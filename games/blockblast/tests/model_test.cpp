#include "blockblast/model.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace blockblast {
namespace {

// A grid from eight rows of "X" (filled, colour 0) and "." (empty); a digit fills with that colour.
Grid grid_of(const std::array<std::string_view, 8>& rows) {
    Grid grid{};
    for (std::size_t r = 0; r < 8; ++r) {
        for (std::size_t c = 0; c < 8; ++c) {
            const char mark = rows[r][c];
            if (mark == '.') continue;
            grid[r * 8 + c] = Cell{1, static_cast<std::uint8_t>(mark == 'X' ? 0 : mark - '0')};
        }
    }
    return grid;
}

std::uint32_t index_of(std::string_view name) { return *shape_index(name); }

// A game with the given board and tray and nothing else going on.
Game game_with(const Grid& grid, Tray tray, Difficulty difficulty = Difficulty::Normal) {
    Game game = Game::create(7, difficulty);
    game.grid = grid;
    game.tray = tray;
    return game;
}

Piece piece(std::string_view name, std::uint8_t colour = 1) { return Piece{index_of(name), colour}; }

std::size_t filled(const Grid& grid) {
    return static_cast<std::size_t>(std::count_if(grid.begin(), grid.end(), [](const Cell& c) { return c.filled; }));
}

TEST(BlockBlastShapes, TheTableInItsOrderWithItsCells) {
    const char* names[] = {"dot",    "h2",     "h3",     "h4",     "h5",     "v2",      "v3",      "v4",     "v5",
                           "sq2",    "sq3",    "L_bl",   "L_br",   "L_tl",   "L_tr",    "L23_bl",  "L23_br", "L23_tl",
                           "L23_tr", "L33_bl", "L33_br", "L33_tl", "L33_tr", "rect2x3", "rect3x2", "T_up",   "T_dn",
                           "T_lt",   "T_rt",   "S_h",    "Z_h",    "S_v",    "Z_v"};
    const int counts[] = {1, 2, 3, 4, 5, 2, 3, 4, 5, 4, 9, 3, 3, 3, 3, 4, 4,
                          4, 4, 5, 5, 5, 5, 6, 6, 4, 4, 4, 4, 4, 4, 4, 4};
    ASSERT_EQ(SHAPES.size(), 33u);
    for (std::size_t i = 0; i < SHAPES.size(); ++i) {
        const Shape& shape = SHAPES[i];
        EXPECT_EQ(shape.name, names[i]);
        EXPECT_EQ(shape.count, counts[i]) << shape.name;
        EXPECT_EQ(shape_index(shape.name), i);
        // Row-major, touching row 0 and column 0.
        EXPECT_TRUE(std::is_sorted(shape.cells().begin(), shape.cells().end(), [](Offset a, Offset b) {
            return a.row * 8 + a.column < b.row * 8 + b.column;
        })) << shape.name;
        EXPECT_TRUE(std::any_of(shape.cells().begin(), shape.cells().end(), [](Offset o) { return o.row == 0; }));
        EXPECT_TRUE(std::any_of(shape.cells().begin(), shape.cells().end(), [](Offset o) { return o.column == 0; }));
    }
    // "rect2x3" is two columns wide and three rows tall.
    EXPECT_EQ(SHAPES[index_of("rect2x3")].width(), 2);
    EXPECT_EQ(SHAPES[index_of("rect2x3")].height(), 3);
    EXPECT_EQ(SHAPES[index_of("rect3x2")].width(), 3);
    EXPECT_EQ(SHAPES[index_of("L33_br")].cells()[0], (Offset{0, 2}));
    EXPECT_EQ(SHAPES[index_of("Z_v")].cells()[0], (Offset{0, 1}));
    EXPECT_FALSE(shape_index("Dot"));
    EXPECT_FALSE(shape_index("rect2X3"));
}

TEST(BlockBlastShapes, WhereTheyFit) {
    const Grid empty{};
    const Shape& h5 = SHAPES[index_of("h5")];
    const Shape& v5 = SHAPES[index_of("v5")];
    const Shape& sq3 = SHAPES[index_of("sq3")];
    for (int i = -1; i <= 8; ++i) {
        EXPECT_EQ(h5.fits_at(empty, 0, i), i >= 0 && i <= 3) << i;
        EXPECT_EQ(v5.fits_at(empty, i, 0), i >= 0 && i <= 3) << i;
        EXPECT_EQ(sq3.fits_at(empty, i, i), i >= 0 && i <= 5) << i;
    }
    EXPECT_FALSE(SHAPES[0].fits_at(empty, -1, 0));
    EXPECT_FALSE(SHAPES[0].fits_at(empty, 0, -1));
    EXPECT_FALSE(SHAPES[0].fits_at(empty, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));

    // One free 3 × 3 block at rows 5 to 7, columns 2 to 4; a single hole elsewhere.
    const Grid holes =
        grid_of({"XXXXXXXX", "XXXX.XXX", "XXXXXXXX", "XXXXXXXX", "XXXXXXXX", "XX...XXX", "XX...XXX", "XX...XXX"});
    EXPECT_TRUE(sq3.fits_anywhere(holes));
    EXPECT_TRUE(sq3.fits_at(holes, 5, 2));
    EXPECT_FALSE(sq3.fits_in_row(holes, 4));
    EXPECT_TRUE(SHAPES[0].fits_at(holes, 1, 4));
    EXPECT_FALSE(h5.fits_anywhere(holes));

    Grid full{};
    full.fill(Cell{1, 3});
    EXPECT_TRUE(fitting_shapes(full).empty());
    std::vector<std::uint32_t> all(33);
    for (std::uint32_t i = 0; i < 33; ++i) all[i] = i;
    EXPECT_EQ(fitting_shapes(empty), all);
}

TEST(BlockBlastLines, ACrossingRowAndColumnClearFifteenCellsOnce) {
    Grid grid =
        grid_of({"...3....", "...3....", "12345670", "...3....", "...3....", "...3....", "...3....", "...3...."});
    grid[0].colour = 6;  // an empty cell keeps a colour byte, and it is not listed
    EXPECT_EQ(full_rows(grid), std::vector<std::uint32_t>{2});
    EXPECT_EQ(full_columns(grid), std::vector<std::uint32_t>{3});
    const std::uint32_t rows[] = {2};
    const std::uint32_t columns[] = {3};
    std::vector<ClearedCell> cleared = clear_lines(grid, rows, columns);
    EXPECT_EQ(cleared.size(), 15u);
    EXPECT_EQ(cleared[0], (ClearedCell{3, 3}));
    EXPECT_EQ(cleared[2], (ClearedCell{16, 1}));
    EXPECT_TRUE(std::is_sorted(cleared.begin(), cleared.end(),
                               [](const ClearedCell& a, const ClearedCell& b) { return a.cell < b.cell; }));
    EXPECT_EQ(filled(grid), 0u);
    EXPECT_EQ(placed_cells(SHAPES[index_of("T_dn")], 2, 3), (std::vector<std::uint32_t>{20, 27, 28, 29}));
}

TEST(BlockBlastPlace, ScoresByLinesBlocksAndCombo) {
    struct Case {
        const char* what;
        std::array<std::string_view, 8> board;
        std::string_view shape;
        Position at;
        std::uint32_t combo_before;
        std::int64_t points;
        std::uint32_t combo_after;
    };
    const std::array<std::string_view, 8> empty = {"........", "........", "........", "........",
                                                   "........", "........", "........", "X......."};
    const Case cases[] = {
        {"a dot that completes nothing", empty, "dot", {0, 0}, 0, 10, 0},
        {"an h3 completing a row, the first clear",
         {"XXXXX...", "........", "........", "........", "........", "........", "........", "X......."},
         "h3",
         {0, 5},
         0,
         130,
         1},
        {"an sq2 completing two lines as combo goes from 1 to 2",
         {"XXXXXX..", "XXXXXX..", "........", "........", "........", "........", "........", "X......."},
         "sq2",
         {0, 6},
         1,
         660,
         2},
        {"an sq2 completing two rows and two columns, no combo",
         {"XXX..XXX", "XXX..XXX", "...XX...", "...XX...", "...XX...", "...XX...", "...XX...", "...XX..X"},
         "sq2",
         {0, 3},
         0,
         1640,
         1},
        {"the multiplier stays at ×4 from combo 7 on",
         {"XXXXX...", "........", "........", "........", "........", "........", "........", "X......."},
         "h3",
         {0, 5},
         9,
         520,
         10},
        {"emptying the board adds 5000 after the multiplier",
         {"XXXXX...", "........", "........", "........", "........", "........", "........", "........"},
         "h3",
         {0, 5},
         1,
         195 + 5000,
         2},
    };
    for (const Case& c : cases) {
        Game game = game_with(grid_of(c.board), {piece(c.shape), piece("dot", 2), piece("dot", 3)});
        game.combo = c.combo_before;
        game.since_clear = 1;
        game.score = 40;
        game.best = 50;
        std::optional<PlaceOutcome> outcome = game.place(0, c.at.row, c.at.column);
        ASSERT_TRUE(outcome) << c.what;
        EXPECT_EQ(outcome->points, c.points) << c.what;
        EXPECT_EQ(outcome->combo, c.combo_after) << c.what;
        EXPECT_EQ(game.score, 40 + c.points) << c.what;
        EXPECT_EQ(game.best, std::max<std::int64_t>(50, 40 + c.points)) << c.what;
        EXPECT_EQ(outcome->perfect, c.points > 5000) << c.what;
        EXPECT_EQ(game.since_clear, outcome->lines() > 0 ? 0u : 2u) << c.what;
    }
}

TEST(BlockBlastPlace, ACrossingClearCountsTwoLinesAndListsTheSharedCellOnce) {
    Game game = game_with(
        grid_of({"XXX.XXXX", "...X....", "...X....", "...X....", "...X....", "...X....", "...X....", "...X...."}),
        {piece("dot", 5), piece("h2"), std::nullopt});
    std::optional<PlaceOutcome> outcome = game.place(0, 0, 3);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->placed, std::vector<std::uint32_t>{3});
    EXPECT_EQ(outcome->rows, std::vector<std::uint32_t>{0});
    EXPECT_EQ(outcome->columns, std::vector<std::uint32_t>{3});
    EXPECT_EQ(outcome->cleared.size(), 15u);
    EXPECT_EQ(outcome->points, 410 + 5000) << "(4 × 100 + 10) × 2 / 2, and the board is empty";
    EXPECT_TRUE(outcome->perfect);
    EXPECT_FALSE(outcome->refilled);
    EXPECT_FALSE(game.tray[0]);
    EXPECT_TRUE(game.tray[1]) << "slots never shift";
}

TEST(BlockBlastPlace, ThreeQuietPlacementsEndTheCombo) {
    Game game = game_with(
        grid_of({"XXXXXXX.", "........", "........", "........", "........", "........", "........", "X......."}),
        {piece("dot"), piece("dot"), piece("dot")});
    ASSERT_EQ(game.place(0, 0, 7)->combo, 1u);
    game.tray = {piece("dot"), piece("dot"), piece("dot")};
    EXPECT_EQ(game.place(0, 3, 3)->combo, 1u);
    EXPECT_EQ(game.place(1, 4, 4)->combo, 1u);
    EXPECT_EQ(game.since_clear, 2u);
    std::optional<PlaceOutcome> third = game.place(2, 5, 5);
    EXPECT_EQ(third->combo, 0u);
    EXPECT_EQ(game.since_clear, 3u);
    EXPECT_TRUE(third->refilled);
}

TEST(BlockBlastPlace, RefusalsChangeNothing) {
    Game game = game_with(
        grid_of({"X.......", "........", "........", "........", "........", "........", "........", "........"}),
        {piece("h2"), std::nullopt, piece("v5")});
    const Game before = game;
    EXPECT_FALSE(game.place(3, 1, 1));
    EXPECT_FALSE(game.place(1, 1, 1)) << "empty slot";
    EXPECT_FALSE(game.place(0, 0, 0)) << "overlap";
    EXPECT_FALSE(game.place(0, 0, 7)) << "off the board";
    EXPECT_FALSE(game.place(2, 4, 0)) << "off the bottom";
    EXPECT_FALSE(game.place(0, -1, 2));
    EXPECT_EQ(game, before);
    EXPECT_TRUE(game.preview_clears(0, 0, 0).rows.empty());
    EXPECT_FALSE(game.centered_fit(1));
    EXPECT_FALSE(game.centered_fit(5));
    game.game_over = true;
    EXPECT_FALSE(game.place(0, 1, 1)) << "after the game is over";
    EXPECT_TRUE(game.can_place(0, 1, 1)) << "geometry alone";
}

TEST(BlockBlastPlace, TheLastPieceRefillsAndGameOverJudgesTheNewTray) {
    // A board with single holes only: a dot fits, nothing larger.
    const Grid sparse =
        grid_of({"X.X.X.X.", ".X.X.X.X", "X.X.X.X.", ".X.X.X.X", "X.X.X.X.", ".X.X.X.X", "X.X.X.X.", ".X.X.X.."});
    Game game = game_with(sparse, {std::nullopt, piece("dot"), std::nullopt}, Difficulty::Hard);
    std::optional<PlaceOutcome> outcome = game.place(1, 7, 7);
    ASSERT_TRUE(outcome);
    EXPECT_TRUE(outcome->refilled);
    EXPECT_TRUE(game.tray[0] && game.tray[1] && game.tray[2]);
    EXPECT_EQ(outcome->game_over, !game.any_fit());
    EXPECT_EQ(game.game_over, outcome->game_over);

    // Two pieces left, neither fits: over, and later placements are refused.
    Game stuck = game_with(sparse, {piece("dot"), piece("sq2"), piece("h2")});
    ASSERT_TRUE(stuck.place(0, 7, 7));
    EXPECT_TRUE(stuck.game_over);
    EXPECT_FALSE(stuck.any_fit());
}

TEST(BlockBlastPlace, ScoreAndBestSaturate) {
    Game game = game_with(Grid{}, {piece("dot"), piece("dot"), piece("dot")});
    game.score = std::numeric_limits<std::int64_t>::max() - 5;
    game.best = game.score;
    ASSERT_TRUE(game.place(0, 0, 0));
    EXPECT_EQ(game.score, std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(game.best, std::numeric_limits<std::int64_t>::max());
}

TEST(BlockBlastPlace, PreviewAndCenteredFit) {
    Game game = game_with(
        grid_of({"XXXXXX..", "XXXXXX..", "........", "........", "........", "........", "........", "........"}),
        {piece("sq2"), piece("sq3"), piece("dot")});
    const Game before = game;
    EXPECT_EQ(game.preview_clears(0, 0, 6), (Lines{{0, 1}, {}}));
    EXPECT_EQ(game.preview_clears(0, 2, 6), Lines{});
    EXPECT_EQ(game, before);

    Game empty = game_with(Grid{}, {piece("sq3"), piece("dot"), piece("h4")});
    EXPECT_EQ(empty.centered_fit(0), (Position{2, 2}));
    EXPECT_EQ(empty.centered_fit(1), (Position{3, 3}));
    EXPECT_EQ(empty.centered_fit(2), (Position{3, 2}));
}

TEST(BlockBlastRefill, NewGamesAndTheGenerator) {
    Game zero = Game::create(0, Difficulty::Normal);
    Game one = Game::create(1, Difficulty::Normal);
    EXPECT_EQ(zero, one) << "seed 0 runs as 1";
    EXPECT_EQ(Game::create(10, Difficulty::Easy), Game::create(11, Difficulty::Easy));
    EXPECT_NE(Game::create(3, Difficulty::Easy).rng, 3u);

    // A plain deal on Hard: one candidate set, six steps.
    Game hard = Game::create(12345, Difficulty::Hard);
    Game drawn = hard;
    drawn.rng = 12345;
    Game::Candidates set = drawn.draw_candidates();
    EXPECT_EQ(hard.rng, drawn.rng);
    for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(hard.tray[k], set[k]);
    std::uint64_t x = 12345;
    for (int i = 0; i < 6; ++i) x = xorshift(x);
    EXPECT_EQ(hard.rng, x);

    Game kept = Game::create(5, Difficulty::Normal);
    kept.score = 700;
    kept.best = 900;
    kept.combo = 3;
    kept.since_clear = 1;
    kept.game_over = true;
    kept.restart(Difficulty::Easy, 77);
    Game expected = Game::create(77, Difficulty::Easy);
    expected.best = 900;
    EXPECT_EQ(kept, expected);
}

TEST(BlockBlastRefill, ColoursDifferAndTheSameSeedDealsTheSame) {
    for (Difficulty difficulty : {Difficulty::Easy, Difficulty::Normal, Difficulty::Hard}) {
        for (std::uint64_t seed = 1; seed < 400; seed += 3) {
            Game game = Game::create(seed, difficulty);
            ASSERT_TRUE(game.tray[0] && game.tray[1] && game.tray[2]);
            EXPECT_NE(game.tray[0]->colour, game.tray[1]->colour);
            EXPECT_NE(game.tray[0]->colour, game.tray[2]->colour);
            EXPECT_NE(game.tray[1]->colour, game.tray[2]->colour);
            EXPECT_EQ(game, Game::create(seed, difficulty));
        }
    }
}

// Single holes only, no line one dot short: a dot fits, nothing larger, and no set but three dots
// can be placed.
const std::array<std::string_view, 8> kCheckerboard = {"X.X.X.X.", ".X.X.X.X", "X.X.X.X.", ".X.X.X.X",
                                                       "X.X.X.X.", ".X.X.X.X", "X.X.X.X.", ".X.X.X.X"};

TEST(BlockBlastRefill, NormalGivesUpAfterTenSets) {
    Game game = game_with(grid_of(kCheckerboard), {}, Difficulty::Normal);
    game.rng = 99;
    Game reference = game;
    for (int i = 0; i < 10; ++i) reference.draw_candidates();
    const Game::Candidates eleventh = reference.draw_candidates();
    game.refill_tray();
    EXPECT_EQ(game.rng, reference.rng);
    for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(game.tray[k], eleventh[k]);
}

TEST(BlockBlastRefill, EasyBuildsADealThatFitsInSlotOrder) {
    Game game = game_with(grid_of(kCheckerboard), {}, Difficulty::Easy);
    game.rng = 4242;
    Game reference = game;
    for (int i = 0; i < 20; ++i) reference.draw_candidates();
    const Game::Candidates colours = reference.draw_candidates();
    for (int i = 0; i < 3; ++i) reference.rng = xorshift(reference.rng);
    game.refill_tray();
    EXPECT_EQ(game.rng, reference.rng) << "20 sets, the colours' set, one step per slot";
    for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(game.tray[k], (Piece{0, colours[k].colour})) << k;
    const std::array<std::uint32_t, 3> in_order = {0, 0, 0};
    std::uint32_t budget = kSearchBudget;
    EXPECT_EQ(sequence_fits(game.grid, in_order, budget), SequenceFit::Yes);
}

// Whether the three pieces can go down in some order, searched without a budget.
bool placeable_in_some_order(const Grid& grid, const Tray& tray) {
    std::array<std::uint32_t, 3> shapes = {tray[0]->shape, tray[1]->shape, tray[2]->shape};
    std::sort(shapes.begin(), shapes.end());
    do {
        std::uint32_t budget = std::numeric_limits<std::uint32_t>::max();
        if (sequence_fits(grid, shapes, budget) == SequenceFit::Yes) return true;
    } while (std::next_permutation(shapes.begin(), shapes.end()));
    return false;
}

TEST(BlockBlastRefill, EveryEasyDealOnACrowdedBoardCanBePlaced) {
    std::uint64_t noise = 0x1234567;
    int crowded = 0;
    for (int round = 0; round < 300; ++round) {
        Grid grid{};
        noise = xorshift(noise);
        const std::uint64_t density = 38 + noise % 20;  // 38 to 57 filled cells of 64
        for (std::size_t i = 0; i < 64; ++i) {
            noise = xorshift(noise);
            grid[i].filled = noise % 64 < density ? 1 : 0;
        }
        // A board at rest has no full line.
        for (std::uint32_t r : full_rows(grid)) grid[r * 8 + noise % 8].filled = 0;
        for (std::uint32_t c : full_columns(grid)) grid[(noise >> 8) % 8 * 8 + c].filled = 0;
        if (fitting_shapes(grid).empty()) continue;
        ++crowded;
        Game game = game_with(grid, {}, Difficulty::Easy);
        game.rng = noise | 1;
        game.refill_tray();
        EXPECT_TRUE(placeable_in_some_order(grid, game.tray)) << "round " << round;
    }
    EXPECT_GT(crowded, 200);
}

TEST(BlockBlastSearch, TheBudgetCountsTrialPlacementsOfAllButTheLastShape) {
    const Grid empty{};
    const std::uint32_t one[] = {10};
    std::uint32_t budget = 0;
    EXPECT_EQ(sequence_fits(empty, one, budget), SequenceFit::Yes) << "a single shape costs nothing";
    const std::uint32_t two[] = {0, 10};
    EXPECT_EQ(sequence_fits(empty, two, budget), SequenceFit::OutOfBudget);
    budget = 5;
    EXPECT_EQ(sequence_fits(empty, two, budget), SequenceFit::Yes);
    EXPECT_EQ(budget, 4u) << "the first dot position already leaves room";

    // A 3 × 3 block never fits here, however the dots go: every trial is spent.
    Grid posts{};
    for (int r : {2, 5}) {
        for (int c : {2, 5}) posts[r * 8 + c].filled = 1;
    }
    const std::uint32_t blocked[] = {0, 0, 10};
    budget = 1000000;
    EXPECT_EQ(sequence_fits(posts, blocked, budget), SequenceFit::No);
    EXPECT_EQ(1000000 - budget, 60u + 60u * 59u);
}

}  // namespace
}  // namespace blockblast
