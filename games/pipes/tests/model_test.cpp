#include "pipes/model.hpp"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <limits>
#include <string>
#include <vector>

#include "qel/panic.hpp"

#include "fixture.hpp"

namespace pipes {
namespace {

using testing::board_of;

const std::vector<std::uint8_t> kNetwork5Seed15 = {6, 12, 6, 10, 12, 5, 5,  3, 12, 1,  5, 3, 8,
                                                   3, 12, 3, 10, 12, 6, 13, 2, 10, 11, 9, 1};
const std::vector<std::uint8_t> kPuzzle5Seed15 = {3, 6, 6, 10, 9, 5, 10, 6, 3,  2, 10, 3, 2,
                                                  9, 3, 9, 5,  6, 6, 14, 2, 10, 7, 3,  2};

TEST(PipesRules, RotateClockwiseTable) {
    const std::array<std::uint8_t, 16> expected = {0, 2, 4, 6, 8, 10, 12, 14, 1, 3, 5, 7, 9, 11, 13, 15};
    for (std::uint8_t mask = 0; mask < 16; ++mask) EXPECT_EQ(rotate_cw(mask), expected[mask]) << int(mask);
    // Four turns always come back.
    for (std::uint8_t mask = 0; mask < 16; ++mask) {
        EXPECT_EQ(rotate_cw(rotate_cw(rotate_cw(rotate_cw(mask)))), mask);
    }
}

TEST(PipesRules, TurnRefusalsInOrderAndSaturation) {
    // A bend beside the source that leaves the board unsolved; tile 0 a cross.
    Board board = board_of(5, std::vector<std::uint8_t>(25, 3));
    board.tiles[0] = 15;
    EXPECT_FALSE(board.rotate(0)) << "a cross does not change";
    EXPECT_EQ(board.moves, 0U);
    EXPECT_FALSE(board.rotate(25)) << "off the board";
    EXPECT_FALSE(board.toggle_lock(25));

    ASSERT_TRUE(board.toggle_lock(1));
    EXPECT_TRUE(board.locked[1]);
    EXPECT_FALSE(board.rotate(1));
    EXPECT_EQ(board.tiles[1], 3);
    EXPECT_EQ(board.moves, 0U) << "locking is not a move";
    ASSERT_TRUE(board.toggle_lock(1));
    EXPECT_TRUE(board.rotate(1));
    EXPECT_EQ(board.tiles[1], 6);
    EXPECT_EQ(board.moves, 1U);

    board.moves = std::numeric_limits<std::uint32_t>::max();
    EXPECT_TRUE(board.rotate(1));
    EXPECT_EQ(board.moves, std::numeric_limits<std::uint32_t>::max());
}

TEST(PipesRules, SolvedBoardIsFrozen) {
    Board board = board_of(5, kNetwork5Seed15);
    ASSERT_TRUE(board.flood().is_solved());
    for (std::uint64_t i = 0; i <= 25; ++i) {
        EXPECT_FALSE(board.rotate(i)) << i;
        EXPECT_FALSE(board.toggle_lock(i)) << i;
    }
    EXPECT_EQ(board, board_of(5, kNetwork5Seed15));
}

TEST(PipesRules, LocksShorterThanTilesArePanics) {
    Board board = board_of(5, std::vector<std::uint8_t>(25, 3));
    board.locked.resize(10);
    EXPECT_THROW(board.rotate(20), qel::Panic);
    EXPECT_THROW(board.toggle_lock(20), qel::Panic);
}

TEST(PipesFlood, OpenEndsCountOverTheWholeBoard) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> tiles;  // 3 × 3, source 4
        std::uint64_t reached;
        std::uint64_t open_ends;
    };
    const Case cases[] = {
        // Ports off every border, away from the source and unconnected.
        {"north off row 0", {1, 0, 0, 0, 0, 0, 0, 0, 0}, 1, 1},
        {"east off the last column", {0, 0, 2, 0, 0, 0, 0, 0, 0}, 1, 1},
        {"south off the last row", {0, 0, 0, 0, 0, 0, 0, 4, 0}, 1, 1},
        {"west off column 0", {0, 0, 0, 8, 0, 0, 0, 0, 0}, 1, 1},
        // A facing pair away from the source: connected to each other, not to the source.
        {"facing pair apart", {2, 8, 0, 0, 0, 0, 0, 0, 0}, 1, 0},
        // A port at a neighbour without the facing port.
        {"half a joint", {0, 0, 0, 0, 2, 1, 0, 0, 0}, 1, 2},
        // All reached, but the source points off nothing; a tile pointing off the board.
        {"every tile joined", {6, 14, 12, 7, 15, 13, 3, 11, 9}, 9, 0},
        {"reached with an end off the board", {6, 14, 12, 7, 15, 13, 3, 11, 13}, 9, 1},
    };
    for (const Case& c : cases) {
        Flood flood = flood_of(c.tiles, 3);
        EXPECT_EQ(flood.reached, c.reached) << c.name;
        EXPECT_EQ(flood.open_ends, c.open_ends) << c.name;
        EXPECT_EQ(flood.is_solved(), c.reached == 9 && c.open_ends == 0) << c.name;
    }
}

TEST(PipesFlood, IsolatedSourceReachesOnlyItself) {
    Flood flood = flood_of({2, 8, 0, 0, 8, 0, 0, 0, 0}, 3);
    EXPECT_EQ(flood.reached, 1U);
    EXPECT_EQ(flood.distance[4], 0U);
    for (std::size_t i = 0; i < 9; ++i) {
        if (i != 4) {
            EXPECT_FALSE(flood.distance[i].has_value()) << i;
        }
    }
}

TEST(PipesFlood, LoopVisitsEachTileOnceAtBreadthFirstDistances) {
    // Every tile joined to every neighbour: a grid full of loops.
    Flood flood = flood_of({6, 14, 12, 7, 15, 13, 3, 11, 9}, 3);
    EXPECT_EQ(flood.reached, 9U);
    const std::array<std::uint32_t, 9> manhattan = {2, 1, 2, 1, 0, 1, 2, 1, 2};
    for (std::size_t i = 0; i < 9; ++i) EXPECT_EQ(flood.distance[i], manhattan[i]) << i;
}

TEST(PipesFlood, TreeDistancesArePathLengths) {
    Board board = board_of(5, kNetwork5Seed15);
    Flood flood = board.flood();
    ASSERT_TRUE(flood.is_solved());
    // The source's one port leads west, then up through tile 6 to the top row and down the left
    // column.
    const std::pair<std::uint64_t, std::uint32_t> path[] = {{12, 0}, {11, 1}, {6, 2},  {1, 3},
                                                            {0, 4},  {5, 5},  {10, 6}, {15, 7}};
    for (auto [tile, steps] : path) EXPECT_EQ(flood.distance[tile], steps) << tile;
    // On a tree every joint links a tile to one a step nearer the source.
    for (std::uint64_t i = 0; i < 25; ++i) {
        for (Direction d : {Direction::East, Direction::South}) {
            std::optional<std::uint64_t> j = neighbour(5, i, d);
            if (!j || (board.tiles[i] & port_bit(d)) == 0) continue;
            const std::int64_t a = *flood.distance[i];
            const std::int64_t b = *flood.distance[*j];
            EXPECT_EQ(std::abs(a - b), 1) << i << " " << *j;
        }
    }
}

TEST(PipesGenerator, SizeFiveSeedFifteen) {
    EXPECT_EQ(generate_network(5, 15), kNetwork5Seed15);
    Board board = Board::create(5, 15);
    EXPECT_EQ(board.tiles, kPuzzle5Seed15);
    EXPECT_EQ(board.locked, std::vector<bool>(25, false));
    EXPECT_EQ(board.moves, 0U);
    EXPECT_EQ(board.size, 5U);
    EXPECT_EQ(board.seed, 15U);
    Flood flood = board.flood();
    EXPECT_EQ(flood.reached, 2U);
    EXPECT_EQ(flood.open_ends, 34U);
}

TEST(PipesGenerator, OnlyTheOfferedSizes) {
    for (std::uint64_t size : {0, 1, 3, 6, 8, 11}) {
        try {
            (void)Board::create(size, 1);
            ADD_FAILURE() << size;
        } catch (const qel::Panic& panic) {
            EXPECT_EQ(std::string(panic.what()), "assertion failed: SIZES.contains(&size)");
        }
    }
}

TEST(PipesGenerator, CandidatesInDirectionOrder) {
    std::vector<bool> visited(9, false);
    Candidates all = unvisited_neighbours(3, 4, visited);
    ASSERT_EQ(all.size(), 4U);
    EXPECT_EQ(all.entries[0], std::make_pair(Direction::North, std::uint64_t{1}));
    EXPECT_EQ(all.entries[1], std::make_pair(Direction::East, std::uint64_t{5}));
    EXPECT_EQ(all.entries[2], std::make_pair(Direction::South, std::uint64_t{7}));
    EXPECT_EQ(all.entries[3], std::make_pair(Direction::West, std::uint64_t{3}));
    visited[5] = true;
    Candidates corner = unvisited_neighbours(3, 8, visited);
    ASSERT_EQ(corner.size(), 1U);
    EXPECT_EQ(corner.entries[0], std::make_pair(Direction::West, std::uint64_t{7}));
}

TEST(PipesGenerator, ManySeedsOfEverySize) {
    for (std::uint64_t size : SIZES) {
        const std::uint64_t n = size * size;
        for (std::uint64_t seed = 0; seed < 400; ++seed) {
            const std::uint64_t s = seed * 0x9e3779b97f4a7c15ULL + seed;
            std::vector<std::uint8_t> network = generate_network(size, s);
            std::uint64_t ports = 0;
            for (std::uint8_t mask : network) {
                ASSERT_NE(mask, 0) << size << " " << s;
                ports += static_cast<std::uint64_t>(std::popcount(static_cast<unsigned>(mask)));
            }
            // Every connection is two facing ports; a spanning tree has n − 1 of them.
            EXPECT_EQ(ports, 2 * (n - 1)) << size << " " << s;
            EXPECT_TRUE(flood_of(network, size).is_solved()) << size << " " << s;

            Board board = Board::create(size, s);
            EXPECT_FALSE(board.flood().is_solved()) << size << " " << s;
            for (std::size_t i = 0; i < n; ++i) {
                ASSERT_TRUE(is_rotation_of(board.tiles[i], network[i])) << size << " " << s << " " << i;
            }
            EXPECT_EQ(Board::create(size, s ^ 1U).tiles, board.tiles) << "bit 0 of the seed is ignored";
        }
    }
}

}  // namespace
}  // namespace pipes
