#pragma once
// Matches for the tests, built from the rules themselves.

#include <vector>

#include "buttonsoccer/model.hpp"

namespace buttonsoccer::testing {

// A match of `humans` on the default layout, its opening pause over: the player on turn may shoot.
inline Game ready(std::uint64_t humans = 2, std::uint64_t seed = 1) {
    Game game = Game::create(humans, seed, std::nullopt);
    game.delay = 0;
    return game;
}

// Frames of `dt` while the match wants them and is not over (at most `limit` seconds): until the
// person on turn may shoot again. The cues of them all.
inline std::vector<Cue> run(Game& game, double dt = 1.0 / 60, double limit = 30) {
    std::vector<Cue> cues;
    for (double t = 0; t < limit && game.is_busy() && !game.finished; t += dt) {
        std::vector<Cue> more = game.step(dt);
        cues.insert(cues.end(), more.begin(), more.end());
    }
    return cues;
}

// The kinds of `cues`, in order.
inline std::vector<std::uint32_t> kinds(const std::vector<Cue>& cues) {
    std::vector<std::uint32_t> found;
    for (const Cue& cue : cues) found.push_back(cue.kind);
    return found;
}

// The ball put at `at` moving at `v`, a shot under way for the player on turn.
inline void send_ball(Game& game, Vec2 at, Vec2 v) {
    game.bodies[kBall].p = at;
    game.bodies[kBall].v = v;
    game.moving = true;
    game.shot_time = 0;
    game.settle = 0;
}

}  // namespace buttonsoccer::testing
