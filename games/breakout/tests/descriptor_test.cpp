#include "breakout/descriptor.hpp"

#include <gtest/gtest.h>

#include "gamekit_testing/shell_facts.hpp"

namespace breakout {
namespace {

// The colour, player rule and records place the shell takes from this game alone.
TEST(Descriptor, WhatTheShellReadsOfThisGame) {
    gamekit_testing::expect_shell_facts(
        descriptor(), {.id = "breakout", .accent = {0.04, 0.04, 0.12, 1.0}, .players = {}, .records_rank = 3});
}

}  // namespace
}  // namespace breakout
