// Stored games that play cannot reach are mended to ones it can, or refused; and whatever a game
// holds after play passes its own load again.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numbers>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "fruitmerge/collision.hpp"
#include "fruitmerge/documents.hpp"
#include "fruitmerge/model.hpp"
#include "fruitmerge/screen.hpp"
#include "gamekit_testing/store.hpp"
#include "qel_part_preferences/file.hpp"

namespace fruitmerge::stored_jar {
namespace {

Shapes shipped_outlines() {
    std::ifstream file(std::string(QUINDLE_SHIPPED_ASSETS) + "/fruitmerge/colliders.json", std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return read_colliders(text.str()).value_or(Shapes{});
}

// The game's load: the text read back, its acceptance check, then made playable.
std::optional<Game> load(const Game& game) {
    auto text = qel_json::write(stored_form(game));
    if (!text) return std::nullopt;
    auto read = qel_json::read<Game>(*text);
    if (!read || !read->is_valid()) return std::nullopt;
    return restored(std::move(*read), shipped_outlines());
}

Fruit fruit_at(std::uint64_t kind, double x, double y) {
    Fruit fruit;
    fruit.kind = kind;
    fruit.p = {x, y};
    fruit.age = 5;
    fruit.merge_age = 5;
    return fruit;
}

double deepest_overlap(const Game& game) {
    double deepest = 0;
    for (std::size_t i = 0; i < game.fruits.size(); ++i) {
        for (std::size_t j = i + 1; j < game.fruits.size(); ++j) {
            const Fruit& a = game.fruits[i];
            const Fruit& b = game.fruits[j];
            std::vector<Vec2> pa, pb;
            if (a.kind < game.shapes.size()) collision::world_points(game.shapes[a.kind], a, pa);
            if (b.kind < game.shapes.size()) collision::world_points(game.shapes[b.kind], b, pb);
            if (std::optional<Contact> c = contact(a, b, pa, pb)) deepest = std::fmax(deepest, c->depth);
        }
    }
    return deepest;
}

// Frames of play; true when some step merged.
bool play(Game& game, int frames) {
    bool merged = false;
    for (int f = 0; f < frames; ++f) {
        for (const Cue& cue : game.update(1.0 / 60).cues) merged = merged || cue.kind == kMergeCue;
    }
    return merged;
}

TEST(FruitStoredJar, JarsNoGameCanHoldAreRefused) {
    const Shapes shapes = shipped_outlines();
    ASSERT_EQ(shapes.size(), kKinds);
    Game crowded = Game::create(1, shapes);
    for (int i = 0; i < 100; ++i) crowded.fruits.push_back(fruit_at(10, 365.5, 600));
    ASSERT_TRUE(crowded.is_valid());
    EXPECT_FALSE(load(crowded).has_value()) << "a hundred of the largest fruits do not fit the jar";

    // So are a jar of fruits of every kind on one spot, and one of fruits of a kind lying against
    // each other, which play would have merged as they met: neither would give points play gives.
    Game spot = Game::create(1, shapes);
    for (int i = 0; i < 160; ++i) spot.fruits.push_back(fruit_at(static_cast<std::uint64_t>(i % 5), 365.5, 600));
    EXPECT_FALSE(load(spot).has_value());
    Game row = Game::create(1, shapes);
    for (int i = 0; i < 14; ++i) row.fruits.push_back(fruit_at(0, 40 + 42 * i, 877));
    EXPECT_FALSE(load(row).has_value());
    row.fruits.resize(8);
    EXPECT_TRUE(load(row).has_value()) << "merges due in a jar's next steps";

    // The same in an undo state, which an undo would put back in the jar.
    Game undoing = Game::create(1, shapes);
    undoing.history.push_back({crowded.fruits, 0, undoing.next, undoing.seed});
    EXPECT_FALSE(load(undoing).has_value());
}

TEST(FruitStoredJar, OverlapsAreSeparatedBeforePlaySoNothingSleepsInsideAnother) {
    const Shapes shapes = shipped_outlines();
    struct Case {
        const char* name;
        std::vector<Fruit> fruits;
    };
    const std::vector<Case> cases = {
        {"a big fruit on another's centre", {fruit_at(9, 365.5, 700), fruit_at(8, 365.5, 700)}},
        {"two on the floor, deep inside each other", {fruit_at(3, 300, 845), fruit_at(2, 320, 854)}},
        {"two of a kind on one spot", {fruit_at(4, 200, 800), fruit_at(4, 200, 800)}},
    };
    for (const Case& c : cases) {
        Game game = Game::create(1, shapes);
        game.fruits = c.fruits;
        std::optional<Game> back = load(game);
        ASSERT_TRUE(back.has_value()) << c.name;
        EXPECT_LE(deepest_overlap(*back), kStoredOverlap) << c.name;
        // Two of a kind are moved clear of each other: they merge only once play brings them
        // together, as it would two that met.
        Game played = *back;
        EXPECT_FALSE(play(played, 1) && played.fruits.size() == c.fruits.size()) << c.name;
        for (int f = 0; f < 600 && !played.asleep(); ++f) played.update(1.0 / 60);
        EXPECT_TRUE(played.asleep()) << c.name;
        EXPECT_LE(deepest_overlap(played), 1.0) << c.name;
        for (const Fruit& fruit : played.fruits) {
            EXPECT_GE(fruit.p.x, 0) << c.name;
            EXPECT_LE(fruit.p.x, kWidth) << c.name;
            EXPECT_LE(fruit.p.y, kDepth) << c.name;
        }
    }
    // Nothing of a different kind merged.
    Game game = Game::create(1, shapes);
    game.fruits = cases[0].fruits;
    Game played = *load(game);
    play(played, 120);
    EXPECT_EQ(played.score, 0u);
    EXPECT_EQ(played.fruits.size(), 2u);
}

TEST(FruitStoredJar, AGameAsPlayLeavesItLoadsUnchanged) {
    Game game = Game::create(7, shipped_outlines());
    std::mt19937_64 random(7);
    for (int drop = 0; drop < 40; ++drop) {
        game.aim = std::uniform_real_distribution<double>(0, kWidth)(random);
        game.delay = 0;
        game.drop();
        play(game, 40);
    }
    for (int f = 0; f < 600 && !game.asleep(); ++f) game.update(1.0 / 60);
    std::optional<Game> back = load(game);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->fruits, game.fruits);
    EXPECT_EQ(back->history, game.history);
    EXPECT_EQ(back->shapes, game.shapes);
    EXPECT_EQ(back->aim, game.aim);
    EXPECT_EQ(back->score, game.score);
}

TEST(FruitStoredJar, NumbersAndOutlinesComeBackWithinWhatPlayGives) {
    const Shapes shapes = shipped_outlines();
    Game game = Game::create(1, shapes);
    game.fruits = {fruit_at(2, 100, 854), fruit_at(3, 600, 845)};
    game.aim = 1e308;
    game.fruits[0].overflow = 1e308;
    game.fruits[0].angle = 1e17;
    game.fruits[0].spin = 3;
    game.fruits[1].age = -1e300;
    game.fruits[1].merge_age = -1e300;
    // Outlines no fruit has: scaled five times, moved off its centre by three sizes, one point.
    for (Vec2& q : game.shapes[2]) q = {q.x * 5, q.y * 5};
    for (Vec2& q : game.shapes[3]) q = {q.x + 3, q.y};
    game.shapes[4] = {{0.1, 0.1}};
    std::optional<Game> back = load(game);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->aim, kWidth);
    EXPECT_FALSE(back->finished);
    EXPECT_LT(back->fruits[0].overflow, kOverflowEnd);
    EXPECT_LE(std::fabs(back->fruits[0].angle), std::numbers::pi);
    EXPECT_GE(back->fruits[1].age, 0);
    EXPECT_GE(back->fruits[1].merge_age, 0);
    EXPECT_EQ(back->shapes[2], shapes[2]);
    EXPECT_EQ(back->shapes[3], shapes[3]);
    EXPECT_EQ(back->shapes[4], shapes[4]);
    // The outlines that play gives are kept, the worked example's diamond among them.
    EXPECT_EQ(back->shapes[5], shapes[5]);
    Game diamond = Game::create(1, {{{-0.5, 0}, {0, -0.5}, {0.5, 0}, {0, 0.5}}});
    EXPECT_EQ(load(diamond)->shapes, diamond.shapes);

    // Played on, the turning fruit turns, the game does not end on its own, and the pile sleeps.
    Game played = *back;
    const double angle = played.fruits[0].angle;
    played.update(1.0 / 60);
    EXPECT_NE(played.fruits[0].angle, angle);
    for (int f = 0; f < 600 && !played.asleep(); ++f) played.update(1.0 / 60);
    EXPECT_TRUE(played.asleep());
    EXPECT_FALSE(played.finished);
    for (const Fruit& fruit : played.fruits) {
        for (Vec2 q : collision::world_points(played.shapes[fruit.kind], fruit)) EXPECT_LE(q.y, kDepth + 1e-6);
    }
}

// Stored games of every kind of number, read through the load; each one accepted is played on for
// a while (drops, undos and sweeps among the frames), stored and loaded again, which must take it.
TEST(FruitStoredJar, EveryGameThatPlayHoldsPassesItsOwnLoad) {
    const Shapes shapes = shipped_outlines();
    std::mt19937_64 random(20261231);
    auto uniform = [&](double low, double high) { return std::uniform_real_distribution<double>(low, high)(random); };
    auto chance = [&](double p) { return uniform(0, 1) < p; };
    auto wild = [&](double low, double high) {
        if (chance(0.1)) return uniform(-9999, 9999);
        if (chance(0.05)) return chance(0.5) ? 1e300 : -1e300;
        return uniform(low, high);
    };
    auto some_fruit = [&] {
        Fruit fruit;
        fruit.kind = std::uniform_int_distribution<std::uint64_t>(0, chance(0.2) ? 10 : 4)(random);
        fruit.p = {uniform(0, kWidth), chance(0.1) ? uniform(-kDepth, kDepth) : uniform(0, kDepth)};
        fruit.v = {chance(0.2) ? uniform(-9999, 9999) : uniform(-50, 50),
                   chance(0.2) ? uniform(-9999, 9999) : uniform(-50, 300)};
        fruit.angle = chance(0.05) ? 1e17 : uniform(-10, 10);
        fruit.spin = wild(-5, 5);
        fruit.age = wild(0, 10);
        fruit.overflow = chance(0.1) ? wild(0, 3) : 0;
        fruit.merge_age = wild(0, 10);
        return fruit;
    };
    int accepted = 0, refused = 0;
    for (int trial = 0; trial < 200; ++trial) {
        Game game = Game::create(random(), chance(0.1) ? Shapes{} : shapes);
        if (chance(0.2)) {
            std::vector<Vec2>& outline = game.shapes.empty() ? game.shapes.emplace_back() : game.shapes[0];
            const double scale = uniform(0.05, 6);
            const Vec2 shift{uniform(-3, 3), uniform(-3, 3)};
            for (Vec2& q : outline) q = {q.x * scale + shift.x, q.y * scale + shift.y};
        }
        const int count = chance(0.05) ? 160 : std::uniform_int_distribution<int>(0, 30)(random);
        for (int i = 0; i < count; ++i) game.fruits.push_back(some_fruit());
        const int snapshots = std::uniform_int_distribution<int>(0, 3)(random);
        for (int s = 0; s < snapshots; ++s) {
            Snapshot snapshot{{}, 0, game.next, game.seed};
            const int in = std::uniform_int_distribution<int>(0, 20)(random);
            for (int i = 0; i < in; ++i) snapshot.fruits.push_back(some_fruit());
            game.history.push_back(snapshot);
        }
        game.difficulty = std::uniform_int_distribution<std::uint64_t>(0, 2)(random);
        game.aim = wild(0, kWidth);
        game.delay = wild(0, 0.4);
        game.elapsed = wild(0, 100);
        game.accumulator = wild(0, 0.01);
        game.finished = chance(0.1);
        game.score = std::uniform_int_distribution<std::uint32_t>(0, 500)(random);
        game.best = game.score + 10;

        std::optional<Game> first = load(game);
        if (!first) {
            ++refused;
            continue;
        }
        ++accepted;
        Game played = std::move(*first);
        const int frames = std::uniform_int_distribution<int>(1, 240)(random);
        for (int f = 0; f < frames; ++f) {
            if (chance(0.02)) {
                played.delay = 0;
                played.aim = uniform(0, kWidth);
                if (played.fruits.size() < kMaxFruits && !played.finished) played.drop();
            }
            if (chance(0.005)) played.command(chance(0.5) ? 0 : 1);
            played.update(chance(0.1) ? 0.1 : 1.0 / 60);
        }
        std::optional<Game> again = load(played);
        ASSERT_TRUE(again.has_value()) << "trial " << trial << ": " << *qel_json::write(stored_form(played));
        ASSERT_TRUE(again->is_valid()) << "trial " << trial;
    }
    // The trials reach both ends of the load.
    EXPECT_GT(accepted, 100);
    EXPECT_GT(refused, 3);
}

class FruitStoredJarOnScreen : public gamekit::test::OwnStore {
protected:
    FruitStoredJarOnScreen() : OwnStore("fruitmerge") {}
};

TEST_F(FruitStoredJarOnScreen, ARefusedJarIsSetAsideAsItWasStored) {
    Game crowded = Game::create(1, shipped_outlines());
    for (int i = 0; i < 100; ++i) crowded.fruits.push_back(fruit_at(10, 365.5, 600));
    const std::string text = *qel_json::write(crowded);
    qel_part_preferences::set("save.fruitmerge.v2", text);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Screen{}.load(kSaveKey, 1).has_value());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("fruitmerge.v2"), std::string::npos);
    EXPECT_FALSE(qel_part_preferences::contains("save.fruitmerge.v2"));
    EXPECT_EQ(qel_part_preferences::get("save.fruitmerge.v2.unreadable"), text);
    // And the best it would have merged to is not written.
    EXPECT_FALSE(qel_part_preferences::contains("save.fruitmerge.best"));
}

}  // namespace
}  // namespace fruitmerge::stored_jar
