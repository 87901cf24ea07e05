#include "twentyfortyeight/descriptor.hpp"

#include <gtest/gtest.h>

#include "gamekit_testing/shell_facts.hpp"

namespace twentyfortyeight {
namespace {

// The colour, player rule and records place the shell takes from this game alone.
TEST(Descriptor, WhatTheShellReadsOfThisGame) {
    gamekit_testing::expect_shell_facts(descriptor(), {.id = "twentyfortyeight",
                                                       .accent = {250 / 255.0, 248 / 255.0, 239 / 255.0, 1.0},
                                                       .players = {},
                                                       .records_rank = 10});
}

}  // namespace
}  // namespace twentyfortyeight
