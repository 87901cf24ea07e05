#include "paintfight/descriptor.hpp"

#include <gtest/gtest.h>

#include "gamekit_testing/shell_facts.hpp"

namespace paintfight {
namespace {

// The colour, player rule and records place the shell takes from this game alone: a party game for
// one to four, its tile shown only while the player filter is on.
TEST(Descriptor, WhatTheShellReadsOfThisGame) {
    gamekit_testing::expect_shell_facts(
        descriptor(),
        {.id = "paintfight",
         .accent = {41 / 255.0, 33 / 255.0, 57 / 255.0, 1.0},
         .players = {.min_players = 1, .max_players = 4, .party = true, .count = gamekit::CountArgument::Count}});
    EXPECT_FALSE(descriptor().players.offers(1, false));
    EXPECT_TRUE(descriptor().players.offers(3, true));
}

}  // namespace
}  // namespace paintfight
