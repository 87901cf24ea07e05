#include "pool/descriptor.hpp"

#include <gtest/gtest.h>

#include "gamekit_testing/shell_facts.hpp"

namespace pool {
namespace {

// The colour, player rule and records place the shell takes from this game alone.
TEST(Descriptor, WhatTheShellReadsOfThisGame) {
    gamekit_testing::expect_shell_facts(descriptor(),
                                        {.id = "pool",
                                         .accent = {41 / 255.0, 33 / 255.0, 57 / 255.0, 1.0},
                                         .players = {.max_players = 2, .count = gamekit::CountArgument::Count}});
}

}  // namespace
}  // namespace pool
