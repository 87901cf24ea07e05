#include "memory/descriptor.hpp"

#include <gtest/gtest.h>

#include "gamekit_testing/shell_facts.hpp"

namespace memory {
namespace {

// The colour, player rule and records place the shell takes from this game alone.
TEST(Descriptor, WhatTheShellReadsOfThisGame) {
    gamekit_testing::expect_shell_facts(descriptor(),
                                        {.id = "memory",
                                         .accent = {21 / 255.0, 28 / 255.0, 53 / 255.0, 1.0},
                                         .players = {.max_players = 4, .count = gamekit::CountArgument::Count}});
}

}  // namespace
}  // namespace memory
