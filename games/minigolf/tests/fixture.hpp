#pragma once
// Matches for the tests: set up on empty courses or on the shipped ones, ready to putt.

#include <cstdint>
#include <utility>
#include <vector>

#include "minigolf/model.hpp"

namespace minigolf::testing {

inline std::vector<Course> empty_courses() { return std::vector<Course>(kCourses); }

// A match whose every round is played on `course`, the delay run out.
inline Game on_course(Course course, std::uint64_t players = 2) {
    Game game = Game::create(players, 7, std::vector<Course>(kCourses, std::move(course)));
    game.delay = 0;
    return game;
}

inline Outline box(double x0, double y0, double x1, double y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }

// Frames of `dt` until the shot under way has ended (the ball stopped or sinking is over), at most
// `limit` frames; the feedback of them all.
inline std::vector<Feedback> roll(Game& game, double dt = 1.0 / 60, int limit = 2000) {
    std::vector<Feedback> all;
    std::uint64_t turn = game.turn;
    std::uint64_t round = game.round;
    for (int i = 0; i < limit && !game.finished && game.turn == turn && game.round == round; ++i) {
        std::vector<Feedback> some = game.tick(dt);
        all.insert(all.end(), some.begin(), some.end());
    }
    return all;
}

inline std::size_t count_of(const std::vector<Feedback>& feedback, std::uint64_t kind) {
    std::size_t n = 0;
    for (const Feedback& f : feedback) n += f.kind == kind ? 1 : 0;
    return n;
}

}  // namespace minigolf::testing
