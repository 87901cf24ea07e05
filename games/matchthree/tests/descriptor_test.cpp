#include "matchthree/descriptor.hpp"

#include <gtest/gtest.h>

#include "gamekit_testing/shell_facts.hpp"

namespace matchthree {
namespace {

// The colour, player rule and records place the shell takes from this game alone.
TEST(Descriptor, WhatTheShellReadsOfThisGame) {
    gamekit_testing::expect_shell_facts(
        descriptor(), {.id = "matchthree", .accent = {24 / 255.0, 19 / 255.0, 46 / 255.0, 1.0}, .players = {}});
}

}  // namespace
}  // namespace matchthree
