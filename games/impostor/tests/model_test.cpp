#include "impostor/model.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace impostor {
namespace {

Settings enabled(std::vector<std::uint64_t> ids, std::uint64_t roles = 1) {
    return Settings{.roles = roles, .hint = false, .enabled = std::move(ids), .language = 0};
}

std::vector<Category> one_category(std::vector<std::string> words, std::uint64_t id = 1) {
    return {Category{.id = id, .title = "Things", .words = std::move(words)}};
}

// The generator as the rule states it, for predicting draws.
std::uint64_t next_seed(std::uint64_t seed) { return seed * 6364136223846793005ULL + 1442695040888963407ULL; }
std::uint32_t value_of(std::uint64_t seed) { return static_cast<std::uint32_t>(seed >> 32); }

TEST(ImpostorModel, NewMatchesClampTheHomeCountButKeepIt) {
    struct Case {
        std::uint64_t home;
        std::uint64_t count;
    };
    for (Case c : {Case{1, 3}, Case{2, 3}, Case{4, 4}, Case{12, 10}}) {
        Game game = Game::new_game(c.home, 7);
        EXPECT_EQ(game.count, c.count) << c.home;
        EXPECT_EQ(game.selected_players, c.home);
        EXPECT_EQ(game.names, std::vector<std::string>(c.count));
        EXPECT_EQ(game.scores, std::vector<std::uint32_t>(c.count, 0));
        EXPECT_EQ(game.phase, Phase::Reveal);
        EXPECT_EQ(game.round, 0u);
        EXPECT_FALSE(game.has_round());
    }
    EXPECT_EQ(Game::new_game(3, 0).seed, 1u);
    EXPECT_EQ(Game::new_game(3, 99).seed, 99u);
}

TEST(ImpostorModel, ARoundOfFourPlayersTakesFiveDrawsInOrder) {
    Game game = Game::new_game(4, 12345);
    std::vector<Category> words = {Category{1, "A", {"a1", "a2", "a3"}}, Category{2, "B", {"b1", "b2"}}};
    ASSERT_TRUE(game.start_round(words, enabled({1, 2})));

    std::uint64_t seed = 12345;
    seed = next_seed(seed);
    const Category& category = words[value_of(seed) % 2];
    seed = next_seed(seed);
    std::string word = category.words[value_of(seed) % category.words.size()];
    std::vector<std::uint64_t> order = {0, 1, 2, 3};
    for (std::uint64_t k = 3; k >= 1; --k) {
        seed = next_seed(seed);
        std::swap(order[k], order[value_of(seed) % (k + 1)]);
    }
    EXPECT_EQ(game.seed, seed);
    EXPECT_EQ(game.category, category.title);
    EXPECT_EQ(game.word, word);
    EXPECT_EQ(game.previous_word, word);
    EXPECT_EQ(game.impostors, std::vector<std::uint64_t>{order[0]});
    EXPECT_EQ(game.round, 1u);
    EXPECT_EQ(game.turn, 0u);
}

TEST(ImpostorModel, TheWordAvoidsThePreviousOneWhenItCan) {
    // Find a seed whose word draw lands on each index, then make that word the previous one.
    struct Case {
        const char* name;
        std::vector<std::string> words;
        std::size_t landing;
        std::string expected;
    };
    std::vector<Case> cases = {
        {"single word comes again", {"A"}, 0, "A"},
        {"the other of two", {"A", "B"}, 0, "B"},
        {"wraps past the end", {"A", "B", "C"}, 2, "A"},
    };
    for (const Case& c : cases) {
        std::uint64_t seed = 1;
        while (value_of(next_seed(next_seed(seed))) % c.words.size() != c.landing) ++seed;
        Game game = Game::new_game(3, seed);
        game.previous_word = c.words[c.landing];
        ASSERT_TRUE(game.start_round(one_category(c.words), enabled({1}))) << c.name;
        EXPECT_EQ(game.word, c.expected) << c.name;
    }
}

TEST(ImpostorModel, ImpostorCountIsClampedAndLeavesSomeoneTheWord) {
    struct Case {
        std::uint64_t roles;
        std::uint64_t home;
        std::size_t impostors;
    };
    for (Case c : {Case{0, 3, 1}, Case{1, 3, 1}, Case{2, 3, 2}, Case{5, 4, 2}, Case{5, 10, 2}}) {
        Game game = Game::new_game(c.home, 42);
        ASSERT_TRUE(game.start_round(one_category({"A", "B"}), enabled({1}, c.roles)));
        EXPECT_EQ(game.impostors.size(), c.impostors) << c.roles << " roles, " << c.home << " players";
        std::vector<std::uint64_t> sorted = game.impostors;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
        EXPECT_LT(sorted.back(), game.count);
    }
}

TEST(ImpostorModel, EligibleCategoriesKeepFileOrderAndNeedWords) {
    std::vector<Category> words = {Category{3, "C", {"c"}}, Category{2, "B", {"b"}}, Category{1, "A", {"a"}},
                                   Category{4, "D", {}}};
    std::vector<const Category*> eligible = eligible_categories(words, enabled({1, 3, 4}));
    ASSERT_EQ(eligible.size(), 2u);
    EXPECT_EQ(eligible[0]->id, 3u);
    EXPECT_EQ(eligible[1]->id, 1u);
}

TEST(ImpostorModel, NoEligibleCategoryChangesNothing) {
    Game game = Game::new_game(4, 5);
    Game before = game;
    EXPECT_FALSE(game.start_round({}, enabled({1})));
    EXPECT_FALSE(game.start_round(one_category({"A"}, 7), enabled({1})));
    EXPECT_FALSE(game.start_round({Category{1, "Empty", {}}}, enabled({1})));
    EXPECT_EQ(game, before);
    // A match without an impostor takes no hold, hand-over or vote.
    game.press();
    EXPECT_FALSE(game.holding);
    game.seen = true;
    EXPECT_FALSE(game.pass_device());
    game.phase = Phase::Voting;
    EXPECT_FALSE(game.vote(0));
}

TEST(ImpostorModel, HoldingTurnsTheCardOnTenthSecondTicks) {
    Game game = Game::new_game(3, 9);
    ASSERT_TRUE(game.start_round(one_category({"A", "B"}), enabled({1})));
    game.press();
    struct Tick {
        double hold;
        double progress;
        bool became_seen;
        bool showing;
    };
    for (Tick t : {Tick{0.1, 0.4, false, false}, Tick{0.2, 0.8, false, true}, Tick{0.3, 1.0, true, true}}) {
        EXPECT_EQ(game.advance_hold(0.1), t.became_seen);
        EXPECT_NEAR(game.hold_time, t.hold, 1e-9);
        EXPECT_NEAR(game.reveal_progress, t.progress, 1e-9);
        EXPECT_EQ(game.secret_showing(), t.showing);
    }
    EXPECT_TRUE(game.seen);
    EXPECT_FALSE(game.advance_hold(0.1));
    // A stalled frame counts as one tenth of a second only.
    game.release();
    EXPECT_FALSE(game.secret_showing());
    game.press();
    game.advance_hold(2.0);
    EXPECT_NEAR(game.hold_time, 0.1, 1e-9);
    // Let go, nothing advances.
    game.release();
    game.advance_hold(0.1);
    EXPECT_EQ(game.hold_time, 0);
    EXPECT_EQ(game.reveal_progress, 0);
}

TEST(ImpostorModel, PassingNeedsTheCardSeenAndLetGo) {
    Game game = Game::new_game(3, 9);
    ASSERT_TRUE(game.start_round(one_category({"A", "B"}), enabled({1})));
    EXPECT_FALSE(game.pass_device()) << "not yet seen";
    game.press();
    game.advance_hold(0.1);
    game.advance_hold(0.1);
    EXPECT_FALSE(game.pass_device()) << "held but under a quarter second";
    game.advance_hold(0.1);
    EXPECT_FALSE(game.pass_device()) << "seen but still held";
    game.release();
    EXPECT_TRUE(game.pass_device());
    EXPECT_EQ(game.turn, 1u);
    EXPECT_FALSE(game.seen);
    for (std::uint64_t player = 1; player < 3; ++player) {
        game.press();
        game.advance_hold(0.1);
        game.advance_hold(0.1);
        game.advance_hold(0.1);
        game.release();
        EXPECT_TRUE(game.pass_device());
    }
    EXPECT_EQ(game.phase, Phase::Discussion);
    EXPECT_EQ(game.turn, 0u);
    game.finish_discussion();
    EXPECT_EQ(game.phase, Phase::Voting);
}

TEST(ImpostorModel, VotesScoreTheRightSide) {
    Game game = Game::new_game(5, 3);
    ASSERT_TRUE(game.start_round(one_category({"A", "B"}), enabled({1})));
    ASSERT_EQ(game.impostors.size(), 1u);
    std::uint64_t impostor = game.impostors[0];
    std::uint64_t innocent = (impostor + 1) % 5;

    EXPECT_FALSE(game.vote(impostor)) << "only while voting";
    game.phase = Phase::Voting;
    EXPECT_FALSE(game.vote(5)) << "no such player";
    EXPECT_TRUE(game.vote(impostor));
    EXPECT_TRUE(game.caught);
    EXPECT_EQ(game.phase, Phase::Result);
    for (std::uint64_t i = 0; i < 5; ++i) EXPECT_EQ(game.scores[i], i == impostor ? 0u : 1u) << i;
    EXPECT_EQ(game.winners().size(), 4u);

    game.phase = Phase::Voting;
    EXPECT_TRUE(game.vote(innocent));
    EXPECT_FALSE(game.caught);
    for (std::uint64_t i = 0; i < 5; ++i) EXPECT_EQ(game.scores[i], 1u) << i;
    EXPECT_EQ(game.winners(), std::vector<std::uint64_t>{impostor});
}

TEST(ImpostorModel, ResizingKeepsWhoStaysAndStartsARound) {
    Game game = Game::new_game(4, 3);
    std::vector<Category> words = one_category({"A", "B", "C"});
    game.set_player_count(6, words, enabled({1}));
    game.names = {"Ana", "Ben", "Cy", "Dee", "Eve", "Fay"};
    game.scores = {1, 2, 3, 4, 5, 6};
    std::uint32_t round = game.round;

    game.set_player_count(4, words, enabled({1}));
    EXPECT_EQ(game.count, 4u);
    EXPECT_EQ(game.names, (std::vector<std::string>{"Ana", "Ben", "Cy", "Dee"}));
    EXPECT_EQ(game.scores, (std::vector<std::uint32_t>{1, 2, 3, 4}));
    EXPECT_EQ(game.round, round + 1);
    EXPECT_EQ(game.selected_players, 4u);

    game.set_player_count(6, words, enabled({1}));
    EXPECT_EQ(game.names, (std::vector<std::string>{"Ana", "Ben", "Cy", "Dee", "", ""}));
    EXPECT_EQ(game.scores, (std::vector<std::uint32_t>{1, 2, 3, 4, 0, 0}));
}

TEST(ImpostorModel, ShrinkingWithoutAWordListDropsIndexesThatAreGone) {
    Game game = Game::new_game(10, 3);
    ASSERT_TRUE(game.start_round(one_category({"A", "B"}), enabled({1}, 2)));
    game.turn = 8;
    game.impostors = {9, 1};
    game.set_player_count(3, {}, enabled({1}));
    EXPECT_EQ(game.count, 3u);
    EXPECT_EQ(game.turn, 0u);
    EXPECT_EQ(game.impostors, std::vector<std::uint64_t>{1});
}

}  // namespace
}  // namespace impostor
