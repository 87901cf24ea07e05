#include "pipes/descriptor.hpp"

#include <gtest/gtest.h>

#include "gamekit_testing/shell_facts.hpp"

namespace pipes {
namespace {

// The colour, player rule and records place the shell takes from this game alone.
TEST(Descriptor, WhatTheShellReadsOfThisGame) {
    gamekit_testing::expect_shell_facts(
        descriptor(),
        {.id = "pipes", .accent = {12 / 255.0, 32 / 255.0, 43 / 255.0, 1.0}, .players = {}, .records_rank = 6});
}

}  // namespace
}  // namespace pipes
