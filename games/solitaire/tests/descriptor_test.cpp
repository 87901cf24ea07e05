#include "solitaire/descriptor.hpp"

#include <gtest/gtest.h>

#include "gamekit_testing/shell_facts.hpp"

namespace solitaire {
namespace {

// The colour, player rule and records place the shell takes from this game alone.
TEST(Descriptor, WhatTheShellReadsOfThisGame) {
    gamekit_testing::expect_shell_facts(
        descriptor(), {.id = "solitaire", .accent = {0.03, 0.22, 0.14, 1.0}, .players = {}, .records_rank = 8});
}

}  // namespace
}  // namespace solitaire
