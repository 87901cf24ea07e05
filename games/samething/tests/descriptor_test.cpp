#include "samething/descriptor.hpp"

#include <gtest/gtest.h>

#include "gamekit_testing/shell_facts.hpp"

namespace samething {
namespace {

// The colour, player rule and records place the shell takes from this game alone.
TEST(Descriptor, WhatTheShellReadsOfThisGame) {
    gamekit_testing::expect_shell_facts(
        descriptor(),
        {.id = "samething",
         .accent = {32 / 255.0, 38 / 255.0, 55 / 255.0, 1.0},
         .players = {.min_players = 1, .max_players = 2, .party = true, .count = gamekit::CountArgument::Count}});
}

}  // namespace
}  // namespace samething
