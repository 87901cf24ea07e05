#include "charades/deal.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

namespace charades {
namespace {

using Order = std::vector<std::size_t>;

TEST(CharadesShuffle, KnownOrders) {
    EXPECT_EQ(shuffled_order(5, 1), (Order{2, 3, 0, 4, 1}));
    EXPECT_EQ(shuffled_order(5, 2), (Order{4, 1, 0, 2, 3}));
    EXPECT_EQ(shuffled_order(5, 3), shuffled_order(5, 2));
    EXPECT_EQ(shuffled_order(10, 12345), (Order{0, 3, 8, 5, 4, 2, 7, 1, 6, 9}));
    EXPECT_EQ(shuffled_order(1, 7), (Order{0}));
    EXPECT_TRUE(shuffled_order(0, 7).empty());
    EXPECT_EQ(shuffled_order(8, 1), (Order{4, 2, 5, 7, 0, 3, 6, 1}));
}

TEST(CharadesDeal, WorkedExampleOfEightCards) {
    const std::uint64_t s1 = 100 ^ kNextCycle;
    Rotation rotation;
    rotation.decks["en/jobs"] = {.seed = 1, .next = 3};
    Order deal = deal_order(rotation, "en", "jobs", 8, 100);
    EXPECT_EQ(deal, (Order{7, 0, 3, 6, 1, 5, 4, 2}));
    EXPECT_EQ(rotation.decks["en/jobs"], (DeckPos{.seed = 1, .next = 3})) << "a live cycle is kept";

    struct Case {
        std::uint64_t dealt;
        DeckPos after;
    };
    for (const Case& each : {Case{2, {1, 5}}, Case{5, {s1, 0}}, Case{7, {s1, 6}}, Case{8, {s1, 7}}}) {
        Rotation moved;
        moved.decks["en/jobs"] = {.seed = 1, .next = 3};
        advance_rotation(moved, "en", "jobs", 8, 100, each.dealt);
        EXPECT_EQ(moved.decks["en/jobs"], each.after) << "dealt " << each.dealt;
    }
}

TEST(CharadesDeal, NewAndUsedUpCyclesStartFromTheRoundSeed) {
    Rotation rotation;
    Order fresh = deal_order(rotation, "de", "food", 6, 41);
    EXPECT_EQ(rotation.decks["de/food"], (DeckPos{.seed = 41, .next = 0}));
    EXPECT_EQ(fresh, shuffled_order(6, 41));
    // A deck that became shorter than its position starts again.
    rotation.decks["de/food"] = {.seed = 3, .next = 9};
    (void)deal_order(rotation, "de", "food", 6, 43);
    EXPECT_EQ(rotation.decks["de/food"], (DeckPos{.seed = 43, .next = 0}));
    // Two locales keep their own positions for one id.
    advance_rotation(rotation, "en", "food", 6, 43, 2);
    EXPECT_EQ(rotation.decks["de/food"].next, 0u);
    EXPECT_EQ(rotation.decks["en/food"].next, 2u);
    // An empty deck deals nothing.
    EXPECT_TRUE(deal_order(rotation, "en", "none", 0, 5).empty());
}

// Rounds of many seeds and sizes, each dealing at most the cards left in the cycle: every card
// shows once before any repeats, cycle after cycle.
TEST(CharadesDeal, NoCardRepeatsBeforeTheDeckIsUsedUp) {
    for (std::size_t n : {7u, 13u, 40u}) {
        for (std::uint64_t seed0 : {1u, 77u, 9001u}) {
            Rotation rotation;
            std::vector<std::size_t> shown;
            std::uint64_t seed = seed0;
            while (shown.size() < 3 * n) {
                seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
                Order deal = deal_order(rotation, "en", "x", n, seed);
                ASSERT_EQ(std::set<std::size_t>(deal.begin(), deal.end()).size(), n);
                std::size_t left = n - static_cast<std::size_t>(rotation.decks["en/x"].next);
                std::size_t dealt = std::min<std::size_t>(1 + (seed >> 33) % 5, left);
                shown.insert(shown.end(), deal.begin(), deal.begin() + static_cast<std::ptrdiff_t>(dealt));
                advance_rotation(rotation, "en", "x", n, seed, dealt);
            }
            for (std::size_t start = 0; start + n <= shown.size(); start += n) {
                std::set<std::size_t> window(shown.begin() + static_cast<std::ptrdiff_t>(start),
                                             shown.begin() + static_cast<std::ptrdiff_t>(start + n));
                EXPECT_EQ(window.size(), n) << "n " << n << " seed " << seed0 << " from " << start;
            }
        }
    }
}

// A round that runs past the end of its cycle goes on in the next cycle's order, and the stored
// position skips what it dealt from it.
TEST(CharadesDeal, RoundAcrossTheCycleEnd) {
    Rotation rotation;
    rotation.decks["en/x"] = {.seed = 1, .next = 6};
    Order deal = deal_order(rotation, "en", "x", 8, 100);
    advance_rotation(rotation, "en", "x", 8, 100, 4);
    Order next = deal_order(rotation, "en", "x", 8, 555);
    // The two cards dealt from the new cycle do not come again in it.
    std::set<std::size_t> rest(next.begin(),
                               next.begin() + static_cast<std::ptrdiff_t>(8 - rotation.decks["en/x"].next));
    EXPECT_FALSE(rest.contains(deal[2]));
    EXPECT_FALSE(rest.contains(deal[3]));
}

TEST(CharadesRound, AnswersUntilTheLastCard) {
    Round round{.cards = {"Owl", "Yak"}, .answers = {}, .dealt = 1, .round_length = 60, .elapsed = 0};
    EXPECT_EQ(*round.current(), "Owl");
    EXPECT_TRUE(round.answer(false));
    EXPECT_EQ(*round.current(), "Yak");
    EXPECT_TRUE(round.answer(true));
    EXPECT_EQ(round.current(), nullptr);
    EXPECT_FALSE(round.answer(false));
    EXPECT_EQ(round.answers, (std::vector<Answer>{{"Owl", false}, {"Yak", true}}));
    EXPECT_EQ(round.dealt, 2u);
    EXPECT_EQ(round.correct(), 1u);
    Round empty;
    EXPECT_FALSE(empty.answer(false));
    EXPECT_TRUE(empty.answers.empty());
}

}  // namespace
}  // namespace charades
