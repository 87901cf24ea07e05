#pragma once
// What the shell reads of a game from its descriptor, for a game's own test to pin: its route id,
// the colour of its page and tile, the player counts its tile is offered for, what its screen is
// handed and where its records are reset among every game's.

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

#include "gamekit/descriptor.hpp"

namespace gamekit_testing {

struct ShellFacts {
    std::string_view id;
    gamekit::Rgba accent;
    gamekit::PlayerRule players;
    std::uint8_t records_rank = 0;
};

inline void expect_shell_facts(const gamekit::GameDescriptor& game, const ShellFacts& facts) {
    EXPECT_EQ(game.id, facts.id);
    EXPECT_EQ(game.accent, facts.accent) << facts.id;
    EXPECT_EQ(game.players.min_players, facts.players.min_players) << facts.id;
    EXPECT_EQ(game.players.max_players, facts.players.max_players) << facts.id;
    EXPECT_EQ(game.players.party, facts.players.party) << facts.id;
    EXPECT_EQ(game.players.count, facts.players.count) << facts.id;
    EXPECT_EQ(game.records_rank, facts.records_rank) << facts.id;
    // A game that keeps records can reset them, and only such a game.
    EXPECT_EQ(static_cast<bool>(game.reset_records), facts.records_rank != 0) << facts.id;
}

}  // namespace gamekit_testing
