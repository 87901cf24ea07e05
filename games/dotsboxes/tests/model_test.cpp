#include "dotsboxes/model.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "fixture.hpp"

namespace dotsboxes {
namespace {

using testing::board_with_free;
using testing::chain_and_single;
using testing::draw_lines;

TEST(DotsBoxesRules, NewMatchForEachPlayerCount) {
    struct Case {
        std::uint32_t players, humans, count;
    };
    for (Case c : {Case{0, 1, 2}, Case{1, 1, 2}, Case{2, 2, 2}, Case{3, 3, 3}, Case{4, 4, 4}, Case{7, 4, 4}}) {
        SCOPED_TRACE(c.players);
        Game game = Game::create(c.players, 99);
        EXPECT_EQ(game.humans, c.humans);
        EXPECT_EQ(game.count, c.count);
        EXPECT_EQ(game.turn, 0u);
        EXPECT_TRUE(std::all_of(game.edges.begin(), game.edges.end(), [](std::int8_t e) { return e == kFree; }));
        EXPECT_TRUE(std::all_of(game.boxes.begin(), game.boxes.end(), [](std::int8_t b) { return b == kFree; }));
        EXPECT_EQ(game.scores, (std::array<std::uint32_t, 4>{}));
        EXPECT_EQ(game.delay, 0.6);
        EXPECT_EQ(game.pulse, 1.0);
        EXPECT_EQ(game.last, std::nullopt);
        EXPECT_FALSE(game.finished);
        EXPECT_EQ(game.seed, 99u);
    }
}

TEST(DotsBoxesRules, BoxSidesAgreeWithTheEdgeGeometry) {
    std::array<std::uint32_t, kEdges> bordering{};
    for (std::uint32_t box = 0; box < kBoxes; ++box) {
        std::uint32_t column = box % 5, row = box / 5;
        auto [top, bottom, left, right] = box_sides(box);
        // Top and bottom run from the box's left dots to its right ones; left and right downwards.
        EdgeEnds t = edge_ends(top), b = edge_ends(bottom), l = edge_ends(left), r = edge_ends(right);
        EXPECT_EQ((std::array{t.x1, t.y1, t.x2, t.y2}), (std::array{column, row, column + 1, row}));
        EXPECT_EQ((std::array{b.x1, b.y1, b.x2, b.y2}), (std::array{column, row + 1, column + 1, row + 1}));
        EXPECT_EQ((std::array{l.x1, l.y1, l.x2, l.y2}), (std::array{column, row, column, row + 1}));
        EXPECT_EQ((std::array{r.x1, r.y1, r.x2, r.y2}), (std::array{column + 1, row, column + 1, row + 1}));
        for (std::uint32_t side : box_sides(box)) {
            ++bordering[side];
            EdgeBoxes beside = edge_boxes(side);
            EXPECT_TRUE(std::find(beside.box.begin(), beside.box.begin() + beside.count, box) !=
                        beside.box.begin() + beside.count)
                << "edge " << side << " box " << box;
        }
    }
    for (std::uint32_t edge = 0; edge < kEdges; ++edge) EXPECT_EQ(bordering[edge], edge_boxes(edge).count) << edge;
    EXPECT_EQ(edge_boxes(60).count, 0u);
}

TEST(DotsBoxesRules, RefusedMovesChangeNothing) {
    Game fresh = Game::create(2, 3);
    Game drawn = fresh;
    draw_lines(drawn, {4});
    drawn.delay = 0;
    Game over = board_with_free(2, {});
    ASSERT_TRUE(over.finished);
    over.delay = 0;
    struct Case {
        const char* name;
        Game game;
        std::uint32_t edge;
    };
    for (const Case& c : {Case{"within the first 0.6 s", fresh, 0}, Case{"edge 60", drawn, 60},
                          Case{"a drawn edge", drawn, 4}, Case{"a finished match", over, 0}}) {
        SCOPED_TRACE(c.name);
        Game game = c.game;
        EXPECT_EQ(game.play_edge(c.edge), std::nullopt);
        EXPECT_EQ(game, c.game);
    }
    Game after = fresh;
    after.tick(0.6);
    EXPECT_EQ(after.play_edge(0), 0u);
    EXPECT_EQ(after.last, 0u);
    EXPECT_EQ(after.pulse, 0.0);
    EXPECT_EQ(after.turn, 1u);
    EXPECT_EQ(after.delay, 0.6);
    EXPECT_EQ(after.edges[0], 0);
}

TEST(DotsBoxesRules, TheFourthSideClaimsTheBoxAndKeepsTheTurn) {
    Game game = Game::create(2, 1);
    draw_lines(game, {0, 5, 30});
    ASSERT_EQ(game.turn, 1u);
    game.delay = 0;
    EXPECT_EQ(game.play_edge(31), 1u);
    EXPECT_EQ(game.boxes[0], 1);
    EXPECT_EQ(game.scores[1], 1u);
    EXPECT_EQ(game.turn, 1u);
    EXPECT_EQ(game.delay, 0.4);
    EXPECT_FALSE(game.finished);
}

TEST(DotsBoxesRules, OneLineClosesTwoBoxes) {
    Game game = Game::create(2, 1);
    // Boxes 0 and 1 each miss only the edge between them, 31.
    draw_lines(game, {0, 5, 30, 1, 6, 32});
    std::uint32_t mover = game.turn;
    game.delay = 0;
    EXPECT_EQ(game.play_edge(31), 2u);
    EXPECT_EQ(game.scores[mover], 2u);
    EXPECT_EQ(game.boxes[0], static_cast<std::int8_t>(mover));
    EXPECT_EQ(game.boxes[1], static_cast<std::int8_t>(mover));
    EXPECT_EQ(game.turn, mover);
}

TEST(DotsBoxesRules, TheLastBoxFinishesTheMatch) {
    Game game = board_with_free(2, {59});
    ASSERT_FALSE(game.finished);
    game.turn = 1;
    game.delay = 0;
    EXPECT_EQ(game.play_edge(59), 1u);
    EXPECT_TRUE(game.finished);
    EXPECT_EQ(game.turn, 1u);
    game.tick(1);
    EXPECT_EQ(game.delay, 0.0);
    EXPECT_EQ(game.play_edge(0), std::nullopt);
}

// Any order of lines keeps the record consistent: a box is owned exactly when its sides are drawn,
// the scores count the owned boxes, and the match ends with the last box.
TEST(DotsBoxesRules, InvariantsHoldThroughWholeMatches) {
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        Game game = Game::create(static_cast<std::uint32_t>(seed % 4) + 1, seed);
        std::uint64_t state = seed;
        while (!game.finished) {
            state = xorshift(state);
            game.delay = 0;
            game.play_edge(static_cast<std::uint32_t>(state % kEdges));
            std::array<std::uint32_t, 4> owned{};
            std::uint32_t free_boxes = 0;
            for (std::uint32_t box = 0; box < kBoxes; ++box) {
                ASSERT_EQ(game.drawn_sides(box) == 4, game.boxes[box] != kFree) << seed << " box " << box;
                if (game.boxes[box] == kFree) {
                    ++free_boxes;
                } else {
                    ++owned[static_cast<std::size_t>(game.boxes[box])];
                }
            }
            ASSERT_EQ(owned, game.scores);
            ASSERT_EQ(game.finished, free_boxes == 0);
            ASSERT_LT(game.turn, game.count);
        }
        if (game.count == 2) {
            EXPECT_EQ(winners(game).size(), 1u);
        }
    }
}

TEST(DotsBoxesRules, Winners) {
    Game three = Game::create(3, 1);
    three.scores = {9, 8, 8, 0};
    EXPECT_EQ(winners(three), (std::vector<std::uint32_t>{0}));
    Game four = Game::create(4, 1);
    four.scores = {7, 7, 7, 4};
    EXPECT_EQ(winners(four), (std::vector<std::uint32_t>{0, 1, 2}));
    // Seats beyond the match's players are never looked at.
    Game two = Game::create(2, 1);
    two.scores = {3, 5, 9, 9};
    EXPECT_EQ(winners(two), (std::vector<std::uint32_t>{1}));
}

// --- the clock and the computer ------------------------------------------------------------------

std::size_t ticks_until_cue(Game& game, double dt, std::vector<Cue>& cues) {
    for (std::size_t n = 1; n <= 100; ++n) {
        cues = game.tick(dt);
        if (!cues.empty()) return n;
    }
    return 0;
}

TEST(DotsBoxesComputer, AnswersOnTheTickThatEndsTheLock) {
    Game game = Game::create(1, 12345);
    // The person moves first; the tick never moves for them.
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(game.tick(0.1).empty());
    ASSERT_EQ(game.play_edge(0), 0u);
    std::vector<Cue> cues;
    // Six steps of 0.1 leave a sliver of the 0.6 s lock in double arithmetic.
    EXPECT_EQ(ticks_until_cue(game, 0.1, cues), 7u);
    EXPECT_EQ(cues, (std::vector<Cue>{{kLineCue, 0}}));
    EXPECT_EQ(game.turn, 0u);

    // After its own box the computer moves again on the fifth step.
    Game boxes = board_with_free(1, {0, 5, 30, 31, 2, 7, 32, 33});
    boxes.edges[0] = boxes.edges[5] = boxes.edges[30] = 0;
    boxes.edges[2] = boxes.edges[7] = boxes.edges[32] = 0;
    boxes.turn = 1;
    boxes.delay = 0.6;
    EXPECT_EQ(ticks_until_cue(boxes, 0.1, cues), 7u);
    EXPECT_EQ(cues, (std::vector<Cue>{{kBoxCue, 0}}));
    EXPECT_EQ(boxes.last, 31u);
    EXPECT_EQ(ticks_until_cue(boxes, 0.1, cues), 5u);
    EXPECT_EQ(boxes.last, 33u);
    EXPECT_EQ(boxes.turn, 1u);
}

TEST(DotsBoxesComputer, ClosesBeforePlayingSafeAndTwoBoxesBeforeOne) {
    // Box 0 and box 1 each miss edge 31; box 10 misses edge 10, lower but closing only one.
    Game game = Game::create(1, 77);
    for (std::uint32_t edge : {0u, 5u, 30u, 1u, 6u, 32u, 15u, 42u, 43u}) game.edges[edge] = 0;
    game.turn = 1;
    game.delay = 0;
    std::vector<Cue> cues = game.tick(0);
    EXPECT_EQ(cues, (std::vector<Cue>{{kBoxCue, 0}}));
    EXPECT_EQ(game.last, 31u);
    EXPECT_EQ(game.scores[1], 2u);
    EXPECT_EQ(game.seed, 77u);
    game.delay = 0;
    game.tick(0);
    EXPECT_EQ(game.last, 10u);
    EXPECT_EQ(game.seed, 77u);
}

TEST(DotsBoxesComputer, ASafeLineComesFromTheSeed) {
    Game game = Game::create(1, 2024);
    game.turn = 1;
    game.delay = 0;
    std::uint64_t next = xorshift(2024);
    EXPECT_EQ(game.tick(0), (std::vector<Cue>{{kLineCue, 0}}));
    EXPECT_EQ(game.seed, next);
    // Every edge of the empty board is safe, in edge order.
    EXPECT_EQ(game.last, static_cast<std::uint32_t>(next % kEdges));
}

TEST(DotsBoxesComputer, GivesAwayALoneBoxBeforeAChain) {
    Game game = chain_and_single();
    game.turn = 1;
    game.delay = 0;
    const Game before = game;
    // The chain's lines all give three boxes, the lone box's two lines one each.
    for (std::uint32_t edge : {2u, 30u, 31u, 32u}) EXPECT_EQ(game.giveaway(edge), 3u) << edge;
    EXPECT_EQ(game.giveaway(29), 1u);
    EXPECT_EQ(game.giveaway(59), 1u);
    EXPECT_EQ(game.least_giveaway({29, 30, 31, 32, 59}, {3, 2}), (std::pair<std::uint32_t, std::uint32_t>{1, 29}));
    EXPECT_EQ(game, before);

    EXPECT_EQ(game.tick(0), (std::vector<Cue>{{kLineCue, 0}}));
    // Of the two lines giving one box, the lower.
    EXPECT_EQ(game.last, 29u);
    EXPECT_EQ(game.seed, before.seed);
}

TEST(DotsBoxesComputer, OnlyTheClocksRunWhenTheComputerIsNotToMove) {
    Game over = board_with_free(1, {});
    over.turn = 1;
    over.delay = 0.3;
    over.pulse = 0.95;
    EXPECT_TRUE(over.tick(0.1).empty());
    EXPECT_NEAR(over.delay, 0.2, 1e-12);
    EXPECT_EQ(over.pulse, 1.0);
    over.tick(5);
    EXPECT_EQ(over.delay, 0.0);

    Game humans = Game::create(2, 5);
    for (int i = 0; i < 20; ++i) EXPECT_TRUE(humans.tick(0.1).empty());
    humans.play_edge(0);
    for (int i = 0; i < 20; ++i) EXPECT_TRUE(humans.tick(0.1).empty());

    // A record with every line drawn but not marked finished leaves nothing to draw: no move.
    Game stuck = board_with_free(1, {});
    stuck.finished = false;
    stuck.turn = 1;
    stuck.delay = 0;
    EXPECT_TRUE(stuck.tick(0.1).empty());
}

TEST(DotsBoxesComputer, FramesAreWantedWhileSomethingRuns) {
    Game game = Game::create(2, 5);
    EXPECT_TRUE(game.wants_frames());  // the opening lock
    game.tick(0.6);
    EXPECT_FALSE(game.wants_frames());
    game.play_edge(0);
    game.delay = 0;
    EXPECT_TRUE(game.wants_frames());  // the line grows
    game.pulse = 0.22;
    EXPECT_FALSE(game.wants_frames());
    Game computer = Game::create(1, 5);
    computer.delay = 0;
    computer.turn = 1;
    EXPECT_TRUE(computer.wants_frames());
    Game over = board_with_free(2, {});
    over.delay = 0;
    EXPECT_TRUE(over.wants_frames());
}

}  // namespace
}  // namespace dotsboxes
