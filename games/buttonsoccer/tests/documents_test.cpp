// The stored match and settings: the written form, what the reader takes and refuses, the exact
// round trip, and what admission clamps; the shipped formations file read with the game's reader.

#include "buttonsoccer/documents.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "fixture.hpp"
#include "gamekit/settings.hpp"

namespace buttonsoccer {
namespace {

// The written form of a match shortened to one body, one formation and one trail pair.
const std::string kExample =
    R"({"humans":1,"count":2,"turn":0,"scores":[1,0,0,0],"bodies":[{"p":{"x":-4.0,"y":-11.0},"v":{"x":0.0,"y":0.0},)"
    R"("mass":3.0,"spin":0.0}],"moving":false,"shot_time":0.0,"settle":0.0,"goal_age":0.0,"goal_side":0,)"
    R"("last_scorer":0,"finished":false,"elapsed":12.5,"selected":null,"drag":null,"delay":0.7,"seed":123456789,)"
    R"("formation":0,"formations":[[[-4.0,-11.0],[4.0,-11.0],[-2.4,-6.0],[2.4,-6.0],[0.0,-14.0]]],"reset_from":[],)"
    R"("reset_progress":1.0,"trail":[[{"x":0.0,"y":0.0},0.25]],"accumulator":0.0})";

// The example with `from` replaced by `to` (once).
std::string edited(std::string_view from, std::string_view to) {
    std::string text = kExample;
    std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

TEST(SoccerMatchDocument, TheExampleReadsWritesBackAndIsNotAdmitted) {
    auto read = qel_json::read<Game>(kExample);
    ASSERT_TRUE(read) << read.error().message;
    EXPECT_EQ(read->scores[0], 1u);
    EXPECT_EQ(read->bodies.size(), 1u);
    EXPECT_EQ(read->trail.front().age, 0.25);
    EXPECT_EQ(read->formations.front(), kDefaultFormation);
    EXPECT_EQ(qel_json::write(*read), kExample);
    EXPECT_FALSE(read->is_valid()) << "a match in use holds 11 bodies";
    EXPECT_FALSE(playable(*read, 1));
}

TEST(SoccerMatchDocument, WhatTheReaderTakesAndRefuses) {
    struct Case {
        const char* name;
        std::string text;
        bool reads;
    };
    const std::string array_form = [] {
        // The 23 values in member order.
        return std::string(R"([1,2,0,[1,0,0,0],[[[-4,-11],{"x":0,"y":0},3.0,0.0]],false,0.0,0.0,0.0,0,0,false,12.5,)"
                           R"(null,null,0.7,123456789,0,[],[],1.0,[],0.0])");
    }();
    const Case cases[] = {
        {"an unknown member", edited(R"("humans":1,)", R"("humans":1,"colour":{"a":[1,2]},)"), true},
        {"no selected and no drag", edited(R"("selected":null,"drag":null,)", ""), true},
        {"no turn", edited(R"("turn":0,)", ""), false},
        {"three scores", edited("[1,0,0,0]", "[1,0,0]"), false},
        {"a score past 32 bits", edited("[1,0,0,0]", "[4294967296,0,0,0]"), false},
        {"the largest score", edited("[1,0,0,0]", "[4294967295,0,0,0]"), true},
        {"turn 1.0", edited(R"("turn":0)", R"("turn":1.0)"), false},
        {"turn -1", edited(R"("turn":0)", R"("turn":-1)"), false},
        {"turn 1e3", edited(R"("turn":0)", R"("turn":1e3)"), false},
        {"delay 1", edited(R"("delay":0.7)", R"("delay":1)"), true},
        {"moving null", edited(R"("moving":false)", R"("moving":null)"), false},
        {"a number null", edited(R"("settle":0.0)", R"("settle":null)"), false},
        {"a number too large for a double", edited(R"("settle":0.0)", R"("settle":1e999)"), false},
        {"selected 3 and a drag", edited(R"("selected":null,"drag":null)", R"("selected":3,"drag":{"x":1,"y":2})"),
         true},
        {"a drag as an array", edited(R"("drag":null)", R"("drag":[1,2])"), true},
        {"a repeated member", edited(R"("humans":1,)", R"("humans":1,"humans":1,)"), false},
        {"a line break after", kExample + "\n", true},
        {"text after", kExample + "x", false},
        {"a body as an array",
         edited(R"({"p":{"x":-4.0,"y":-11.0},"v":{"x":0.0,"y":0.0},"mass":3.0,"spin":0.0})", R"([[-4,-11],[0,0],3,0])"),
         true},
        {"a body without its spin", edited(R"(,"spin":0.0)", ""), false},
        {"a formation point as an object", edited("[-4.0,-11.0],[4.0", R"({"x":-4,"y":-11},[4.0)"), false},
        {"a formation of four points", edited(",[0.0,-14.0]]]", "]]"), false},
        {"a point of three numbers", edited("[0.0,-14.0]", "[0.0,-14.0,1]"), false},
        {"a trail pair of three", edited("0.25]", "0.25,1]"), false},
        {"the array form", array_form, true},
        {"the array form with 22 values", array_form.substr(0, array_form.rfind(',')) + "]", false},
        {"the array form with 24 values", array_form.substr(0, array_form.size() - 1) + ",0]", false},
        {"a number", "5", false},
        {"nothing", "  ", false},
    };
    for (const Case& c : cases) {
        auto read = qel_json::read<Game>(c.text);
        EXPECT_EQ(read.has_value(), c.reads) << c.name << (read ? "" : ": " + read.error().message);
    }
    auto loose = qel_json::read<Game>(edited(R"("selected":null,"drag":null,)", ""));
    ASSERT_TRUE(loose);
    EXPECT_FALSE(loose->selected);
    EXPECT_FALSE(loose->drag);
    EXPECT_EQ(qel_json::read<Game>(edited(R"("delay":0.7)", R"("delay":1)")).value().delay, 1.0);
}

TEST(SoccerMatchDocument, APlayedMatchComesBackExactly) {
    Game game = testing::ready(3, 99);
    ASSERT_TRUE(game.shoot(2, 0.7, 3.1));
    for (int i = 0; i < 7; ++i) game.step(1.0 / 61);
    game.selected = 4;
    game.drag = Vec2{0.1, -3.3};
    game.scores = {{2, 0, 1, 0}};
    ASSERT_FALSE(game.trail.empty());
    const std::string text = qel_json::write(game).value();
    auto read = qel_json::read<Game>(text);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, game);
    std::optional<Game> admitted_match = playable(*read, 3);
    ASSERT_TRUE(admitted_match);
    EXPECT_EQ(*admitted_match, game) << "nothing in range is changed";
    EXPECT_FALSE(playable(*read, 2)) << "stored for three humans";
}

TEST(SoccerSettingsDocument, SoundsMayBeLeftOut) {
    EXPECT_EQ(qel_json::write(gamekit::GameSettings{.sounds = true, .vibrations = false, .instructions_shown = true}),
              R"({"sounds":true,"vibrations":false,"instructions_shown":true})");
    auto read = qel_json::read<gamekit::GameSettings>(R"({"vibrations":true,"instructions_shown":false})");
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->sounds);
    EXPECT_FALSE(qel_json::read<gamekit::GameSettings>(R"({"sounds":false,"instructions_shown":true})"));
}

TEST(SoccerAdmission, ClampsWhatNoFrameWouldBringBack) {
    struct Case {
        const char* name;
        void (*change)(Game&);
        void (*check)(const Game&);
    };
    const Case cases[] = {
        {"a huge accumulator", [](Game& g) { g.accumulator = 1e300; },
         [](const Game& g) {
             EXPECT_GE(g.accumulator, 0);
             EXPECT_LT(g.accumulator, kStep);
         }},
        {"a negative accumulator", [](Game& g) { g.accumulator = -1e300; },
         [](const Game& g) { EXPECT_EQ(g.accumulator, 0); }},
        {"a slide far below 0", [](Game& g) { g.reset_progress = -1e300; },
         [](const Game& g) { EXPECT_EQ(g.reset_progress, 0); }},
        {"a slide past 1", [](Game& g) { g.reset_progress = 7; },
         [](const Game& g) { EXPECT_EQ(g.reset_progress, 1); }},
        {"a delay for ever", [](Game& g) { g.delay = 1e300; }, [](const Game& g) { EXPECT_EQ(g.delay, 0.7); }},
        {"a countdown for ever", [](Game& g) { g.goal_age = 1e300; }, [](const Game& g) { EXPECT_EQ(g.goal_age, 2); }},
        {"a shot timer far below 0", [](Game& g) { g.shot_time = -1e300; },
         [](const Game& g) { EXPECT_EQ(g.shot_time, 0); }},
        {"trail entries out of range",
         [](Game& g) {
             g.trail = {{{1, 1}, 0.1}, {{2, 2}, -1e300}, {{3, 3}, 0.22}, {{4, 4}, NAN}, {{1e4, 0}, 0.1}, {{5, 5}, 0}};
         },
         [](const Game& g) {
             ASSERT_EQ(g.trail.size(), 2u);
             EXPECT_EQ(g.trail[0].p, (Vec2{1, 1}));
             EXPECT_EQ(g.trail[1].p, (Vec2{5, 5}));
         }},
        {"a trail of 100000 entries",
         [](Game& g) {
             g.trail.clear();
             for (int i = 0; i < 100000; ++i) g.trail.push_back({{0, i * 1e-4}, 0.1});
         },
         [](const Game& g) {
             ASSERT_EQ(g.trail.size(), kTrailKept);
             EXPECT_EQ(g.trail.front().p, (Vec2{0, (100000 - kTrailKept) * 1e-4})) << "the newest, in order";
             EXPECT_EQ(g.trail.back().p, (Vec2{0, 99999 * 1e-4}));
         }},
        {"a formation placing a disc out of reach",
         [](Game& g) {
             Formation far = kDefaultFormation;
             far.points[2] = {0, -1e5};
             Formation other = kDefaultFormation;
             other.points[0] = {-5, -12};
             g.formations = {far, other};
         },
         [](const Game& g) {
             ASSERT_EQ(g.formations.size(), 2u);
             EXPECT_EQ(g.formations[0], kDefaultFormation) << "the default layout in its place";
             EXPECT_EQ(g.formations[1].points[0], (Vec2{-5, -12})) << "the others kept where written";
         }},
    };
    for (const Case& c : cases) {
        Game game = testing::ready(2);
        c.change(game);
        std::optional<Game> played = playable(game, 2);
        ASSERT_TRUE(played) << c.name;
        SCOPED_TRACE(c.name);
        c.check(*played);
    }

    // The stored frames' time no longer loops or freezes: one frame steps at most 24 times.
    Game stalled = testing::ready(2);
    ASSERT_TRUE(stalled.shoot(3, 0, 4));
    stalled.accumulator = 1e300;
    Game resumed = *playable(stalled, 2);
    resumed.step(0.1);
    EXPECT_LE(resumed.shot_time, 25 * kStep);
    EXPECT_GT(resumed.shot_time, 0);
}

// Stored values at the edges of what admission takes, played on for ten seconds of shots: the
// match written afterwards holds no null and reads back (a null would set the whole match aside).
TEST(SoccerAdmission, AnAdmittedMatchPlaysOnIntoADocumentThatReadsBack) {
    struct Case {
        const char* name;
        void (*change)(Game&);
    };
    const Case cases[] = {
        {"bodies at the edge of reach, racing",
         [](Game& g) {
             for (std::size_t i = 0; i < kBodies; ++i) {
                 double side = i % 2 == 0 ? 1 : -1;
                 g.bodies[i].p = {side * 9999.9, -side * 9999.9};
                 g.bodies[i].v = {-side * 9999.9, side * 9999.9};
             }
         }},
        {"bodies on top of each other, racing",
         [](Game& g) {
             for (Body& body : g.bodies) body.p = {0, 0}, body.v = {9999.9, -9999.9};
         }},
        {"spins and clocks near the largest double",
         [](Game& g) {
             for (Body& body : g.bodies) body.spin = 1.7e308;
             g.elapsed = g.shot_time = g.settle = 1.7e308;
             g.bodies[kBall].v = {40, 60};
         }},
        {"a slide from far away",
         [](Game& g) {
             g.reset_from.assign(kBodies, Vec2{-9999.9, 9999.9});
             g.reset_progress = 0;
         }},
    };
    for (const Case& c : cases) {
        Game stored = testing::ready(2);
        c.change(stored);
        stored.moving = true;
        std::optional<Game> played = playable(stored, 2);
        ASSERT_TRUE(played) << c.name;
        for (int frame = 0; frame < 600; ++frame) {
            (void)played->step(1.0 / 60);
            if (!played->moving && played->delay == 0 && played->goal_age == 0 && !played->finished) {
                ASSERT_TRUE(played->shoot(played->first_shooting_disc(), 0.5, 3.5)) << c.name;
            }
        }
        played->selected.reset();
        played->drag.reset();
        const std::string text = qel_json::write(*played).value();
        std::string numbers = text;
        for (std::string_view optional : {R"("selected":null)", R"("drag":null)"}) {
            numbers.erase(numbers.find(optional), optional.size());
        }
        EXPECT_EQ(numbers.find("null"), std::string::npos) << c.name << ": " << text;
        auto read = qel_json::read<Game>(text);
        ASSERT_TRUE(read) << c.name << ": " << read.error().message;
        EXPECT_TRUE(playable(*read, 2)) << c.name;
    }
}

TEST(SoccerFormationsFile, OnlyTheExactShapeReads) {
    struct Case {
        const char* name;
        const char* text;
        std::optional<std::size_t> formations;
    };
    const Case cases[] = {
        {"the default layout", "[[[-4, -11], [4, -11], [-2.4, -6], [2.4, -6], [0, -14]]]\n\t ", 1},
        {"empty", "[]", 0},
        {"exponents", "[[[-4e0, -1.1e1], [4, -11], [-2.4, -6], [2.4, -6], [0, -14]]]", 1},
        {"four points", "[[[-4, -11], [4, -11], [-2.4, -6], [2.4, -6]]]", std::nullopt},
        {"six points", "[[[-4, -11], [4, -11], [-2.4, -6], [2.4, -6], [0, -14], [0, -1]]]", std::nullopt},
        {"three numbers", "[[[-4, -11, 0], [4, -11], [-2.4, -6], [2.4, -6], [0, -14]]]", std::nullopt},
        {"a point as an object", R"([[{"x": -4, "y": -11}, [4, -11], [-2.4, -6], [2.4, -6], [0, -14]]])", std::nullopt},
        {"a good one and a bad one", "[[[-4, -11], [4, -11], [-2.4, -6], [2.4, -6], [0, -14]], [[0, 0]]]",
         std::nullopt},
        {"text after", "[] x", std::nullopt},
        {"a point out of reach", "[[[-4, -11], [4, -11], [-2.4, -6], [2.4, -6], [0, -10000]]]", std::nullopt},
        {"an object", "{}", std::nullopt},
    };
    for (const Case& c : cases) {
        std::optional<std::vector<Formation>> read = read_formations(c.text);
        EXPECT_EQ(read.has_value(), c.formations.has_value()) << c.name;
        if (read && c.formations) {
            EXPECT_EQ(read->size(), *c.formations) << c.name;
        }
    }
}

TEST(SoccerFormationsFile, TheShippedOneReadsWithEveryDiscInItsHalfAndApart) {
    std::ifstream file(std::string(QUINDLE_SHIPPED_ASSETS) + "/" + std::string(kFormationsAsset));
    ASSERT_TRUE(file) << "the build lays out " << kFormationsAsset;
    std::stringstream text;
    text << file.rdbuf();
    std::optional<std::vector<Formation>> read = read_formations(text.str());
    ASSERT_TRUE(read);
    ASSERT_GE(read->size(), 3u);
    EXPECT_EQ(read->front(), kDefaultFormation) << "the default first";
    for (std::size_t f = 0; f < read->size(); ++f) {
        Game game = Game::create(2, f, text.str());
        ASSERT_EQ(game.formation, f % read->size());
        for (std::size_t i = 0; i < kBodies; ++i) {
            const Vec2 p = game.bodies[i].p;
            const double r = radius_of(i);
            EXPECT_LE(std::abs(p.x), kSideWall - r) << "formation " << f << " body " << i;
            EXPECT_LE(std::abs(p.y), kEndLine - r) << "formation " << f << " body " << i;
            if (i < 5) {
                EXPECT_LE(p.y, -r - 1) << "formation " << f << ": disc " << i << " in team A's half";
            }
            for (std::size_t j = i + 1; j < kBodies; ++j) {
                EXPECT_GT(Vec2::distance(p, game.bodies[j].p), r + radius_of(j) + 0.5)
                    << "formation " << f << ": bodies " << i << " and " << j;
            }
        }
    }
}

}  // namespace
}  // namespace buttonsoccer
