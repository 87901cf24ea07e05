#include "charades/descriptor.hpp"

#include <gtest/gtest.h>

#include "gamekit_testing/shell_facts.hpp"

namespace charades {
namespace {

// The colour, player rule and records place the shell takes from this game alone: a party of two
// to four, shown only while the player filter is on.
TEST(Descriptor, WhatTheShellReadsOfThisGame) {
    gamekit_testing::expect_shell_facts(descriptor(), {.id = "charades",
                                                       .accent = {0.1, 0.07, 0.2, 1.0},
                                                       .players = {.min_players = 2, .max_players = 4, .party = true},
                                                       .records_rank = 4});
}

}  // namespace
}  // namespace charades
