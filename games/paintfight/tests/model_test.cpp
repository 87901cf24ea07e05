#include "paintfight/model.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace paintfight {
namespace {

TEST(NewMatch, SeatsForEveryPlayerCount) {
    struct Case {
        std::uint64_t players;
        std::uint64_t humans;
        std::uint64_t count;
    };
    for (const Case& c : {Case{0, 1, 2}, Case{1, 1, 2}, Case{2, 2, 2}, Case{3, 3, 3}, Case{4, 4, 4}, Case{7, 4, 4}}) {
        const Game game = Game::create(c.players);
        EXPECT_EQ(game.humans, c.humans) << c.players;
        EXPECT_EQ(game.count, c.count) << c.players;
        EXPECT_EQ(game.riders.size(), c.count);
        EXPECT_EQ(game.paint.size(), CELL_COUNT);
        EXPECT_TRUE(game.is_valid());
    }
}

}  // namespace
}  // namespace paintfight
