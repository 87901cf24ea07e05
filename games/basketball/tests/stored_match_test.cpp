// A stored match taken back is one play can reach, and whatever a match holds after play passes its
// own load again.

#include "basketball/documents.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <random>
#include <string>

namespace basketball::stored_match {
namespace {

// The screen's load: the text read back, its check, then admitted.
std::optional<Game> load(const Game& game) {
    auto text = qel_json::write(game);
    if (!text) return std::nullopt;
    auto read = qel_json::read<Game>(*text);
    if (!read || !read->is_valid()) return std::nullopt;
    read->admit_stored();
    return std::move(*read);
}

TEST(StoredMatch, ABallFlungFarBeyondWhatAThrowGivesStaysOnTheCourt) {
    Game game = new_game(1, Difficulty::Medium);
    game.running = true;
    game.balls.push_back(Ball{.p = {0, 9000, 10}, .v = {0, 9999, 0}});
    game.balls.push_back(Ball{.p = {9999, 0, 10}, .v = {-9999, 0, 0}});
    std::optional<Game> back = load(game);
    ASSERT_TRUE(back.has_value());
    for (int frame = 0; frame < 240; ++frame) back->step(1.0 / 60);
    EXPECT_TRUE(back->is_valid());
    for (const Ball& ball : back->balls) {
        EXPECT_LE(std::fabs(ball.p.x), 5.05);
        EXPECT_LT(ball.p.y, 1000);
    }
}

TEST(StoredMatch, AMatchAsPlayLeavesItIsTakenBackUnchanged) {
    Game game = new_game(2, Difficulty::Hard);
    for (int shot = 0; shot < 6; ++shot) {
        for (int frame = 0; frame < 20; ++frame) game.step(1.0 / 60);
        ASSERT_TRUE(game.throw_ball(180, 660, 175 + shot, 300, 0.2));
    }
    game.step(1.0 / 60);
    game.events.clear();
    std::optional<Game> back = load(game);
    ASSERT_TRUE(back.has_value());
    back->accumulator = game.accumulator;
    EXPECT_EQ(*qel_json::write(*back), *qel_json::write(game));
}

// Matches of every kind of number, read through the load; each one accepted plays on for a while,
// with throws among the frames, and must load again.
TEST(StoredMatch, EveryMatchThatPlayHoldsPassesItsOwnLoad) {
    std::mt19937_64 random(20261231);
    auto uniform = [&](double low, double high) { return std::uniform_real_distribution<double>(low, high)(random); };
    auto chance = [&](double p) { return uniform(0, 1) < p; };
    auto number = [&](double low, double high) {
        if (chance(0.1)) return uniform(-999999, 999999);
        return uniform(low, high);
    };
    auto coordinate = [&](double low, double high) {
        if (chance(0.2)) return uniform(-9999, 9999);
        return uniform(low, high);
    };
    int accepted = 0;
    for (int trial = 0; trial < 3000; ++trial) {
        const std::uint64_t players = std::uniform_int_distribution<std::uint64_t>(1, 4)(random);
        Game game = new_game(players, static_cast<Difficulty>(random() % 3));
        game.turn = random() % players;
        for (std::uint64_t seat = 0; seat < players; ++seat) {
            game.scores[seat] = std::uniform_int_distribution<std::uint32_t>(0, chance(0.1) ? 9999 : 20)(random);
        }
        game.running = chance(0.7);
        game.finished = chance(0.05);
        game.remaining = number(0, 45);
        game.elapsed = number(0, 100);
        game.ready_x = number(-2, 2);
        game.ready_age = number(0, 2);
        game.net_age = number(0, 10);
        game.rim_age = number(0, 10);
        game.rotation = number(0, 3.2);
        game.transition = number(0, 0.8);
        game.end_wait = number(0, 2);
        game.accumulator = number(0, 0.01);
        const int balls = std::uniform_int_distribution<int>(0, chance(0.1) ? 32 : 4)(random);
        for (int b = 0; b < balls; ++b) {
            Ball ball;
            ball.p = {coordinate(-5, 5), coordinate(-11, 10), coordinate(-2, 59)};
            ball.v = {coordinate(-10, 10), coordinate(-30, 30), coordinate(0, 40)};
            ball.age = number(0, 3);
            ball.spin = number(0, 10);
            ball.scored = chance(0.2);
            ball.below = chance(0.3);
            ball.fade = number(0, 1);
            game.balls.push_back(ball);
        }
        std::optional<Game> first = load(game);
        if (!first) continue;
        ++accepted;
        Game played = std::move(*first);
        const int frames = std::uniform_int_distribution<int>(1, 300)(random);
        for (int frame = 0; frame < frames; ++frame) {
            if (chance(0.05))
                played.throw_ball(uniform(0, 360), uniform(400, 780), uniform(-200, 560), uniform(-400, 380), 0.2);
            played.step(chance(0.05) ? 0.25 : 1.0 / 60);
        }
        ASSERT_TRUE(load(played).has_value()) << "trial " << trial << ": " << *qel_json::write(played);
    }
    EXPECT_GT(accepted, 1500);
}

}  // namespace
}  // namespace basketball::stored_match
