#include "flipside/descriptor.hpp"

#include <gtest/gtest.h>

#include "gamekit_testing/shell_facts.hpp"

namespace flipside {
namespace {

// The colour, player rule and records place the shell takes from this game alone.
TEST(Descriptor, WhatTheShellReadsOfThisGame) {
    gamekit_testing::expect_shell_facts(
        descriptor(), {.id = "flipside",
                       .accent = {16 / 255.0, 40 / 255.0, 34 / 255.0, 1.0},
                       .players = {.max_players = 2, .count = gamekit::CountArgument::CountWhenFiltered}});
}

}  // namespace
}  // namespace flipside
