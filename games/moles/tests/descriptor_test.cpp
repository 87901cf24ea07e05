#include "moles/descriptor.hpp"

#include <gtest/gtest.h>

#include "gamekit_testing/shell_facts.hpp"

namespace moles {
namespace {

// The colour, player rule and records place the shell takes from this game alone.
TEST(Descriptor, WhatTheShellReadsOfThisGame) {
    gamekit_testing::expect_shell_facts(
        descriptor(),
        {.id = "moles",
         .accent = {21 / 255.0, 28 / 255.0, 53 / 255.0, 1.0},
         .players = {.min_players = 1, .max_players = 4, .party = true, .count = gamekit::CountArgument::Count}});
}

}  // namespace
}  // namespace moles
