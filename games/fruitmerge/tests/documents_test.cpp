#include "fruitmerge/documents.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "gamekit_testing/store.hpp"
#include "qel_part_preferences/file.hpp"

namespace fruitmerge {
namespace {

namespace prefs = qel_part_preferences;

constexpr std::string_view kWorkedExample =
    R"({"shapes":[[{"x":-0.5,"y":0.0},{"x":0.0,"y":-0.5},{"x":0.5,"y":0.0},{"x":0.0,"y":0.5}]],"fruits":[{"kind":1,"p":{"x":150.0,"y":869.5},"v":{"x":0.0,"y":0.0},"angle":0.0,"spin":0.0,"age":0.25,"overflow":0.0,"merge_age":0.25}],"next":[1,0,4,2],"score":1,"best":1540,"difficulty":1,"aim":365.5,"delay":0.0,"elapsed":64.25,"finished":false,"held":false,"seed":7340031,"history":[{"fruits":[],"score":0,"next":[3,1,0,4],"seed":42}],"swept":false,"bursts":[{"p":{"x":150.0,"y":869.5},"kind":1,"age":0.25}],"accumulator":0.004})";

std::string replaced(std::string_view text, std::string_view from, std::string_view to) {
    std::string out(text);
    std::size_t at = out.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) out.replace(at, from.size(), to);
    return out;
}

TEST(FruitDocuments, TheWorkedExampleReadsAndWritesBackTheSame) {
    auto game = qel_json::read<Game>(kWorkedExample);
    ASSERT_TRUE(game.has_value()) << game.error().message;
    EXPECT_EQ(game->fruits.size(), 1u);
    EXPECT_EQ(game->next, (Queue{{1, 0, 4, 2}}));
    EXPECT_EQ(game->best, 1540u);
    EXPECT_EQ(game->seed, 7340031u);
    EXPECT_EQ(game->history[0].seed, 42u);
    EXPECT_TRUE(game->is_valid());
    EXPECT_EQ(*qel_json::write(*game), kWorkedExample);
    // Held is written false whatever the live game says, and a stored true reads as true.
    Game aiming = *game;
    aiming.held = true;
    EXPECT_EQ(*qel_json::write(stored_form(aiming)), kWorkedExample);
    EXPECT_TRUE(qel_json::read<Game>(replaced(kWorkedExample, R"("held":false)", R"("held":true)"))->held);
}

TEST(FruitDocuments, TheReaderRejectsWhatIsNotAGame) {
    struct Case {
        std::string name;
        std::string text;
        bool reads;
    };
    std::vector<Case> cases = {
        {"an extra key", replaced(kWorkedExample, R"("swept")", R"("comment":{"a":[1,null]},"swept")"), true},
        {"a line break after it", std::string(kWorkedExample) + "\n", true},
        {"a character after it", std::string(kWorkedExample) + "x", false},
        {"no accumulator", replaced(kWorkedExample, R"(,"accumulator":0.004)", ""), false},
        {"a key twice", replaced(kWorkedExample, R"("swept":false)", R"("swept":false,"swept":false)"), false},
        {"three queued", replaced(kWorkedExample, "[1,0,4,2]", "[1,0,4]"), false},
        {"five queued", replaced(kWorkedExample, "[1,0,4,2]", "[1,0,4,2,3]"), false},
        {"a score past 32 bits", replaced(kWorkedExample, R"("score":1,)", R"("score":4294967296,)"), false},
        {"a negative difficulty", replaced(kWorkedExample, R"("difficulty":1)", R"("difficulty":-1)"), false},
        {"a fractional seed", replaced(kWorkedExample, R"("seed":7340031)", R"("seed":1.5)"), false},
        {"null for a float", replaced(kWorkedExample, R"("aim":365.5)", R"("aim":null)"), false},
        {"a whole aim", replaced(kWorkedExample, R"("aim":365.5)", R"("aim":365)"), true},
        {"a point as two numbers", replaced(kWorkedExample, R"({"x":-0.5,"y":0.0})", "[-0.5,0]"), true},
        {"empty", "", false},
        {"blanks only", "  \n", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(qel_json::read<Game>(c.text).has_value(), c.reads) << c.name;
    }
}

// The game of the worked example with one list grown to `count` entries.
TEST(FruitDocuments, TheAcceptanceCheckAtItsLimits) {
    const Game base = *qel_json::read<Game>(kWorkedExample);
    auto with = [&](auto change) {
        Game game = base;
        change(game);
        return game.is_valid();
    };
    Fruit fruit = base.fruits[0];
    struct Case {
        std::string name;
        bool valid;
    };
    std::vector<Case> cases = {
        {"32 history entries", with([&](Game& g) { g.history.assign(32, base.history[0]); })},
        {"160 fruits", with([&](Game& g) { g.fruits.assign(160, fruit); })},
        {"11 outlines", with([&](Game& g) { g.shapes.assign(11, base.shapes[0]); })},
        {"an outline of 256 points", with([&](Game& g) {
             g.shapes[0].assign(256, {0.1, 0.1});
         })},
        {"a fruit against the left wall", with([&](Game& g) { g.fruits[0].p.x = 0; })},
        {"a fruit against the right wall", with([&](Game& g) { g.fruits[0].p.x = kWidth; })},
        {"a fruit on the floor", with([&](Game& g) { g.fruits[0].p.y = kDepth; })},
        {"a fruit high over the dotted line", with([&](Game& g) { g.fruits[0].p.y = -kDepth; })},
        {"no outlines", with([&](Game& g) { g.shapes.clear(); })},
        {"a burst of kind 11", with([&](Game& g) { g.bursts[0].kind = 11; })},
        {"160 fruits in a snapshot", with([&](Game& g) { g.history[0].fruits.assign(160, fruit); })},
    };
    for (const Case& c : cases) EXPECT_TRUE(c.valid) << c.name;
    std::vector<Case> failing = {
        {"33 history entries", with([&](Game& g) { g.history.assign(33, base.history[0]); })},
        {"161 fruits", with([&](Game& g) { g.fruits.assign(161, fruit); })},
        {"12 outlines", with([&](Game& g) { g.shapes.assign(12, base.shapes[0]); })},
        {"an outline of 257 points", with([&](Game& g) {
             g.shapes[0].assign(257, {0.1, 0.1});
         })},
        {"a point at 10000", with([&](Game& g) { g.fruits[0].p.x = 10000; })},
        {"a fruit far beyond the right wall", with([&](Game& g) { g.fruits[0].p.x = 9999.5; })},
        {"a fruit past the left wall", with([&](Game& g) { g.fruits[0].p.x = -0.5; })},
        {"a fruit past the right wall", with([&](Game& g) { g.fruits[0].p.x = kWidth + 0.5; })},
        {"a fruit below the floor", with([&](Game& g) { g.fruits[0].p.y = 4383; })},
        {"a fruit a jar's depth over the line", with([&](Game& g) { g.fruits[0].p.y = -kDepth - 0.5; })},
        {"a snapshot fruit below the floor", with([&](Game& g) {
             g.history[0].fruits.push_back({.p = {100, kDepth + 1}});
         })},
        {"a velocity at -10000", with([&](Game& g) { g.fruits[0].v.y = -10000; })},
        {"an outline point at 10000", with([&](Game& g) { g.shapes[0][0].x = 10000; })},
        {"a difficulty of 3", with([&](Game& g) { g.difficulty = 3; })},
        {"a fruit of kind 11", with([&](Game& g) { g.fruits[0].kind = 11; })},
        {"a snapshot fruit of kind 11", with([&](Game& g) { g.history[0].fruits.push_back({.kind = 11}); })},
        {"161 fruits in a snapshot", with([&](Game& g) { g.history[0].fruits.assign(161, fruit); })},
        {"a queued kind of 5", with([&](Game& g) { g.next[2] = 5; })},
        {"a snapshot's queued kind of 5", with([&](Game& g) { g.history[0].next[0] = 5; })},
        {"a spin not a number", with([&](Game& g) { g.fruits[0].spin = std::nan(""); })},
        {"an endless accumulator", with([&](Game& g) { g.accumulator = INFINITY; })},
    };
    for (const Case& c : failing) EXPECT_FALSE(c.valid) << c.name;
}

TEST(FruitDocuments, ARestoredGameIsMadePlayable) {
    Game game = *qel_json::read<Game>(kWorkedExample);
    game.accumulator = 1e300;
    game.delay = 1e300;
    game.settle = 3;
    game.bursts.push_back({{1, 1}, 11, 0});
    game.bursts.push_back({{NAN, 1}, 2, 0});
    Game back = *restored(game);
    EXPECT_LT(back.accumulator, kStep);
    EXPECT_GE(back.accumulator, 0);
    EXPECT_EQ(back.delay, kDropLock);
    EXPECT_EQ(back.settle, 0);
    EXPECT_EQ(back.bursts.size(), 1u);
    // One update then runs no more than a frame's steps.
    back.update(0.016);
    EXPECT_LT(back.accumulator, kStep);
    EXPECT_EQ(restored(*qel_json::read<Game>(kWorkedExample))->accumulator, 0.004);
}

TEST(FruitDocuments, StoredSpinsSpeedsAndBurstAgesComeBackWithinWhatPlayGives) {
    struct Case {
        std::string name;
        double spin;
        Vec2 v;
        double spin_back;
        Vec2 v_back;
    };
    const std::vector<Case> cases = {
        {"a huge spin", 1e308, {0, 0}, 25, {0, 0}},
        {"a huge spin the other way", -1e6, {0, 0}, -25, {0, 0}},
        {"a spin play gives stays", -3.5, {0, 0}, -3.5, {0, 0}},
        {"a speed near the check's limit", 0, {0, 9999}, 0, {0, 1500}},
        // Up from the floor no faster than would take it halfway to the highest a fruit may be.
        {"a fast rise", 0, {0, -9999}, 0, {0, -std::sqrt(896 * (869.5 + kDepth))}},
        {"a fast fall stays", 0, {30, 1200}, 0, {30, 1200}},
    };
    for (const Case& c : cases) {
        Game game = *qel_json::read<Game>(kWorkedExample);
        game.fruits[0].spin = c.spin;
        game.fruits[0].v = c.v;
        game.history[0].fruits = game.fruits;
        ASSERT_TRUE(game.is_valid()) << c.name;
        Game back = *restored(game);
        EXPECT_EQ(back.fruits[0].spin, c.spin_back) << c.name;
        EXPECT_NEAR(back.fruits[0].v.x, c.v_back.x, 1e-9) << c.name;
        EXPECT_NEAR(back.fruits[0].v.y, c.v_back.y, 1e-9) << c.name;
        EXPECT_EQ(back.history[0].fruits[0].spin, c.spin_back) << c.name;
        // Played on, the fruit stays a fruit in the jar.
        for (int s = 0; s < 240; ++s) back.update(kStep);
        EXPECT_TRUE(std::isfinite(back.fruits[0].p.x) && std::isfinite(back.fruits[0].spin)) << c.name;
        EXPECT_FALSE(back.finished) << c.name;
    }

    // Bursts from before their start or long past their end are gone within a burst's life.
    Game game = *qel_json::read<Game>(kWorkedExample);
    game.bursts.assign(1000, Burst{{150, 869.5}, 1, -1e308});
    game.bursts.push_back({{150, 869.5}, 1, 1e308});
    Game back = *restored(game);
    for (const Burst& burst : back.bursts) {
        EXPECT_GE(burst.age, 0);
        EXPECT_LE(burst.age, kBurstLife);
    }
    back.update(0.016);
    EXPECT_EQ(back.bursts.size(), 1000u);
    for (int frame = 0; frame < 32; ++frame) back.update(0.016);
    EXPECT_TRUE(back.bursts.empty());
}

TEST(FruitDocuments, ANonFiniteFloatIsStoredAsNullAndNoLongerReads) {
    Game game = Game::create(3);
    game.elapsed = std::numeric_limits<double>::infinity();
    std::string text = *qel_json::write(game);
    EXPECT_NE(text.find(R"("elapsed":null)"), std::string::npos);
    EXPECT_FALSE(qel_json::read<Game>(text).has_value());
}

TEST(FruitColliders, TheFileForms) {
    struct Case {
        std::string name;
        std::string text;
        std::optional<std::size_t> outlines;
    };
    std::vector<Case> cases = {
        {"objects and pairs mixed", R"([[{"y":-0.45,"x":0.1},[0.1,-0.45],[0,0.5]],[]])", 2},
        {"five outlines", "[[[0,1]],[[0,1]],[[0,1]],[[0,1]],[[0,1]]]\n", 5},
        {"a point without y", R"([[{"x":0.1}]])", std::nullopt},
        {"a trailing comma", "[[[0,1]],]", std::nullopt},
        {"a coordinate given twice", R"([[{"x":0.1,"y":1,"x":2}]])", std::nullopt},
        {"text after the array", "[[[0,1]]] x", std::nullopt},
        {"not JSON", "fruit", std::nullopt},
        {"a string for a number", R"([[["0",1]]])", std::nullopt},
    };
    for (const Case& c : cases) {
        std::optional<Shapes> shapes = read_colliders(c.text);
        ASSERT_EQ(shapes.has_value(), c.outlines.has_value()) << c.name;
        if (shapes) {
            EXPECT_EQ(shapes->size(), *c.outlines) << c.name;
        }
    }
    Shapes mixed = *read_colliders(R"([[{"y":-0.45,"x":0.1},[0.1,-0.45]]])");
    EXPECT_EQ(mixed[0][0], mixed[0][1]);
}

class FruitRecords : public gamekit::test::OwnStore {
protected:
    FruitRecords() : OwnStore("fruitmerge") {}
};

TEST_F(FruitRecords, ABestIsABareNumber) {
    store_best(340);
    EXPECT_EQ(prefs::get("save.fruitmerge.best"), "340");
    EXPECT_EQ(new_game(5).best, 340u);
    for (std::string text : {" 340 ", "340\n"}) {
        prefs::set("save.fruitmerge.best", text);
        EXPECT_EQ(new_game(5).best, 340u) << text;
    }
    for (std::string text : {"340.0", "-1", "4294967296"}) {
        prefs::set("save.fruitmerge.best", text);
        testing::internal::CaptureStderr();
        EXPECT_EQ(new_game(5).best, 0u) << text;
        EXPECT_NE(testing::internal::GetCapturedStderr().find("fruitmerge.best"), std::string::npos) << text;
    }
}

TEST_F(FruitRecords, ResetWithTheGameClosedSetsTheStoredBestToItsScore) {
    Game game = *qel_json::read<Game>(kWorkedExample);
    gamekit::store(kSaveKey, game);
    store_best(1540);
    EXPECT_TRUE(reset_records());
    EXPECT_FALSE(prefs::contains("save.fruitmerge.best"));
    Game stored = *gamekit::load<Game>(kSaveKey);
    EXPECT_EQ(stored.best, 1u);
    EXPECT_EQ(stored.score, 1u);
    EXPECT_EQ(new_game(9).best, 0u);
    // Without any saved game the reset only removes the best.
    prefs::remove("save.fruitmerge.v2");
    store_best(7);
    EXPECT_TRUE(reset_records());
    EXPECT_FALSE(prefs::contains("save.fruitmerge.v2"));
}

}  // namespace
}  // namespace fruitmerge
