#include "sirtet/descriptor.hpp"

#include <gtest/gtest.h>

#include "gamekit_testing/shell_facts.hpp"

namespace sirtet {
namespace {

// The colour, player rule and records place the shell takes from this game alone.
TEST(Descriptor, WhatTheShellReadsOfThisGame) {
    gamekit_testing::expect_shell_facts(
        descriptor(),
        {.id = "sirtet", .accent = {10 / 255.0, 10 / 255.0, 20 / 255.0, 1.0}, .players = {}, .records_rank = 7});
}

}  // namespace
}  // namespace sirtet
