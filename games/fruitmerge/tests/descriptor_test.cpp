#include "fruitmerge/descriptor.hpp"

#include <gtest/gtest.h>

#include "gamekit_testing/shell_facts.hpp"

namespace fruitmerge {
namespace {

// The colour, player rule and records place the shell takes from this game alone: it resets first.
TEST(Descriptor, WhatTheShellReadsOfThisGame) {
    gamekit_testing::expect_shell_facts(descriptor(), {.id = "fruitmerge",
                                                       .accent = {196.0 / 255.0, 223.0 / 255.0, 195.0 / 255.0, 1.0},
                                                       .players = {},
                                                       .records_rank = 1});
}

}  // namespace
}  // namespace fruitmerge
