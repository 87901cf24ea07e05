#include "buttonsoccer/descriptor.hpp"

#include <gtest/gtest.h>

#include "gamekit_testing/shell_facts.hpp"

namespace buttonsoccer {
namespace {

// The colour, player rule and records place the shell takes from this game alone.
TEST(SoccerDescriptor, WhatTheShellReadsOfThisGame) {
    gamekit_testing::expect_shell_facts(descriptor(),
                                        {.id = "buttonsoccer",
                                         .accent = {248 / 255.0, 152 / 255.0, 117 / 255.0, 1.0},
                                         .players = {.max_players = 4, .count = gamekit::CountArgument::Count}});
}

}  // namespace
}  // namespace buttonsoccer
