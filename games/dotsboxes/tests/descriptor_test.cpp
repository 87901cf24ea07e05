#include "dotsboxes/descriptor.hpp"

#include <gtest/gtest.h>

#include "gamekit_testing/shell_facts.hpp"

namespace dotsboxes {
namespace {

// The colour, player rule and records place the shell takes from this game alone.
TEST(Descriptor, WhatTheShellReadsOfThisGame) {
    gamekit_testing::expect_shell_facts(descriptor(),
                                        {.id = "dotsboxes",
                                         .accent = {255 / 255.0, 95 / 255.0, 87 / 255.0, 1.0},
                                         .players = {.max_players = 4, .count = gamekit::CountArgument::Count}});
}

}  // namespace
}  // namespace dotsboxes
