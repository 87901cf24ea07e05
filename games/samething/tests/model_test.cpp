#include "samething/model.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "fixture.hpp"

namespace samething {
namespace {

using testing::slot_of;
using testing::wrong_slot;

TEST(SameThingDeal, NewMatchForOneHumanFromSeedOne) {
    Game game = Game::create(1, 1);
    EXPECT_EQ(game.humans, 1u);
    EXPECT_EQ(game.difficulty, 1u);
    EXPECT_EQ(game.cards[0], (Card{26, 15, 7, 6, 8, 9, 23, 0}));
    EXPECT_EQ(game.cards[1], (Card{11, 3, 14, 9, 31, 29, 20, 1}));
    EXPECT_EQ(game.answer, 9);
    EXPECT_DOUBLE_EQ(game.cpu_wait, 4.68);
    EXPECT_EQ(game.seed, 5309051460878354983ULL) << "46 draws";
    EXPECT_EQ(game.scores, (std::array<std::uint8_t, 2>{0, 0}));
    EXPECT_EQ(game.reveal, 0);
    EXPECT_EQ(game.deal_age, 0);
    EXPECT_EQ(game.last, 0u);
    EXPECT_EQ(game.misses[0], std::nullopt);
    EXPECT_EQ(game.misses[1], std::nullopt);
    EXPECT_TRUE(game.is_valid());
}

TEST(SameThingDeal, PlayerCountsAreLimitedToOneOrTwo) {
    EXPECT_EQ(Game::create(0, 5).humans, 1u);
    EXPECT_EQ(Game::create(2, 5).humans, 2u);
    EXPECT_EQ(Game::create(4, 5).humans, 2u);
}

TEST(SameThingDeal, EveryDealSharesExactlyTheAnswerAndKeepsTheScores) {
    Game game = Game::create(2, 0x9e3779b97f4a7c15ULL);
    game.scores = {4, 7};
    game.last = 1;
    game.misses = {3, 5};
    game.cooldown = {0.3, 0.1};
    game.deal_age = 0.7;
    for (int round = 0; round < 50; ++round) {
        game.deal();
        ASSERT_TRUE(game.is_valid()) << "deal " << round;
    }
    EXPECT_EQ(game.scores, (std::array<std::uint8_t, 2>{4, 7}));
    EXPECT_EQ(game.last, 1u);
    EXPECT_EQ(game.misses[0], std::nullopt);
    EXPECT_EQ(game.cooldown[1], 0);
    EXPECT_EQ(game.deal_age, 0);
}

TEST(SameThingDeal, AnotherMatchKeepsTheDifficultyAndRedrawsTheWait) {
    Game previous = Game::create(1, 1);
    previous.difficulty = 2;
    Game next = Game::again(previous, 1, 1);
    Game plain = Game::create(1, 1);
    EXPECT_EQ(next.difficulty, 2u);
    EXPECT_EQ(next.cards, plain.cards);
    Game drawn = plain;
    drawn.difficulty = 2;
    double wait = drawn.draw_wait();
    EXPECT_DOUBLE_EQ(next.cpu_wait, wait);
    EXPECT_EQ(next.seed, drawn.seed) << "one further draw";
    EXPECT_GE(next.cpu_wait, 1.8);
    EXPECT_LE(next.cpu_wait, 1.8 + 2.49);
}

TEST(SameThingPick, RightWrongAndRefusedPicks) {
    struct Case {
        std::string name;
        void (*setup)(Game&);
        std::size_t player;
        bool right;
        Outcome outcome;
        std::array<std::uint8_t, 2> scores;
    };
    const Case cases[] = {
        {"right", [](Game&) {}, 0, true, Outcome::Right, {1, 0}},
        {"wrong gives the opponent the point", [](Game&) {}, 0, false, Outcome::Wrong, {0, 1}},
        {"player 1 wrong", [](Game&) {}, 1, false, Outcome::Wrong, {1, 0}},
        {"during a reveal", [](Game& g) { g.reveal = 0.4; }, 1, true, Outcome::Nothing, {0, 0}},
        {"in a lock-out", [](Game& g) { g.cooldown[0] = 0.2; }, 0, true, Outcome::Nothing, {0, 0}},
        {"the opponent's lock-out", [](Game& g) { g.cooldown[1] = 0.2; }, 0, true, Outcome::Right, {1, 0}},
        {"after the end",
         [](Game& g) {
             g.scores = {10, 3};
         },
         1,
         true,
         Outcome::Nothing,
         {10, 3}},
    };
    for (const Case& c : cases) {
        Game game = Game::create(2, 11);
        c.setup(game);
        std::size_t slot = c.right ? slot_of(game.cards[c.player], game.answer) : wrong_slot(game, c.player);
        Game before = game;
        EXPECT_EQ(game.pick(c.player, slot), c.outcome) << c.name;
        EXPECT_EQ(game.scores, c.scores) << c.name;
        if (c.outcome == Outcome::Nothing) {
            EXPECT_EQ(game, before) << c.name << ": nothing changes";
        } else if (c.outcome == Outcome::Right) {
            EXPECT_EQ(game.last, c.player) << c.name;
            EXPECT_EQ(game.reveal, kRevealTime) << c.name;
        } else {
            EXPECT_EQ(game.last, 1 - c.player) << c.name;
            EXPECT_EQ(game.misses[c.player], slot) << c.name;
            EXPECT_EQ(game.cooldown[c.player], kLockOut) << c.name;
            EXPECT_EQ(game.cards, before.cards) << c.name << ": the cards stay";
        }
    }
}

TEST(SameThingPick, TheWinningPointFreezesTheBoard) {
    Game game = Game::create(2, 3);
    game.scores = {9, 4};
    ASSERT_EQ(game.pick(0, slot_of(game.cards[0], game.answer)), Outcome::Right);
    EXPECT_TRUE(game.is_over());
    Game won = game;
    for (int i = 0; i < 30; ++i) EXPECT_EQ(game.tick(0.1), Outcome::Nothing);
    EXPECT_EQ(game.pick(1, slot_of(game.cards[1], game.answer)), Outcome::Nothing);
    EXPECT_EQ(game, won) << "the reveal stays at 0.85 and no pair is dealt";
    EXPECT_EQ(game.reveal, kRevealTime);
    EXPECT_EQ(winners(game), (std::vector<std::size_t>{0}));

    // A wrong pick against an opponent at 9 ends the match for the opponent.
    Game lost = Game::create(2, 3);
    lost.scores = {2, 9};
    EXPECT_EQ(lost.pick(0, wrong_slot(lost, 0)), Outcome::Wrong);
    EXPECT_TRUE(lost.is_over());
    EXPECT_EQ(winners(lost), (std::vector<std::size_t>{1}));
}

TEST(SameThingClock, TheRevealEndsInANewDealAndLockOutsRunOut) {
    Game game = Game::create(2, 21);
    Card first = game.cards[0];
    game.pick(1, wrong_slot(game, 1));
    game.pick(0, slot_of(game.cards[0], game.answer));
    game.tick(0.3);
    EXPECT_NEAR(game.reveal, 0.55, 1e-12);
    EXPECT_NEAR(game.cooldown[1], 0.15, 1e-12);
    EXPECT_EQ(game.pick(0, 0), Outcome::Nothing);
    game.tick(0.3);
    EXPECT_EQ(game.cooldown[1], 0);
    std::uint64_t seed = game.seed;
    game.tick(0.3);
    EXPECT_EQ(game.reveal, 0);
    EXPECT_NE(game.cards[0], first);
    EXPECT_NE(game.seed, seed);
    EXPECT_EQ(game.deal_age, 0);
    EXPECT_EQ(game.misses[1], std::nullopt);
    for (int i = 0; i < 20; ++i) game.tick(0.1);
    EXPECT_EQ(game.deal_age, kMaxDealAge);
}

// The computer's turn, with the generator's draws mirrored: the roll, then a wrong slot when it
// errs, then its next wait.
TEST(SameThingComputer, PicksWhenItsWaitRunsOut) {
    for (std::uint64_t seed = 1; seed < 400; ++seed) {
        Game game = Game::create(1, seed);
        game.difficulty = 0;
        double wait = game.cpu_wait;
        Game mirror = game;
        std::uint64_t roll = mirror.next_below(100);
        std::size_t right = slot_of(game.cards[1], game.answer);
        std::size_t chosen = right;
        bool errs = roll < 22;
        if (errs) chosen = (right + 1 + mirror.next_below(7)) % kSlots;
        double next = mirror.draw_wait();

        Game early = game;
        EXPECT_EQ(early.tick(wait / 2), Outcome::Nothing);
        EXPECT_EQ(early.scores, game.scores);
        EXPECT_EQ(game.tick(wait), errs ? Outcome::Wrong : Outcome::Right) << "a wait of exactly 0 has run out";
        EXPECT_EQ(game.seed, mirror.seed) << (errs ? "three draws" : "two draws");
        EXPECT_DOUBLE_EQ(game.cpu_wait, next);
        if (errs) {
            EXPECT_EQ(game.scores[0], 1);
            EXPECT_EQ(game.misses[1], chosen);
            EXPECT_NE(chosen, right);
            // Its own lock-out has run out long before it picks again.
            EXPECT_GT(game.cpu_wait, kLockOut);
            return;
        }
        EXPECT_EQ(game.scores[1], 1);
    }
    FAIL() << "no seed made the easy computer err";
}

TEST(SameThingComputer, HoldsWhileLockedOutAndWhileTheAnswerShows) {
    Game locked = Game::create(1, 1);
    locked.cpu_wait = -0.5;  // a stored negative wait picks at the next step
    locked.cooldown[1] = 0.3;
    Game before = locked;
    EXPECT_EQ(locked.tick(0.01), Outcome::Nothing);
    EXPECT_EQ(locked.scores, before.scores);
    EXPECT_GT(locked.cpu_wait, 0) << "the redrawn wait stands";
    EXPECT_NE(locked.seed, before.seed);

    Game revealing = Game::create(1, 1);
    revealing.reveal = 0.5;
    revealing.cpu_wait = 0.05;
    revealing.tick(0.1);
    EXPECT_EQ(revealing.cpu_wait, 0.05) << "the wait does not run during a reveal";
}

TEST(SameThingComputer, TwoHumansHaveNoComputer) {
    Game game = Game::create(2, 1);
    double wait = game.cpu_wait;
    for (int i = 0; i < 100; ++i) EXPECT_EQ(game.tick(0.1), Outcome::Nothing);
    EXPECT_EQ(game.cpu_wait, wait);
    EXPECT_EQ(game.scores, (std::array<std::uint8_t, 2>{0, 0}));
}

TEST(SameThingComputer, DifficultyOnlyForOneHumanAndWithinRange) {
    Game solo = Game::create(1, 1);
    solo.set_difficulty(2);
    EXPECT_EQ(solo.difficulty, 2u);
    EXPECT_GE(solo.cpu_wait, 1.8);
    EXPECT_LE(solo.cpu_wait, 4.29);
    Game before = solo;
    solo.set_difficulty(3);
    EXPECT_EQ(solo, before);
    Game pair = Game::create(2, 1);
    Game unchanged = pair;
    pair.set_difficulty(0);
    EXPECT_EQ(pair, unchanged);
}

TEST(SameThingClock, FramesForTwoHumansOnlyWhileSomethingMoves) {
    Game game = Game::create(2, 9);
    EXPECT_TRUE(game.wants_frames()) << "the deal grows in";
    game.tick(0.2);
    EXPECT_FALSE(game.wants_frames()) << "at rest";
    game.pick(0, wrong_slot(game, 0));
    EXPECT_TRUE(game.wants_frames()) << "a lock-out runs";
    game.tick(0.5);
    EXPECT_FALSE(game.wants_frames());
    game.scores = {10, 2};
    EXPECT_TRUE(game.wants_frames()) << "the screen times its result card";

    Game solo = Game::create(1, 9);
    solo.deal_age = kMaxDealAge;
    EXPECT_TRUE(solo.wants_frames()) << "the computer's wait runs";
}

}  // namespace
}  // namespace samething
