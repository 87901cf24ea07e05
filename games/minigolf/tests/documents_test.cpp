// The stored match: its exact text, what the reader takes and refuses, and which read matches are
// resumed.

#include "minigolf/documents.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "fixture.hpp"

namespace minigolf {
namespace {

// A match in the middle of a rolling shot on a course with every kind of thing, aiming included.
Game busy_match() {
    Course course{.polygons = {testing::box(-1, 1, 1, 1.5)},
                  .circles = {{{1.5, -2}, 0.3}},
                  .wind = {testing::box(-2.7, -1, 2.7, 0)},
                  .rotating = {{{0, 0.5}, {1.25, 0.5}}}};
    Game game = Game::create(3, 11, std::vector<Course>(kCourses, course));
    game.turn = 2;
    game.scores[0] = 2;
    game.scores[2] = 1;
    game.round = 3;
    game.ball = {0.1, -0.3};
    game.velocity = {-4.25, 1e-7};
    game.moving = true;
    game.bounces = 2;
    game.shot_age = 1.75;
    game.elapsed = 41.5;
    game.drag = Vec2{0.5, 0.5};
    game.trail = {{0.2, -0.1}, {0.15, -0.2}};
    game.accumulator = 0.001;
    return game;
}

std::string text_of(const Game& game) { return qel_json::write(to_save(game)).value(); }

std::optional<Game> read(std::string_view text) {
    auto saved = qel_json::read<SavedMatch>(text);
    if (!saved) return std::nullopt;
    return saved->game;
}

// The document of `game` with member `name`'s value replaced by `value` (or removed when empty).
std::string with(const Game& game, const std::string& name, const std::string& value) {
    std::string text = text_of(game);
    std::string key = "\"" + name + "\":";
    std::size_t at = text.find(key);
    EXPECT_NE(at, std::string::npos) << name;
    std::size_t start = at + key.size();
    std::size_t end = start;
    int depth = 0;
    for (; end < text.size(); ++end) {
        char c = text[end];
        if (c == '[' || c == '{') ++depth;
        if (c == ']' || c == '}') {
            if (depth == 0) break;
            --depth;
        }
        if (c == ',' && depth == 0) break;
    }
    if (value.empty()) {
        std::size_t from = at > 1 && text[at - 1] == ',' ? at - 1 : at;
        std::size_t to = from == at && text[end] == ',' ? end + 1 : end;
        return text.substr(0, from) + text.substr(to);
    }
    return text.substr(0, start) + value + text.substr(end);
}

TEST(MiniGolfStoredMatch, ExactRoundTripWithoutTheAim) {
    Game game = busy_match();
    std::string text = text_of(game);
    EXPECT_EQ(text.find(' '), std::string::npos);
    EXPECT_EQ(text.rfind(R"({"humans":3,"count":3,"turn":2,"scores":[2,0,1,0],"round":3,"order":[)", 0), 0u) << text;
    EXPECT_NE(text.find(R"("elapsed":41.5,"finished":false,"drag":null,"trail":[{"x":0.2,"y":-0.1},)"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(R"("velocity":{"x":-4.25,"y":1e-07})"), std::string::npos) << text;
    std::optional<Game> back = read(text);
    ASSERT_TRUE(back);
    Game expected = game;
    expected.drag.reset();
    EXPECT_EQ(*back, expected);
    EXPECT_TRUE(game.drag) << "the live match keeps its aim";
    EXPECT_EQ(text_of(*back), text);
}

TEST(MiniGolfStoredMatch, WhatTheReaderTakesAndRefuses) {
    const Game game = busy_match();
    const std::string text = text_of(game);
    Game aiming = game;
    aiming.drag.reset();
    struct Case {
        const char* name;
        std::string text;
        bool reads;
    };
    const Case cases[] = {
        {"drag missing", with(game, "drag", ""), true},
        {"drag null", with(game, "drag", "null"), true},
        {"drag twice", with(game, "drag", R"(null,"drag":null)"), false},
        {"seed twice", with(game, "seed", R"(5,"seed":5)"), false},
        {"an extra member", with(game, "humans", R"(3,"name":{"a":[1]})"), true},
        {"humans 2.0", with(game, "humans", "2.0"), false},
        {"humans -1", with(game, "humans", "-1"), false},
        {"humans a string", with(game, "humans", "\"3\""), false},
        {"elapsed an integer", with(game, "elapsed", "3"), true},
        {"elapsed null", with(game, "elapsed", "null"), false},
        {"three scores", with(game, "scores", "[1,2,3]"), false},
        {"five scores", with(game, "scores", "[1,2,3,4,5]"), false},
        {"scores an object", with(game, "scores", R"({"a":1})"), false},
        {"bounces past 32 bits", with(game, "bounces", "4294967296"), false},
        {"moving 1", with(game, "moving", "1"), false},
        {"seed missing", with(game, "seed", ""), false},
        {"courses missing", with(game, "courses", ""), false},
        {"a course point of three",
         with(game, "courses", R"([{"polygons":[[[1,2,3]]],"circles":[],"wind":[],"rotating":[]}])"), false},
        {"a trail point as a pair", with(game, "trail", "[[1,2]]"), true},
        {"text after it", text + "x", false},
        {"whitespace after it", text + " \n\t", true},
        {"empty", "", false},
        {"null", "null", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(static_cast<bool>(read(c.text)), c.reads) << c.name << ": " << c.text;
    }
    EXPECT_EQ(read(with(game, "drag", R"({"x":1,"y":-2})"))->drag, (Vec2{1, -2}));
    EXPECT_EQ(read(with(game, "elapsed", "3"))->elapsed, 3.0);
    EXPECT_EQ(*read(with(game, "drag", "")), aiming);
    // The wrong kind of document names what it expected.
    auto wrong = qel_json::read<SavedMatch>("7");
    ASSERT_FALSE(wrong);
    EXPECT_NE(wrong.error().message.find("struct Game"), std::string::npos) << wrong.error().message;

    // The same 21 values as an array read as the object does; 20 do not.
    std::string values;
    {
        auto parsed = qel_json::read<SavedMatch>(text);
        ASSERT_TRUE(parsed);
        const Game& g = parsed->game;
        values = "[3,3,2,[2,0,1,0],3,";
        values += qel_json::write(g.order).value() + "," + qel_json::write(g.courses).value() + ",";
        values += qel_json::write(g.ball).value() + "," + qel_json::write(g.velocity).value() +
                  ",true,2,0,0,0.8,1.75,41.5,false,null,";
        values += qel_json::write(g.trail).value() + "," + std::to_string(g.seed) + ",0.001";
    }
    EXPECT_EQ(read(values + "]"), aiming);
    EXPECT_FALSE(read(values.substr(0, values.rfind(',')) + "]")) << "20 values";
}

TEST(MiniGolfStoredMatch, WhichMatchesAreResumed) {
    struct Case {
        const char* name;
        void (*change)(Game&);
        bool valid;
    };
    const Case cases[] = {
        {"as played", [](Game&) {}, true},
        {"one human with the computer", [](Game& g) { g.humans = 1, g.count = 2, g.turn = 1; }, true},
        {"no humans", [](Game& g) { g.humans = 0; }, false},
        {"five humans", [](Game& g) { g.humans = 5, g.count = 5; }, false},
        {"three humans, two players", [](Game& g) { g.count = 2, g.turn = 0; }, false},
        {"two humans, three players", [](Game& g) { g.humans = 2; }, false},
        {"turn equal to the count", [](Game& g) { g.turn = 3; }, false},
        {"round 7", [](Game& g) { g.round = 7; }, false},
        {"round 6 finished", [](Game& g) { g.round = 6, g.finished = true; }, true},
        {"eight courses", [](Game& g) { g.courses.pop_back(); }, false},
        {"ten order entries", [](Game& g) { g.order.push_back(0); }, false},
        {"an order entry of 9", [](Game& g) { g.order[4] = 9; }, false},
        {"repeated order entries", [](Game& g) { g.order = {3, 3, 3, 3, 3, 3, 3, 3, 3}; }, true},
        {"a score of 8", [](Game& g) { g.scores[3] = 8; }, false},
        {"a score of 7", [](Game& g) { g.scores[0] = 7; }, true},
        {"a ball at 10000", [](Game& g) { g.ball.x = 10000; }, false},
        {"a ball at -9999", [](Game& g) { g.ball.y = -9999; }, true},
        {"a velocity of 1e300", [](Game& g) { g.velocity.y = 1e300; }, false},
        {"infinite elapsed", [](Game& g) { g.elapsed = std::numeric_limits<double>::infinity(); }, false},
        {"NaN delay", [](Game& g) { g.delay = std::nan(""); }, false},
        {"negative times", [](Game& g) { g.delay = -3, g.brake = -1; }, true},
        {"a course far away",
         [](Game& g) {
             g.courses[8].circles.push_back({{0, 1e5}, 1});
         },
         false},
        {"a negative post",
         [](Game& g) {
             g.courses[2].circles.push_back({{0, 1}, -1});
         },
         false},
        {"a long trail, cut when played", [](Game& g) { g.trail.resize(100000); }, true},
        {"5000 turning walls",
         [](Game& g) { g.courses[g.order[g.round]].rotating.assign(5000, testing::box(-1, -1, 1, 1)); }, false},
        {"a course at its size bound",
         [](Game& g) {
             Course& course = g.courses[4];
             course = {};
             for (std::size_t i = 0; i < kMostCoursePoints / 4; ++i) {
                 double y = -6 + 0.7 * static_cast<double>(i);
                 (i % 3 == 0   ? course.polygons
                  : i % 3 == 1 ? course.wind
                               : course.rotating)
                     .push_back(testing::box(-2, y, -1.8, y + 0.2));
             }
             course.circles.assign(kMostCoursePosts, Circle{{1.5, 0}, 0.2});
         },
         true},
        {"a wall point past the bound",
         [](Game& g) {
             Course& course = g.courses[4];
             course = {};
             course.polygons.push_back(Outline(kMostCoursePoints + 1, Point{1, 1}));
         },
         false},
        {"a post past the bound",
         [](Game& g) {
             g.courses[0].circles.assign(kMostCoursePosts + 1, {{1, 1}, 0.1});
         },
         false},
        {"a million empty wind zones", [](Game& g) { g.courses[6].wind.assign(1000000, Outline{}); }, false},
    };
    for (const Case& c : cases) {
        Game game = busy_match();
        c.change(game);
        EXPECT_EQ(game.is_valid(), c.valid) << c.name;
    }
}

TEST(MiniGolfStoredMatch, AStoredTrailIsCutToTheNewestPositionsPlayKeeps) {
    struct Case {
        const char* name;
        std::size_t stored;
    };
    for (Case c : {Case{"none", 0}, Case{"a few", 5}, Case{"as played", kTrailLength}, Case{"one more", 17},
                   Case{"100000", 100000}}) {
        Game game = busy_match();
        game.trail.clear();
        for (std::size_t i = 0; i < c.stored; ++i) game.trail.push_back({0, static_cast<double>(i) * 1e-5});
        auto read = qel_json::read<SavedMatch>(text_of(game));
        ASSERT_TRUE(read) << c.name;
        Game played = from_save(std::move(*read));
        std::size_t kept = std::min(c.stored, kTrailLength);
        ASSERT_EQ(played.trail.size(), kept) << c.name;
        for (std::size_t i = 0; i < kept; ++i) {
            EXPECT_EQ(played.trail[i], game.trail[c.stored - kept + i]) << c.name << ": the newest, in order";
        }
        played.tick(1.0 / 60);
        EXPECT_EQ(played.trail.size(), std::min(kept + 1, kTrailLength)) << c.name << ": a frame's position more";
        EXPECT_EQ(played.trail.back(), played.ball) << c.name;
    }
}

TEST(MiniGolfStoredMatch, AHugeAccumulatorIsBroughtIntoOneStep) {
    for (double stored : {1e300, 0.5, -2.0}) {
        Game game = busy_match();
        game.accumulator = stored;
        Game played = from_save(to_save(game));
        EXPECT_GE(played.accumulator, 0) << stored;
        EXPECT_LT(played.accumulator, kStep) << stored;
        played.tick(1.0 / 60);  // returns: at most a frame's steps
        EXPECT_LE(played.shot_age - game.shot_age, 5 * kStep) << stored;
    }
}

}  // namespace
}  // namespace minigolf
