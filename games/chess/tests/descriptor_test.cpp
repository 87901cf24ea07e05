#include "chess/descriptor.hpp"

#include <gtest/gtest.h>

#include "gamekit_testing/shell_facts.hpp"

namespace chess {
namespace {

// The colour, player rule and records place the shell takes from this game alone.
TEST(Descriptor, WhatTheShellReadsOfThisGame) {
    gamekit_testing::expect_shell_facts(
        descriptor(), {.id = "chess",
                       .accent = {23 / 255.0, 42 / 255.0, 37 / 255.0, 1.0},
                       .players = {.max_players = 2, .count = gamekit::CountArgument::CountWhenFiltered}});
}

}  // namespace
}  // namespace chess
