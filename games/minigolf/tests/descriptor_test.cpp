#include "minigolf/descriptor.hpp"

#include <gtest/gtest.h>

#include "gamekit_testing/shell_facts.hpp"

namespace minigolf {
namespace {

// The colour, player rule and records place the shell takes from this game alone.
TEST(MiniGolfDescriptor, WhatTheShellReadsOfThisGame) {
    gamekit_testing::expect_shell_facts(descriptor(),
                                        {.id = "minigolf",
                                         .accent = {39 / 255.0, 153 / 255.0, 54 / 255.0, 1.0},
                                         .players = {.max_players = 4, .count = gamekit::CountArgument::Count}});
}

}  // namespace
}  // namespace minigolf
