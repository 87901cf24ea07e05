#include "basketball/descriptor.hpp"

#include <gtest/gtest.h>

#include "gamekit_testing/shell_facts.hpp"

namespace basketball {
namespace {

// The colour, player rule and records place the shell takes from this game alone.
TEST(Descriptor, WhatTheShellReadsOfThisGame) {
    gamekit_testing::expect_shell_facts(
        descriptor(),
        {.id = "basketball",
         .accent = {52.0 / 255, 57.0 / 255, 63.0 / 255, 1.0},
         .players = {.min_players = 1, .max_players = 4, .party = true, .count = gamekit::CountArgument::Count},
         .records_rank = 0});
}

}  // namespace
}  // namespace basketball
