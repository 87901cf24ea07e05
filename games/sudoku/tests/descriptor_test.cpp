#include "sudoku/descriptor.hpp"

#include <gtest/gtest.h>

#include "gamekit_testing/shell_facts.hpp"

namespace sudoku {
namespace {

// The colour, player rule and records place the shell takes from this game alone.
TEST(Descriptor, WhatTheShellReadsOfThisGame) {
    gamekit_testing::expect_shell_facts(
        descriptor(), {.id = "sudoku", .accent = {0.04, 0.04, 0.1, 1.0}, .players = {}, .records_rank = 9});
}

}  // namespace
}  // namespace sudoku
