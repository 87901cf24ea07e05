// Fruit Merge: one fixed step of the fullest jar (160 fruits with the shipped outlines; at most 1 ms),
// the board's draw list at 1280 × 800 (at most 4 ms), and an update that raises the best and stores
// it into a store that holds every game's saves.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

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
Game full_jar() {
    Game game = Game::create(0x9e3779b97f4a7c15ULL, outlines());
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

void BM_FullJarStep(benchmark::State& state) {
    const Game start = full_jar();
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
BENCHMARK(BM_FullJarStep)->Unit(benchmark::kMicrosecond);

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

}  // namespace

BENCHMARK_MAIN();
