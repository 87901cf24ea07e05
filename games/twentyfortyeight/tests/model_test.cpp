#include "twentyfortyeight/model.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace twentyfortyeight {
namespace {

using Kind = GameEvent::Kind;

// A game on `grid` with a fixed generator, idle, nothing pending.
Game game_on(const Grid& grid, Difficulty difficulty = Difficulty::Normal, std::uint64_t seed = 7) {
    Game game;
    game.grid = grid;
    game.rng = seed;
    game.difficulty = difficulty;
    return game;
}

std::size_t tiles_of(const Grid& grid) {
    return static_cast<std::size_t>(std::count_if(grid.begin(), grid.end(), [](std::uint32_t v) { return v != 0; }));
}

// Drags the whole way, releases and plays the slide and the pop to the end.
void play_move(Game& game, Direction direction) {
    game.cancel_drag();
    game.drag(direction, 1.0);
    game.release();
    for (int frame = 0; frame < 100 && game.phase != Phase::Idle; ++frame) game.tick(0.05);
}

TEST(Moves, MergeOncePerTileTowardTheWall) {
    struct Case {
        const char* name;
        Grid grid;
        Direction direction;
        std::optional<Grid> after;  // none: the move changes nothing
        std::int64_t points;
        std::vector<Cell> merges;
    };
    const Case cases[] = {
        {"three equal: the pair at the wall merges", {2, 2, 2, 0}, Direction::Left, Grid{4, 2}, 4, {{0, 0}}},
        {"four equal: two merges", {2, 2, 2, 2}, Direction::Left, Grid{4, 4}, 8, {{0, 0}, {0, 1}}},
        {"a merged tile does not merge again", {4, 4, 8, 0}, Direction::Left, Grid{8, 8}, 8, {{0, 0}}},
        {"gaps close", {0, 2, 0, 2}, Direction::Left, Grid{4}, 4, {{0, 0}}},
        {"right: pairs from the right wall", {2, 2, 2, 0}, Direction::Right, Grid{0, 0, 2, 4}, 4, {{0, 3}}},
        {"up: a column",
         {2, 0, 0, 0, 2, 0, 0, 0, 4, 0, 0, 0, 4},
         Direction::Up,
         Grid{4, 0, 0, 0, 8},
         12,
         {{0, 0}, {1, 0}}},
        {"down: a column",
         {0, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 2},
         Direction::Down,
         Grid{0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 4},
         4,
         {{3, 0}}},
        {"nothing shifts against the wall", {2, 4, 8, 16}, Direction::Left, std::nullopt, 0, {}},
        {"an empty board", {}, Direction::Up, std::nullopt, 0, {}},
        {"unequal neighbours stay", {2, 4, 0, 0, 4, 2}, Direction::Left, std::nullopt, 0, {}},
    };
    for (const Case& c : cases) {
        std::optional<PendingMove> move = plan_move(c.grid, c.direction);
        ASSERT_EQ(move.has_value(), c.after.has_value()) << c.name;
        if (!move) continue;
        EXPECT_EQ(move->grid, *c.after) << c.name;
        EXPECT_EQ(move->points, c.points) << c.name;
        EXPECT_EQ(std::vector<Cell>(move->merge_cells.begin(), move->merge_cells.end()), c.merges) << c.name;
        EXPECT_EQ(move->direction, c.direction) << c.name;
    }
}

TEST(Moves, MergingTilesTravelAsTwoPathsWithTheirOwnValue) {
    std::optional<PendingMove> move = plan_move(Grid{0, 2, 0, 2}, Direction::Left);
    ASSERT_TRUE(move);
    std::vector<TilePath> expected = {{{0, 1}, {0, 0}, 2}, {{0, 3}, {0, 0}, 2}};
    EXPECT_EQ(std::vector<TilePath>(move->slide_paths.begin(), move->slide_paths.end()), expected);
}

TEST(Moves, BoardScansWalkRowsAndLinesInOrder) {
    Grid grid{};
    grid.fill(2);
    grid[1 * 4 + 3] = 0;
    grid[2 * 4 + 0] = 0;
    auto empty = empty_cells(grid);
    EXPECT_EQ(std::vector<Cell>(empty.begin(), empty.end()), (std::vector<Cell>{{1, 3}, {2, 0}}));

    const std::array<Cell, 4> right_to_left = {{{0, 3}, {0, 2}, {0, 1}, {0, 0}}};
    auto tiles = line_tiles(right_to_left, Grid{2, 0, 2, 4});
    EXPECT_EQ(std::vector<LineTile>(tiles.begin(), tiles.end()),
              (std::vector<LineTile>{{4, {0, 3}}, {2, {0, 2}}, {2, {0, 0}}}));
    EXPECT_EQ(line_cells(Direction::Down, 2), (std::array<Cell, 4>{{{3, 2}, {2, 2}, {1, 2}, {0, 2}}}));
    EXPECT_EQ(line_cells(Direction::Right, 0), right_to_left);
}

TEST(Drag, ReleasePastTheThresholdCommitsBelowItSnapsBack) {
    const Grid start{2, 2, 0, 0};
    struct Case {
        const char* name;
        double progress;
        bool commits;
        bool slides;
    };
    const Case cases[] = {
        {"at 0.39 the tiles slide back", 0.39, false, true},
        {"at exactly 0.4 the move commits", 0.4, true, true},
        {"a full drag commits", 1.0, true, true},
        {"progress 0 drops the move", 0.0, false, false},
        {"progress beyond 1 is clamped and commits", 3.0, true, true},
    };
    for (const Case& c : cases) {
        Game game = game_on(start, Difficulty::Easy);
        game.drag(Direction::Left, c.progress);
        ASSERT_TRUE(game.pending) << c.name;
        EXPECT_LE(game.drag_progress, 1.0) << c.name;
        game.release();
        EXPECT_FALSE(game.pending) << c.name;
        EXPECT_EQ(game.drag_progress, 0) << c.name;
        EXPECT_EQ(game.phase, c.slides ? Phase::Sliding : Phase::Idle) << c.name;
        EXPECT_EQ(game.score, c.commits ? 4 : 0) << c.name;
        EXPECT_EQ(game.undo.has_value(), c.commits) << c.name;
        EXPECT_EQ(game.events.size(), c.commits ? 1u : 0u) << c.name;
        // The grid changes only when the slide ends.
        EXPECT_EQ(game.grid, start) << c.name;
        for (int i = 0; i < 10; ++i) game.tick(0.05);
        EXPECT_EQ(game.phase, Phase::Idle) << c.name;
        if (c.commits) {
            EXPECT_EQ(game.grid[0], 4u) << c.name;
            EXPECT_EQ(tiles_of(game.grid), 2u) << c.name << ": the merged tile and one new tile";
        } else {
            EXPECT_EQ(game.grid, start) << c.name << ": no tile spawns after a snap-back";
        }
    }
}

TEST(Drag, ACommittedSlideContinuesFromWhereTheDragLeftTheTiles) {
    Game game = game_on(Grid{0, 0, 0, 2});
    game.drag(Direction::Left, 0.75);
    game.release();
    // The eased position 1 - (1 - t)^2 at the starting time equals the released progress.
    double u = 1 - game.anim_t;
    EXPECT_DOUBLE_EQ(1 - u * u, 0.75);
}

TEST(Drag, NothingMovesWhileAnimatingOrOverAndAChangedDirectionReplans) {
    Game game = game_on(Grid{2, 0, 0, 0});
    game.drag(Direction::Right, 0.5);
    ASSERT_TRUE(game.pending);
    EXPECT_EQ(game.pending->direction, Direction::Right);
    game.drag(Direction::Left, 0.5);
    EXPECT_FALSE(game.pending) << "left moves nothing: no move remains";
    EXPECT_EQ(game.drag_progress, 0.5);

    game.drag(Direction::Right, 1.0);
    game.release();
    ASSERT_EQ(game.phase, Phase::Sliding);
    game.drag(Direction::Left, 1.0);
    EXPECT_FALSE(game.pending) << "refused while sliding";

    Game over = game_on(Grid{2, 0, 0, 0});
    over.over = true;
    over.drag(Direction::Right, 1.0);
    EXPECT_FALSE(over.pending);
}

TEST(Spawn, SeededSpawnsRepeatAndEasyNeverSpawnsAFour) {
    for (Difficulty difficulty : {Difficulty::Easy, Difficulty::Normal, Difficulty::Hard}) {
        Game a = game_on({}, difficulty, 12345);
        Game b = game_on({}, difficulty, 12345);
        bool four = false;
        for (int i = 0; i < 16; ++i) {
            std::optional<Cell> cell = a.spawn_tile();
            ASSERT_TRUE(cell);
            EXPECT_EQ(b.spawn_tile(), cell);
            four = four || a.grid[index_of(*cell)] == 4;
        }
        EXPECT_EQ(a.grid, b.grid);
        EXPECT_EQ(four, difficulty != Difficulty::Easy) << "16 draws at 10 % or 20 % see a four with this seed";
        std::uint64_t state = a.rng;
        EXPECT_FALSE(a.spawn_tile()) << "a full board";
        EXPECT_EQ(a.rng, state) << "the generator is not stepped on a full board";
    }
}

TEST(Spawn, TheFirstSpawnOfASeedIsFixed) {
    // xorshift64 (13, 7, 17) from 1: the first output 1082269761 picks cell 1 of 16; the second,
    // 1152992998833853505, gives u = 0.0625, below Normal's 0.1: a 4 (Easy's 0.0: a 2).
    for (auto [difficulty, value] : {std::pair(Difficulty::Normal, 4u), std::pair(Difficulty::Easy, 2u)}) {
        Game game = game_on({}, difficulty, 1);
        EXPECT_EQ(game.spawn_tile(), std::optional<Cell>(Cell{0, 1}));
        EXPECT_EQ(game.grid[1], value);
        EXPECT_EQ(game.rng, 1152992998833853505u);
    }
}

TEST(Spawn, HardSpawnsTwoTilesAfterAMoveButOnlyOneIntoTheLastGap) {
    Game roomy = game_on(Grid{2, 2}, Difficulty::Hard);
    play_move(roomy, Direction::Left);
    EXPECT_EQ(tiles_of(roomy.grid), 3u);

    // After this move exactly one cell is free.
    Grid tight{2, 2, 4, 8, 16, 32, 64, 128, 256, 512, 1024, 4, 8, 16, 32, 64};
    Game game = game_on(tight, Difficulty::Hard);
    game.drag(Direction::Left, 1.0);
    game.release();
    while (game.phase == Phase::Sliding) game.tick(0.05);
    EXPECT_EQ(game.pop_cells.size(), 2u) << "the merge and one spawned tile";
    EXPECT_EQ(game.last_spawn, std::optional<Cell>(Cell{0, 3}));
    EXPECT_EQ(tiles_of(game.grid), 16u);
}

TEST(Events, MovedCarriesTheLargestMergeThenWonOnceThenLost) {
    Game game = game_on(Grid{1024, 1024, 2, 2});
    play_move(game, Direction::Left);
    EXPECT_EQ(game.events, (std::vector<GameEvent>{{Kind::Moved, 2048}, {Kind::Won, 0}}));
    EXPECT_TRUE(game.won);
    EXPECT_EQ(game.score, 2052);
    EXPECT_EQ(game.best, 2052);

    game.events.clear();
    game.grid = Grid{2048, 2048};
    play_move(game, Direction::Left);
    EXPECT_EQ(game.events, (std::vector<GameEvent>{{Kind::Moved, 4096}})) << "no second Won";

    game.events.clear();
    game.grid = Grid{0, 4, 8, 16, 32, 64, 128, 256, 4, 8, 16, 32, 64, 128, 256, 512};
    play_move(game, Direction::Left);
    EXPECT_EQ(game.events, (std::vector<GameEvent>{{Kind::Moved, 0}, {Kind::Lost, 0}}))
        << "whatever spawns into the last gap, nothing can move";
}

TEST(Games, SeededGamesPlayToAWinAndToALoss) {
    // To a loss: the same seed and moves give the same game, which ends.
    auto play_to_end = [](std::uint64_t seed) {
        Game game = Game::fresh(seed);
        const Direction order[] = {Direction::Left, Direction::Down, Direction::Right, Direction::Up};
        std::vector<GameEvent> log;
        for (int turn = 0; turn < 100000 && !game.over; ++turn) {
            play_move(game, order[turn % 4]);
            log.insert(log.end(), game.events.begin(), game.events.end());
            game.events.clear();
        }
        return std::pair(game, log);
    };
    auto [first, first_log] = play_to_end(99);
    auto [again, again_log] = play_to_end(99);
    EXPECT_TRUE(first.over);
    EXPECT_FALSE(first.can_move());
    EXPECT_EQ(first.grid, again.grid);
    EXPECT_EQ(first.score, again.score);
    EXPECT_EQ(first_log, again_log);
    ASSERT_FALSE(first_log.empty());
    EXPECT_EQ(first_log.back(), (GameEvent{Kind::Lost, 0}));
    EXPECT_EQ(std::count(first_log.begin(), first_log.end(), GameEvent{Kind::Lost, 0}), 1);
    EXPECT_EQ(first.best, first.score);

    // To a win: a board one merge chain from 2048; new tiles never reach the merging row in time.
    Game game = Game::fresh(5);
    game.grid = Grid{1024, 512, 256, 128, 0, 0, 0, 128};
    std::vector<GameEvent> log;
    for (Direction direction : {Direction::Up, Direction::Right, Direction::Right, Direction::Right}) {
        play_move(game, direction);
        log.insert(log.end(), game.events.begin(), game.events.end());
        game.events.clear();
    }
    EXPECT_EQ(game.grid[3], 2048u);
    EXPECT_TRUE(game.won);
    EXPECT_EQ(log.back(), (GameEvent{Kind::Won, 0}));
}

TEST(Undo, EasyTakesBackOneMoveAtATimeThreeTimesAGame) {
    Game game = game_on(Grid{2, 2, 0, 0}, Difficulty::Easy);
    EXPECT_FALSE(game.take_back()) << "no snapshot yet";

    play_move(game, Direction::Left);
    Grid after_first = game.grid;
    ASSERT_TRUE(game.take_back());
    EXPECT_EQ(game.grid, (Grid{2, 2, 0, 0}));
    EXPECT_EQ(game.score, 0);
    EXPECT_EQ(game.best, 4) << "the best is not undone";
    EXPECT_EQ(game.undos_left, 2);
    EXPECT_FALSE(game.take_back()) << "one position is kept: a second undo in a row is refused";
    (void)after_first;

    play_move(game, Direction::Left);
    ASSERT_TRUE(game.take_back());
    play_move(game, Direction::Left);
    ASSERT_TRUE(game.take_back());
    EXPECT_EQ(game.undos_left, 0);
    play_move(game, Direction::Left);
    EXPECT_FALSE(game.undo) << "no snapshot once the undos are spent";
    EXPECT_FALSE(game.take_back());

    for (Difficulty difficulty : {Difficulty::Normal, Difficulty::Hard}) {
        Game other = game_on(Grid{2, 2, 0, 0}, difficulty);
        play_move(other, Direction::Left);
        EXPECT_FALSE(other.undo);
        EXPECT_FALSE(other.take_back());
    }
}

TEST(Undo, RestoresBoardAndScoreExactlyAndClearsOver) {
    Game game = game_on(Grid{0, 4, 8, 16, 32, 64, 128, 256, 4, 8, 16, 32, 64, 128, 256, 512}, Difficulty::Easy);
    game.score = 900;
    game.best = 900;
    Grid before = game.grid;
    play_move(game, Direction::Left);
    ASSERT_TRUE(game.over);
    ASSERT_TRUE(game.take_back());
    EXPECT_EQ(game.grid, before);
    EXPECT_EQ(game.score, 900);
    EXPECT_FALSE(game.over);
    game.drag(Direction::Left, 1.0);
    EXPECT_TRUE(game.pending) << "play goes on";
    game.cancel_drag();
    game.phase = Phase::Popping;
    game.undo = UndoSnapshot{};
    EXPECT_FALSE(game.take_back()) << "refused while animating";
    EXPECT_TRUE(game.undo) << "a refused undo keeps its snapshot";
}

TEST(Restart, ANewGameKeepsBestAndGenerator) {
    Game game = game_on(Grid{2, 2, 4, 8}, Difficulty::Easy);
    game.score = 300;
    game.best = 500;
    game.won = true;
    game.over = true;
    game.undo = UndoSnapshot{};
    game.undos_left = 1;
    Game expected_rng = game;
    expected_rng.grid = {};
    expected_rng.spawn_tile();
    expected_rng.spawn_tile();

    game.restart(Difficulty::Hard);
    EXPECT_EQ(game.difficulty, Difficulty::Hard);
    EXPECT_EQ(game.score, 0);
    EXPECT_EQ(game.best, 500);
    EXPECT_FALSE(game.won);
    EXPECT_FALSE(game.over);
    EXPECT_FALSE(game.undo);
    EXPECT_EQ(game.undos_left, 3);
    EXPECT_EQ(tiles_of(game.grid), 2u);
    EXPECT_EQ(game.rng, expected_rng.rng) << "not reseeded";
}

}  // namespace
}  // namespace twentyfortyeight
