#pragma once
// Small tables for the tests: a match with every ball but the named ones pocketed, placed where a
// case needs them.

#include "pool/model.hpp"

#include <cstdint>
#include <initializer_list>
#include <utility>

namespace pool::testing {

struct Placed {
    std::uint32_t ball;
    Vec2 pos;
    Vec2 velocity{};
};

// A two-human match at rest with only the cue ball (where named, else its start) and the listed
// balls on the table.
inline Game table_with(std::initializer_list<Placed> placed, std::uint64_t humans = 2) {
    Game game = Game::create(humans, 7);
    for (std::size_t n = 1; n < game.balls.size(); ++n) game.balls[n].pocketed = true;
    for (const Placed& p : placed) {
        Ball& ball = game.balls[p.ball];
        ball.pocketed = false;
        ball.pos = p.pos;
        ball.velocity = p.velocity;
    }
    return game;
}

// Runs physics steps until the shot has settled (or `limit` steps); answers the steps run.
inline std::size_t roll_out(Game& game, std::size_t limit = 20000) {
    std::size_t steps = 0;
    while (game.moving && steps < limit) {
        game.substep();
        ++steps;
    }
    return steps;
}

}  // namespace pool::testing
