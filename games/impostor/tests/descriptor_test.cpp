#include "impostor/descriptor.hpp"

#include <gtest/gtest.h>

#include "gamekit_testing/shell_facts.hpp"

namespace impostor {
namespace {

// The colour, player rule and records place the shell takes from this game alone.
TEST(ImpostorDescriptor, WhatTheShellReadsOfThisGame) {
    gamekit_testing::expect_shell_facts(
        descriptor(),
        {.id = "impostor",
         .accent = {57 / 255.0, 63 / 255.0, 112 / 255.0, 1.0},
         .players = {.min_players = 3, .max_players = 4, .party = true, .count = gamekit::CountArgument::Count}});
}

}  // namespace
}  // namespace impostor
