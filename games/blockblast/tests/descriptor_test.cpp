#include "blockblast/descriptor.hpp"

#include <gtest/gtest.h>

#include "gamekit_testing/shell_facts.hpp"

namespace blockblast {
namespace {

// The colour, player rule and records place the shell takes from this game alone.
TEST(Descriptor, WhatTheShellReadsOfThisGame) {
    gamekit_testing::expect_shell_facts(
        descriptor(), {.id = "blockblast", .accent = {0.08, 0.08, 0.18, 1.0}, .players = {}, .records_rank = 2});
}

}  // namespace
}  // namespace blockblast
