#pragma once
// Boards for the tests, drawn from a list of lines or set up whole.

#include <cstdint>
#include <initializer_list>

#include "dotsboxes/model.hpp"

namespace dotsboxes::testing {

// Draws the lines in order, each as soon as the lock allows.
inline void draw_lines(Game& game, std::initializer_list<std::uint32_t> lines) {
    for (std::uint32_t edge : lines) {
        game.delay = 0;
        game.play_edge(edge);
    }
}

// Every line drawn and every box claimed, consistently, except the free edges listed: the free
// boxes are the ones they border. Claimed boxes alternate between players 0 and 1.
inline Game board_with_free(std::uint32_t humans, std::initializer_list<std::uint32_t> free_edges) {
    Game game = Game::create(humans, 7);
    game.edges.fill(0);
    for (std::uint32_t edge : free_edges) game.edges[edge] = kFree;
    std::uint32_t claimed = 0;
    for (std::uint32_t box = 0; box < kBoxes; ++box) {
        bool closed = true;
        for (std::uint32_t side : box_sides(box)) closed = closed && game.edges[side] != kFree;
        if (!closed) continue;
        auto owner = static_cast<std::int8_t>(claimed++ % 2);
        game.boxes[box] = owner;
        ++game.scores[static_cast<std::size_t>(owner)];
    }
    game.finished = claimed == kBoxes;
    return game;
}

// A chain of three (boxes 2, 1, 0 from the top edge 2 round to the left edge 30) and a lone box in
// the bottom-right corner with its two outline sides free: every free line gives a box away.
inline Game chain_and_single() { return board_with_free(1, {2, 32, 31, 30, 29, 59}); }

}  // namespace dotsboxes::testing
