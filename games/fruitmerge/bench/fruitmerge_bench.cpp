// Fruit Merge: one fixed step of the fullest jar (160 fruits with the shipped outlines; at most 1 ms),
// the board's draw list at 1280 × 800 (at most 4 ms), and an update that raises the best and stores
// it into a store that holds every game's saves.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#ifdef FRUITMERGE_BENCH_BOX2D
#include <box2d/box2d.h>
#endif

#include "../tests/drop_patterns.hpp"
#include "gamekit/bench/frame.hpp"
#include "fruitmerge/documents.hpp"
#include "fruitmerge/draw.hpp"
#include "fruitmerge/model.hpp"
#include "gamekit/documents.hpp"
#include "qel_localization/localizer.hpp"
#include "qel_part_preferences/file.hpp"

namespace {

using fruitmerge::Fruit;
using fruitmerge::Game;

// The outlines the program ships, read as the game reads them (QEL_ASSET_ROOT names the built
// resources when the benchmark runs outside the program's folder).
fruitmerge::Shapes outlines() {
    fruitmerge::Shapes shapes = fruitmerge::shipped_colliders();
    if (shapes.empty()) {
        std::fprintf(stderr, "fruitmerge_bench: no fruitmerge/colliders.json; set QEL_ASSET_ROOT\n");
        std::abort();
    }
    return shapes;
}

// The fullest jar play can reach: 160 fruits of the two smallest kinds (bigger ones would stand
// above the line and end the game), dropped in rows, settled for two seconds and still pressing on
// one another; none merges with a neighbour of its kind (their merge timers are held back).
Game full_jar(bool circles = false) {
    Game game = Game::create(0x9e3779b97f4a7c15ULL, circles ? fruitmerge::Shapes{} : outlines());
    for (int i = 0; i < 160; ++i) {
        Fruit fruit;
        fruit.kind = static_cast<std::uint64_t>((i * 7 + i / 13) % 2);
        fruit.p = {30 + static_cast<double>(i % 13) * 52 + (i / 13 % 2) * 20, 870 - static_cast<double>(i / 13) * 58};
        fruit.merge_age = -100;
        game.fruits.push_back(fruit);
    }
    for (int step = 0; step < 240; ++step) game.update(1.0 / 120);
    return game;
}

// Argument 1: every fruit a circle, as in the reference engine's jar below.
void BM_FullJarStep(benchmark::State& state) {
    const Game start = full_jar(state.range(0) == 1);
    Game game = start;
    for (auto _ : state) {
        state.PauseTiming();
        game = start;
        game.settle = 0;
        state.ResumeTiming();
        game.update(fruitmerge::kStep);
        benchmark::DoNotOptimize(game.fruits.data());
    }
    state.counters["fruits"] = static_cast<double>(start.fruits.size());
}
BENCHMARK(BM_FullJarStep)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

#ifdef FRUITMERGE_BENCH_BOX2D
// The same jar in the reference engine, one metre to 100 board units, y upwards: the same 160
// fruits as circles of the same radii and masses, the same gravity, restitution (and no bounce below
// two steps of gravity), friction between fruits and none against the walls, the same damping, one
// step of 1/120 s with 6 velocity passes as the game's 6 contact passes and 3 position passes (the
// reference's own count; argument 8: its default of 8 velocity passes), settled for two seconds,
// never sleeping. Its polygons hold at most 8 points, the game's outlines 12: hence circles.
void BM_ReferenceFullJarStep(benchmark::State& state) {
    const Game jar = full_jar(true);
    constexpr float scale = 0.01F;
    b2World world(b2Vec2(0, -896 * scale));
    world.SetAllowSleeping(false);
    b2BodyDef walls_def;
    b2Body* walls = world.CreateBody(&walls_def);
    const float width = static_cast<float>(fruitmerge::kWidth) * scale;
    const float floor = -static_cast<float>(fruitmerge::kDepth) * scale, top = 20;
    const std::array<std::array<b2Vec2, 2>, 3> faces = {{{b2Vec2(0, top), b2Vec2(0, floor)},
                                                         {b2Vec2(width, floor), b2Vec2(width, top)},
                                                         {b2Vec2(0, floor), b2Vec2(width, floor)}}};
    for (const auto& face : faces) {
        b2EdgeShape edge;
        edge.SetTwoSided(face[0], face[1]);
        b2FixtureDef fixture;
        fixture.shape = &edge;
        fixture.friction = 0;
        fixture.restitution = 0.06F;
        walls->CreateFixture(&fixture);
    }
    for (const Fruit& fruit : jar.fruits) {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position.Set(static_cast<float>(fruit.p.x) * scale, -static_cast<float>(fruit.p.y) * scale);
        def.linearDamping = 0.1F;
        def.angularDamping = 0.6F;
        b2Body* body = world.CreateBody(&def);
        const double r = fruitmerge::radius_of(fruit.kind) * scale;
        b2CircleShape circle;
        circle.m_radius = static_cast<float>(r);
        b2FixtureDef fixture;
        fixture.shape = &circle;
        fixture.density = static_cast<float>(fruitmerge::mass_of(fruit.kind) / (3.141592653589793 * r * r));
        fixture.friction = 0.35F;
        fixture.restitution = 0.06F;
        fixture.restitutionThreshold = static_cast<float>(2 * fruitmerge::kGravityStep * scale);
        body->CreateFixture(&fixture);
    }
    const auto velocity_passes = static_cast<int32>(state.range(0));
    const auto step = static_cast<float>(fruitmerge::kStep);
    for (int s = 0; s < 240; ++s) world.Step(step, velocity_passes, 3);
    for (auto _ : state) {
        world.Step(step, velocity_passes, 3);
        benchmark::DoNotOptimize(world.GetBodyList());
    }
    state.counters["fruits"] = static_cast<double>(world.GetBodyCount() - 1);
    state.counters["contacts"] = static_cast<double>(world.GetContactCount());
}
BENCHMARK(BM_ReferenceFullJarStep)->Arg(6)->Arg(8)->Unit(benchmark::kMicrosecond);
#endif

void BM_DrawBoard(benchmark::State& state) {
    qel_localization::set_locale("en");
    Game game = full_jar();
    for (Fruit& fruit : game.fruits) fruit.overflow = 0.2;
    for (int i = 0; i < 8; ++i) game.bursts.push_back({{90.0 * i, 400}, static_cast<std::uint64_t>(i), 0.2});
    const fruitmerge::Sheet sheet = qel_core::image::Image(1, {});
    gamekit::bench::time_frame(state, [&](qel_pieces::canvas::Painter& painter, double width, double height) {
        fruitmerge::draw_board(game, painter, sheet, width, height);
    });
}
BENCHMARK(BM_DrawBoard)->Apply(gamekit::bench::frame_sizes);

// A store like a long-used program's: every game's saved game, settings and records, this game's
// own save holding a full jar with a full undo history.
void fill_store(const Game& jar) {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "quindle-fruitmerge-bench";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    setenv("QEL_PREFS_DIR", dir.c_str(), 1);
    setenv("QEL_APP_ID", "fruitmerge-bench", 1);
    const std::string filler(1500, 'x');
    for (int game = 0; game < 25; ++game) {
        const std::string key = "game" + std::to_string(game);
        qel_part_preferences::set("save." + key + ".v2", "{\"board\":\"" + filler + "\"}");
        qel_part_preferences::set("save." + key + ".settings",
                                  R"({"sounds":true,"vibrations":true,"instructions_shown":true})");
        qel_part_preferences::set("save." + key + ".best", "1234");
    }
    Game saved = jar;
    for (int i = 0; i < 32; ++i) saved.history.push_back({jar.fruits, 0, jar.next, jar.seed});
    gamekit::store(fruitmerge::kSaveKey, saved);
}

void BM_UpdateStoringTheBest(benchmark::State& state) {
    Game jar = full_jar();
    fill_store(jar);
    // Two mergeable fruits just touching, so every update merges once and raises the best.
    Game start = Game::create(1, jar.shapes);
    Fruit a;
    a.p = {300, 870};
    Fruit b = a;
    b.p = {330, 870};
    start.fruits = {a, b};
    for (auto _ : state) {
        state.PauseTiming();
        Game game = start;
        game.best = 0;
        state.ResumeTiming();
        fruitmerge::Update update = game.update(fruitmerge::kStep);
        if (update.best_raised) fruitmerge::store_best(game.best);
        benchmark::DoNotOptimize(update.cues.data());
    }
}
BENCHMARK(BM_UpdateStoringTheBest)->Unit(benchmark::kMicrosecond);

// Seeded games of every drop pattern of the jar's tests, FRUITMERGE_BENCH_GAMES of each (100 unless
// set: 500 games), played on four threads: the longest any pile took to sleep after its last drop or
// merge, and the most a step with neither raised the jar's energy beyond rounding.
void BM_DropPatternsFallAsleep(benchmark::State& state) {
    std::uint64_t games = 100;
    if (const char* text = std::getenv("FRUITMERGE_BENCH_GAMES")) games = std::strtoull(text, nullptr, 10);
    const fruitmerge::Shapes shapes = outlines();
    namespace patterns = fruitmerge::patterns;
    constexpr std::size_t kinds = std::size(patterns::kPatterns);
    for (auto _ : state) {
        std::vector<patterns::Outcome> outcomes(kinds * games);
        std::vector<std::thread> threads;
        for (std::size_t t = 0; t < 4; ++t) {
            threads.emplace_back([&, t] {
                for (std::size_t k = t; k < outcomes.size(); k += 4) {
                    outcomes[k] = patterns::play(patterns::kPatterns[k % kinds], k / kinds + 1, shapes);
                }
            });
        }
        for (std::thread& thread : threads) thread.join();
        for (std::size_t p = 0; p < kinds; ++p) {
            double slowest = 0, rise = -1e300, settled_rise = -1e300, moving = 0;
            std::size_t finished = 0;
            for (std::size_t k = p; k < outcomes.size(); k += kinds) {
                const patterns::Outcome& o = outcomes[k];
                slowest = std::fmax(slowest, o.sleep);
                rise = std::fmax(rise, o.rise);
                settled_rise = std::fmax(settled_rise, o.settled_rise);
                moving = std::fmax(moving, o.moving_at_sleep);
                finished += o.finished;
            }
            const std::string name = std::to_string(p);
            state.counters["sleep_max_s_" + name] = slowest;
            state.counters["rise_max_" + name] = rise;
            state.counters["settled_rise_max_" + name] = settled_rise;
            state.counters["moving_at_sleep_" + name] = moving;
            state.counters["finished_" + name] = static_cast<double>(finished);
        }
    }
    state.counters["games"] = static_cast<double>(kinds * games);
}
BENCHMARK(BM_DropPatternsFallAsleep)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
