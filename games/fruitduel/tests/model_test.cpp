#include "fruitduel/model.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>

#include "fruitduel/decoy.hpp"
#include "fruitduel/geometry.hpp"
#include "gamekit/random.hpp"

namespace fruitduel {
namespace {

constexpr double kDegree = std::numbers::pi / 180;

double degrees(double radians) { return radians / kDegree; }

// A match for `humans` with `kind` on the board, nobody tapped yet and the computer holding back.
Game with_item(std::uint64_t humans, ItemKind kind, double angle = 0) {
    Game game = Game::new_match(humans, 12345);
    game.item = static_cast<std::uint64_t>(kind);
    game.item_angle = angle;
    game.item_duration = 3;
    game.cpu_will_tap = false;
    return game;
}

// Runs single steps until `done` holds or `limit` steps have run; the count of steps run.
template <class Done>
int steps_until(Game& game, Done done, int limit = 2000) {
    for (int k = 1; k <= limit; ++k) {
        game.update(STEP);
        if (done(game)) return k;
    }
    return -1;
}

// The press at the centre of `player`'s button on a 400 x 700 board.
std::vector<BoardEvent> press(Game& game, std::uint64_t player, int phase = 0) {
    Corners layout = corners(400, 700);
    return game.tap(phase, layout.centres[player].x / 400, layout.centres[player].y / 700, 400, 700);
}

TEST(SwingAngle, FollowsTheSwingItsRecoveryAndTheKnockBack) {
    Sword right{.active = true};
    Sword wrong{.active = true, .failed = true};
    Sword struck{.age = 0.15, .active = true, .failed = true, .hit = true, .hit_age = 0.15};
    struct Row {
        const char* name;
        const Sword* sword;
        double age;
        double expected;
        double tolerance;
    };
    const Row rows[] = {
        {"rest", &right, 0, -80, 1e-9},
        {"wound up", &right, 0.072, -90, 1e-9},
        {"mid swing", &right, 0.2, -7.2, 0.05},
        {"swung", &right, 0.32, 68, 1e-9},
        {"rested again", &right, 0.66, -80, 1e-9},
        {"wrong tap recovering", &wrong, 0.66, 53.9, 0.05},
        {"wrong tap later", &wrong, 1.0, 19.7, 0.05},
        {"wrong tap rested", &wrong, 2.1, -80, 1e-9},
        {"struck", &struck, 0.15, -52.9, 0.06},
        {"shaken", &struck, 0.16, -62, 1.0},
        {"held", &struck, 0.35, -54.7, 0.1},
        {"easing back", &struck, 1.0, -83, 0.5},
        {"back at rest", &struck, 2.1, -80, 1e-9},
    };
    for (const Row& row : rows) {
        EXPECT_NEAR(degrees(swing_angle(*row.sword, row.age)), row.expected, row.tolerance) << row.name;
    }
}

TEST(BladePoint, RestsBelowTheItemAndMirrorsExactlyPerPlayer) {
    Vec2 tip = blade_point(0, -80 * kDegree, BLADE_EDGE.back());
    EXPECT_NEAR(tip.x, 0.72, 0.01);
    EXPECT_NEAR(tip.y, -4.19, 0.01);
    Vec2 swung = blade_point(0, 68 * kDegree, BLADE_EDGE.back());
    EXPECT_NEAR(swung.x, 1.66, 0.01);
    EXPECT_NEAR(swung.y, 2.20, 0.01);
    for (double angle : {-1.5, -0.1, 0.7, 1.2}) {
        for (SpritePixel pixel : {SpritePixel{39, 208}, SpritePixel{92, 5}, SpritePixel{42, 57}}) {
            Vec2 p = blade_point(0, angle, pixel);
            EXPECT_EQ(blade_point(1, angle, pixel), (Vec2{-p.x, -p.y}));
            EXPECT_EQ(blade_point(2, angle, pixel), (Vec2{p.x, -p.y}));
            EXPECT_EQ(blade_point(3, angle, pixel), (Vec2{-p.x, p.y}));
        }
    }
}

TEST(BladeTouches, EveryPlayerCutsAFruitAtStep49AndTheBallIsStruckAtStep45) {
    Sword sword{.active = true};
    for (std::uint64_t player = 0; player < 4; ++player) {
        int first = -1;
        for (int k = 0; k <= 80 && first < 0; ++k) {
            if (blade_touches_fruit(player, swing_angle(sword, k / 240.0))) first = k;
        }
        EXPECT_EQ(first, 49) << "player " << player;
    }
    EXPECT_NEAR(degrees(swing_angle(sword, 49 / 240.0)), -3.2, 0.1);

    Sword wrong{.active = true, .failed = true};
    int strike = -1;
    Vec2 at{};
    for (int k = 0; k <= 80 && strike < 0; ++k) {
        if (auto p = decoy::blade_hits_decoy(0, 1, swing_angle(wrong, k / 240.0), 5, 0)) {
            strike = k;
            at = *p;
        }
    }
    EXPECT_EQ(strike, 45);
    // The first sample from the hilt inside the ball, on its lower right rim; the bisected moment of
    // the strike meets it further left (see the rules' test).
    EXPECT_LE(at.length(), 46 * 0.016);
    EXPECT_GT(at.length(), 44 * 0.016);
    EXPECT_LT(at.y, 0);
    // A fruit has no outline to strike, whatever the angle.
    for (std::uint64_t fruit : {0, 1, 2}) {
        EXPECT_FALSE(decoy::blade_hits_decoy(0, 1, swing_angle(wrong, 0.2), fruit, 0)) << fruit;
    }
}

TEST(DecoyOutlines, HoldTheirShapes) {
    struct Row {
        ItemKind kind;
        double lx, ly;
        bool inside;
    };
    const Row rows[] = {
        {ItemKind::Ball, 0, 46, true},      {ItemKind::Ball, 33, 33, false},      // rim, just outside
        {ItemKind::Flower, 0, -46, true},   {ItemKind::Flower, 0, 46, false},     // petal up, gap down
        {ItemKind::Flower, 0, 19, true},    {ItemKind::Flower, 40, 40, false},    // heart, between petals
        {ItemKind::Present, 34, 30, true},  {ItemKind::Present, 0, -44, false},   // box corner, over the bow
        {ItemKind::Present, 13, -30, true}, {ItemKind::Present, 42, -12, true},   // bow, lid end
        {ItemKind::Present, 36, 40, false}, {ItemKind::Present, 44, -12, false},  // past the rims
        {ItemKind::Orange, 0, 0, false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(decoy::inside(static_cast<std::uint64_t>(row.kind), row.lx, row.ly), row.inside)
            << static_cast<int>(row.kind) << " at " << row.lx << ", " << row.ly;
    }
}

TEST(NewMatch, CountsPlayersAndNeverSeedsZero) {
    struct Row {
        std::uint64_t players, humans, count;
    };
    for (Row row : {Row{0, 1, 2}, Row{1, 1, 2}, Row{2, 2, 2}, Row{3, 3, 3}, Row{4, 4, 4}, Row{5, 4, 4}}) {
        Game game = Game::new_match(row.players, 7);
        EXPECT_EQ(game.humans, row.humans) << row.players;
        EXPECT_EQ(game.count, row.count) << row.players;
        EXPECT_EQ(game.difficulty, 1u);
        EXPECT_LE(game.item, 5u);
        EXPECT_TRUE(game.is_valid());
    }
    // A zero seed starts from 1: six draws from 1.
    std::uint64_t state = 1;
    for (int i = 0; i < 6; ++i) gamekit::random::draw(state);
    EXPECT_EQ(Game::new_match(1, 0).seed, state);
}

TEST(NextItem, TakesSixDrawsAndNeverRepeatsAKind) {
    std::set<std::uint64_t> first_kinds;
    for (std::uint64_t seed = 1; seed < 200; ++seed) {
        Game fresh = Game::new_match(1 + seed % 4, seed * 0x9e3779b97f4a7c15);
        first_kinds.insert(fresh.item);
    }
    EXPECT_EQ(first_kinds.size(), 6u) << "the first draw can give every kind";

    for (std::uint64_t difficulty : {0, 1, 2}) {
        for (std::uint64_t players : {1, 3}) {
            Game game = Game::new_match(players, 99 + difficulty);
            game.difficulty = difficulty;
            for (int i = 0; i < 300; ++i) {
                std::uint64_t before = game.item;
                std::uint64_t expected = game.seed;
                for (int d = 0; d < 6; ++d) gamekit::random::draw(expected);
                game.next_item();
                ASSERT_NE(game.item, before);
                ASSERT_LE(game.item, 5u);
                ASSERT_EQ(game.seed, expected);
                double shortest = players == 1 ? std::array{2.0, 1.0, 0.5}[difficulty] : 1.0;
                ASSERT_GE(game.item_duration, shortest);
                ASSERT_LT(game.item_duration, 3.0);
                ASSERT_EQ(game.item_angle, std::floor(game.item_angle));
            }
        }
    }
}

TEST(NextItem, ComputerWaitFollowsDifficultyAndTheScore) {
    struct Row {
        std::uint64_t difficulty;
        std::uint32_t human, computer;
        double low, high;
    };
    const Row rows[] = {
        {1, 3, 3, 0.4525, 0.5525}, {1, 8, 3, 0.385, 0.485}, {1, 2, 9, 0.52, 0.62},
        {0, 0, 6, 0.655, 0.755},   {2, 9, 0, 0.25, 0.35},   {2, 4, 4, 0.3175, 0.4175},
    };
    for (const Row& row : rows) {
        Game game = Game::new_match(1, 5);
        game.difficulty = row.difficulty;
        game.scores = {row.human, row.computer, 0, 0};
        double low = 1, high = 0;
        for (int i = 0; i < 400; ++i) {
            game.next_item();
            low = std::min(low, game.cpu_wait);
            high = std::max(high, game.cpu_wait);
        }
        EXPECT_GE(low, row.low - 1e-12) << row.difficulty << " " << row.human << ":" << row.computer;
        EXPECT_LT(high, row.high) << row.difficulty << " " << row.human << ":" << row.computer;
        EXPECT_LT(low, row.low + 0.01) << "the whole band is used";
        EXPECT_GT(high, row.high - 0.01) << "the whole band is used";
    }
}

TEST(NewGame, DrawsTwiceAtTheChosenDifficulty) {
    Game once = Game::new_match(1, 77);
    Game twice = new_game(1, 77, 2);
    EXPECT_EQ(twice.difficulty, 2u);
    EXPECT_NE(twice.item, once.item);
    Game expected = once;
    expected.difficulty = 2;
    expected.next_item();
    EXPECT_EQ(twice, expected);
    EXPECT_GE(twice.item_duration, 0.5);
}

TEST(Update, RunsWholeStepsAndKeepsTheRest) {
    struct Row {
        double dt;
        int steps;
    };
    for (Row row : {Row{0.05, 12}, Row{0.1, 24}, Row{1.0, 24}, Row{0, 0}, Row{-1, 0}, Row{NAN, 0}, Row{INFINITY, 0}}) {
        Game game = with_item(2, ItemKind::Orange);
        game.update(row.dt);
        EXPECT_NEAR(game.item_age, row.steps * STEP, 1e-12) << row.dt;
        EXPECT_GE(game.accumulator, 0) << row.dt;
        EXPECT_LT(game.accumulator, STEP) << row.dt;
    }
}

TEST(Update, FrameRatesReachTheSameMatchAtEqualStepCounts) {
    // Two 30 Hz frames and seventeen 144 Hz ones are 16 and 28 steps; both reach 1200 steps at 5 s.
    Game slow = Game::new_match(1, 4242);
    Game fast = slow;
    for (int frame = 0; frame < 150; ++frame) slow.update(1.0 / 30);
    for (int frame = 0; frame < 720; ++frame) fast.update(1.0 / 144);
    slow.accumulator = fast.accumulator = 0;
    EXPECT_EQ(slow, fast);
}

TEST(Rules, TheFirstTapperOwnsTheFruit) {
    Game game = with_item(2, ItemKind::Watermelon);
    EXPECT_EQ(press(game, 0), (std::vector<BoardEvent>{{kSwingEvent, 0}}));
    EXPECT_EQ(game.first, 0u);
    EXPECT_EQ(press(game, 1), (std::vector<BoardEvent>{{kSwingEvent, 0}}));
    std::vector<BoardEvent> heard;
    int cut = steps_until(game, [&](Game& g) { return g.split_age >= 0; });
    EXPECT_EQ(cut, 49);
    EXPECT_EQ(game.scores, (std::array<std::uint32_t, 4>{1, 0, 0, 0}));
    EXPECT_NEAR(game.split_offset.length(), 2.2, 1e-12);
    EXPECT_TRUE(game.swords[1].hit) << "the second blade touches the fruit without a point";
    EXPECT_EQ(game.swords[1].hit_age, game.swords[0].hit_age);
    // A tap on a fruit keeps its sword busy for 0.66 s, far shorter than a decoy's 2.1 s: the first
    // step at or past 0.66 · 240 = 158.4 steps frees it.
    int rested = steps_until(game, [&](Game& g) { return !g.swords[0].active; });
    EXPECT_EQ(cut + rested, 159);
}

TEST(Rules, ScoringAndTheNextItemComeInTheirSteps) {
    Game game = with_item(2, ItemKind::Orange);
    press(game, 0);
    std::vector<BoardEvent> heard;
    for (int k = 1; k <= 49; ++k) {
        std::vector<BoardEvent> events = game.update(STEP);
        if (k < 49) {
            EXPECT_TRUE(events.empty()) << k;
        }
        heard = events;
    }
    EXPECT_EQ(heard, (std::vector<BoardEvent>{{kCutEvent, 0}}));
    std::uint64_t seed = game.seed;
    int next = steps_until(game, [&](Game& g) { return g.seed != seed; });
    EXPECT_EQ(49 + next, 317) << "the 1.32 s countdown from the tap";
    EXPECT_EQ(game.first, std::nullopt);
    EXPECT_EQ(game.split_age, -1);
}

TEST(Rules, AWrongTapClangsAndRecoversSlowly) {
    Game game = with_item(2, ItemKind::Ball);
    press(game, 0);
    std::vector<BoardEvent> heard;
    int strike = steps_until(game, [&](Game& g) { return g.swords[0].hit; });
    EXPECT_EQ(strike, 45);
    EXPECT_NEAR(game.swords[0].hit_age, 0.1854, 1e-3);
    EXPECT_GT(game.swords[0].hit_age, 44 * STEP);
    EXPECT_NEAR(game.swords[0].contact.x, 0.112, 0.01);
    EXPECT_NEAR(game.swords[0].contact.y, -0.727, 0.01);
    EXPECT_EQ(game.scores[0], 0u);
    // Busy until 2.1 s after the tap: the next items find the button spent.
    int rested = steps_until(game, [&](Game& g) { return !g.swords[0].active; });
    EXPECT_NEAR(strike + rested, 2.1 * 240, 1);
}

TEST(Rules, TheClangIsHeardInTheStrikeStep) {
    Game game = with_item(2, ItemKind::Present, 30);
    press(game, 1);
    bool clanged = false;
    for (int k = 0; k < 80; ++k) {
        for (const BoardEvent& event : game.update(STEP)) clanged = clanged || event.kind == kClangEvent;
    }
    EXPECT_TRUE(clanged);
    EXPECT_TRUE(game.swords[1].failed);
    EXPECT_TRUE(decoy::inside(
        3,
        (game.swords[1].contact.x * std::cos(30 * kDegree) + game.swords[1].contact.y * std::sin(30 * kDegree)) / 0.016,
        (game.swords[1].contact.x * std::sin(30 * kDegree) - game.swords[1].contact.y * std::cos(30 * kDegree)) /
            0.016));
}

TEST(Rules, TapsThatDoNothing) {
    struct Row {
        const char* name;
        std::uint64_t humans;
        std::uint64_t player;
        int phase;
        void (*prepare)(Game&);
    };
    const Row rows[] = {
        {"the computer's corner", 1, 1, 0, [](Game&) {}},
        {"a release", 2, 0, 3, [](Game&) {}},
        {"a move", 2, 0, 1, [](Game&) {}},
        {"a sword still active", 2, 0, 0, [](Game& g) { g.swords[0].active = true; }},
        {"already tapped on this item", 2, 0, 0, [](Game& g) { g.played[0] = true; }},
        {"a finished match", 2, 0, 0, [](Game& g) { g.finished = true; }},
        {"player 3 of a three-player match", 3, 3, 0, [](Game&) {}},
    };
    for (const Row& row : rows) {
        Game game = with_item(row.humans, ItemKind::Orange);
        row.prepare(game);
        Game before = game;
        EXPECT_TRUE(press(game, row.player, row.phase).empty()) << row.name;
        EXPECT_EQ(game, before) << row.name;
    }
    // Between the buttons, and at no number, nothing answers.
    Game game = with_item(4, ItemKind::Orange);
    EXPECT_TRUE(game.tap(0, 0.5, 0.5, 400, 700).empty());
    EXPECT_TRUE(game.tap(0, NAN, 0.9, 400, 700).empty());
    EXPECT_TRUE(game.tap(0, 0.87, 0.9, 400, NAN).empty());
}

TEST(Rules, TheRoundWaitsForASwordStillInItsSwing) {
    Game game = with_item(2, ItemKind::Orange);
    press(game, 0);
    game.reset_in = STEP / 2;
    // Player 1's swing starts after the countdown ran out: the item stays until it has touched.
    game.played[1] = false;
    game.update(STEP);
    EXPECT_EQ(game.item, static_cast<std::uint64_t>(ItemKind::Orange)) << "player 0 still swings";
    int next = steps_until(game, [](Game& g) { return g.first == std::nullopt; });
    EXPECT_EQ(next, 48) << "the item changes in the step after the blade touched it";
}

TEST(Rules, AMatchEndsAtTenAndItsClocksRunOn) {
    Game game = with_item(2, ItemKind::Pomegranate);
    game.scores = {9, 3, 0, 0};
    press(game, 0);
    steps_until(game, [](Game& g) { return g.finished; });
    EXPECT_EQ(game.scores[0], 10u);
    std::uint64_t item = game.item;
    double split = game.split_age;
    double age = game.swords[0].age;
    game.update(0.1);
    game.update(0.1);
    EXPECT_EQ(game.item, item);
    EXPECT_GT(game.split_age, split);
    EXPECT_GT(game.swords[0].age, age);
    EXPECT_TRUE(press(game, 1).empty());
}

TEST(Computer, TapsWhenItsWaitIsReached) {
    Game game = with_item(1, ItemKind::Orange);
    game.cpu_will_tap = true;
    game.cpu_wait = 0.3;
    int tapped = steps_until(game, [](Game& g) { return g.played[1]; });
    EXPECT_EQ(tapped, static_cast<int>(std::ceil(0.3 * 240 - 1e-9)));
    EXPECT_EQ(game.first, 1u);
    EXPECT_FALSE(game.cpu_will_tap);

    // A human who tapped first keeps the point; the computer's later swing cannot score.
    Game raced = with_item(1, ItemKind::Orange);
    raced.cpu_will_tap = true;
    raced.cpu_wait = 0.05;
    press(raced, 0);
    steps_until(raced, [](Game& g) { return g.split_age >= 0; });
    EXPECT_TRUE(raced.played[1]);
    EXPECT_EQ(raced.scores, (std::array<std::uint32_t, 4>{1, 0, 0, 0}));
}

TEST(Computer, BeatsAHumanWhoNeverTapsOnEveryDifficulty) {
    for (std::uint64_t difficulty : {0, 1, 2}) {
        for (std::uint64_t seed : {1, 2024, 777777}) {
            Game game = new_game(1, seed, difficulty);
            for (int frame = 0; frame < 20 * 60 * 60 && !game.finished; ++frame) game.update(1.0 / 60);
            EXPECT_TRUE(game.finished) << difficulty << " " << seed;
            EXPECT_EQ(game.scores[1], 10u) << difficulty << " " << seed;
            EXPECT_EQ(game.scores[0], 0u);
        }
    }
}

TEST(IsValid, RefusesWhatAMatchCannotHold) {
    struct Row {
        const char* name;
        void (*spoil)(Game&);
    };
    const Row rows[] = {
        {"no humans", [](Game& g) { g.humans = 0; }},
        {"five humans", [](Game& g) { g.humans = 5; }},
        {"count 3 for 2 humans", [](Game& g) { g.count = 3; }},
        {"difficulty 3", [](Game& g) { g.difficulty = 3; }},
        {"no item drawn", [](Game& g) { g.item = kNoItem; }},
        {"a score of 11", [](Game& g) { g.scores[3] = 11; }},
        {"first past the players", [](Game& g) { g.first = 2; }},
        {"a negative sword age", [](Game& g) { g.swords[2].age = -0.1; }},
        {"hit after the sword's age", [](Game& g) { g.swords[0].hit_age = 0.5; }},
        {"contact far away", [](Game& g) { g.swords[1].contact.y = 10000; }},
        {"contact not a number", [](Game& g) { g.swords[1].contact.x = NAN; }},
        {"split offset infinite", [](Game& g) { g.split_offset.x = INFINITY; }},
        {"accumulator not a number", [](Game& g) { g.accumulator = NAN; }},
        {"countdown infinite", [](Game& g) { g.reset_in = -INFINITY; }},
    };
    Game good = Game::new_match(2, 3);
    good.swords[0].age = 0.3;
    good.swords[0].hit_age = 0.2;
    ASSERT_TRUE(good.is_valid());
    for (const Row& row : rows) {
        Game game = good;
        row.spoil(game);
        EXPECT_FALSE(game.is_valid()) << row.name;
    }
}

}  // namespace
}  // namespace fruitduel
