#include "mines/descriptor.hpp"

#include <gtest/gtest.h>

#include "gamekit_testing/shell_facts.hpp"

namespace mines {
namespace {

// The colour, player rule and records place the shell takes from this game alone.
TEST(Descriptor, WhatTheShellReadsOfThisGame) {
    gamekit_testing::expect_shell_facts(
        descriptor(),
        {.id = "mines", .accent = {16 / 255.0, 20 / 255.0, 34 / 255.0, 1.0}, .players = {}, .records_rank = 5});
}

}  // namespace
}  // namespace mines
