#include "pool/documents.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "gamekit/documents.hpp"
#include "gamekit/random.hpp"
#include "qel_part_preferences/file.hpp"
#include "gamekit_testing/store.hpp"

namespace pool {
namespace {

std::string written(const Game& game) { return qel_json::write(game).value(); }

// A stored document with `from` replaced by `to` (the first occurrence).
std::string edited(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

TEST(PoolDocument, AMatchReadsBackEqualInEveryStoredMember) {
    Game game = Game::create(1, 42);
    ASSERT_TRUE(game.shoot({1, -150}));
    for (int i = 0; i < 40; ++i) game.substep();
    game.round_wins = {2, 3, 0, 0};
    game.elapsed = 12.25;
    game.winner = 1;
    const std::string text = written(game);
    EXPECT_EQ(text.rfind(R"({"humans":1,"count":2,"balls":[{"pos":{"x":)", 0), 0U) << text;
    EXPECT_NE(text.find(R"("accumulator":)"), std::string::npos);
    std::expected<Game, qel_json::Error> back = qel_json::read<Game>(text);
    ASSERT_TRUE(back.has_value()) << back.error().message;
    game.pocket_events.clear();
    game.peak_ball_impact = game.peak_cushion_impact = game.cue_strike = 0;
    EXPECT_EQ(*back, game);
}

TEST(PoolDocument, WhatReadsAndWhatDoesNot) {
    const std::string stored = written(Game::create(2, 5));
    const std::string without_defaults = edited(
        edited(edited(stored, R"("round_wins":[0,0,0,0],)", ""), R"("recorded":false,)", ""), R"("winner":null,)", "");
    struct Case {
        const char* name;
        std::string text;
        bool reads;
        // Part of the reading error, where it names something.
        std::string error = {};
    };
    const std::string balls = stored.substr(stored.find('['), stored.find("],\"scores\"") - stored.find('[') + 1);
    const std::vector<Case> cases = {
        {"round_wins, recorded and winner left out", without_defaults, true},
        {"an unknown key of any form", edited(stored, R"("turn":)", R"("extra":{"a":[1,null]},"turn":)"), true},
        {"an unknown key at the end", edited(stored, R"("accumulator":0.0})", R"("accumulator":0.0,"z":"x"})"), true},
        {"trailing white space", stored + " \n", true},
        {"the array form", "[2,2," + balls + ",[0,0,0,0],0,0,0,false,[0,0,0,0],false,false,false,0,0,null,false,0]",
         true},
        {"velocity under another key", edited(stored, R"("velocity":)", R"("speed":)"), false, "velocity"},
        {"a missing moving", edited(stored, R"("moving":false,)", ""), false, "moving"},
        {"three scores", edited(stored, R"("scores":[0,0,0,0])", R"("scores":[0,0,0])"), false},
        {"five scores", edited(stored, R"("scores":[0,0,0,0])", R"("scores":[0,0,0,0,0])"), false},
        {"three numbers of orientation",
         edited(stored, R"("orientation":[0.0,0.0,0.0,1.0])", R"("orientation":[0.0,0.0,1.0])"), false},
        {"a negative shot_score", edited(stored, R"("shot_score":0)", R"("shot_score":-1)"), false},
        {"a fractional shot_score", edited(stored, R"("shot_score":0)", R"("shot_score":1.5)"), false},
        {"elapsed null", edited(stored, R"("elapsed":0.0)", R"("elapsed":null)"), false},
        {"a key twice", edited(stored, R"("turn":0)", R"("turn":0,"turn":1)"), false},
        {"a second object after it", stored + "{}", false},
    };
    for (const Case& c : cases) {
        std::expected<Game, qel_json::Error> read = qel_json::read<Game>(c.text);
        ASSERT_EQ(read.has_value(), c.reads) << c.name << ": " << (read ? "" : read.error().message);
        if (!read && !c.error.empty()) {
            EXPECT_NE(read.error().message.find(c.error), std::string::npos) << c.name;
        }
    }
    const Game defaults = qel_json::read<Game>(without_defaults).value();
    EXPECT_EQ(defaults.round_wins, (std::array<std::uint32_t, 4>{}));
    EXPECT_FALSE(defaults.recorded);
    EXPECT_FALSE(defaults.winner.has_value());
}

TEST(PoolDocument, AReadableMatchIsResumedOnlyWhenSoundAndForTheSameHumans) {
    Game one = Game::create(1, 5);
    EXPECT_TRUE(admitted(one, 0).has_value());
    EXPECT_TRUE(admitted(one, 1).has_value());
    EXPECT_FALSE(admitted(one, 2).has_value());
    Game two = Game::create(2, 5);
    EXPECT_FALSE(admitted(two, 1).has_value());
    EXPECT_TRUE(admitted(two, 4).has_value());
    Game short_rack = two;
    short_rack.balls.pop_back();
    EXPECT_FALSE(admitted(short_rack, 2).has_value());
    Game high_score = two;
    high_score.scores[0] = 16;
    EXPECT_FALSE(admitted(high_score, 2).has_value());
    EXPECT_FALSE(admitted(std::nullopt, 2).has_value());
}

// Whatever moment play is stored at, in a shot or between two, the match reads back and resumes:
// breaks at full strength, the computer's aims for either side, and shots of any strength in any
// direction, which leave balls against the cushions, touching one another and in pockets' mouths.
TEST(PoolDocument, EveryMatchPlayStoresIsResumed) {
    std::size_t stored = 0;
    for (std::uint64_t seed = 1; seed <= 24; ++seed) {
        Game game = Game::create(1 + seed % 2, seed);
        game.countdown = 0;
        std::uint64_t state = seed * 0x9e3779b97f4a7c15ULL | 1;
        std::size_t steps = 0;
        auto resumes = [&](const char* when) {
            ++stored;
            std::expected<Game, qel_json::Error> back = qel_json::read<Game>(written(game));
            ASSERT_TRUE(back.has_value()) << back.error().message;
            ASSERT_TRUE(admitted(*back, game.humans).has_value())
                << "seed " << seed << ", " << when << ": " << written(game);
        };
        for (int shot = 0; shot < 150 && !game.finished; ++shot) {
            Vec2 aim{0, -200};
            if (shot > 0 && gamekit::random::draw(state) % 3 == 0) {
                aim = aim_for(game, game.turn);
            } else if (shot > 0) {
                const double angle = gamekit::random::fraction(gamekit::random::draw(state)) * 2 * 3.141592653589793;
                const double length = 4 + gamekit::random::fraction(gamekit::random::draw(state)) * 200;
                aim = {std::cos(angle) * length, std::sin(angle) * length};
            }
            ASSERT_TRUE(game.shoot(aim)) << "seed " << seed << ", shot " << shot;
            while (game.moving) {
                game.substep();
                // Every step is checked; a sample of them goes through the document too.
                ASSERT_TRUE(game.is_valid()) << "seed " << seed << ", shot " << shot << ": " << written(game);
                if (++steps % 97 == 0) resumes("rolling");
            }
            resumes("at rest");
        }
    }
    EXPECT_GT(stored, 1000U);
}

class PoolStore : public gamekit::test::OwnStore {
protected:
    PoolStore() : OwnStore("pool") {}
};

TEST_F(PoolStore, AnUnreadableMatchIsSetAsideAndARejectedOneKept) {
    qel_part_preferences::set("save.pool.v1", R"({"humans":1)");
    EXPECT_FALSE(gamekit::load<Game>(kSaveKey).has_value());
    EXPECT_FALSE(qel_part_preferences::get("save.pool.v1"));

    Game odd = Game::create(2, 5);
    odd.balls.pop_back();
    gamekit::store(kSaveKey, odd);
    EXPECT_FALSE(admitted(gamekit::load<Game>(kSaveKey), 2).has_value());
    EXPECT_EQ(qel_part_preferences::get("save.pool.v1"), std::optional<std::string>(written(odd)));
}

}  // namespace
}  // namespace pool
