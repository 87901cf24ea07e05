// Breakout: one physics step with nine balls on fire over a full wall (at most 50 µs), and the draw
// lists of a busy frame at 1280 × 800: the moving layer alone (at most 1 ms) and every layer
// (background, bricks, moving; at most 4 ms together).

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>

#include "gamekit/bench/frame.hpp"
#include "breakout/draw.hpp"
#include "breakout/model.hpp"

namespace {

// A full level-4 wall on a 1280 × 800 field (or another), nine balls under the wall moving up on fire.
breakout::Game busy_game(double width = 1280, double height = 800) {
    breakout::Game game = breakout::Game::create(0x9e3779b97f4a7c15ULL);
    game.resize(width, height);
    game.start_level(4);
    game.launched = true;
    game.fire_timer = 8;
    game.ball = {640, 420, 60, -400};
    for (std::size_t i = 0; i < breakout::kMaxExtraBalls; ++i) {
        double x = 100 + 130 * static_cast<double>(i);
        game.extra_balls.push_back({x, 400, i % 2 == 0 ? 120.0 : -120.0, -380});
    }
    return game;
}

void BM_StepNineBallsOnFire(benchmark::State& state) {
    const breakout::Game start = busy_game();
    breakout::Game game = start;
    for (auto _ : state) {
        // Each run starts from the same full wall, copied outside the timing.
        state.PauseTiming();
        game = start;
        state.ResumeTiming();
        game.step(1.0 / 60);
        benchmark::DoNotOptimize(game.score);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StepNineBallsOnFire)->Unit(benchmark::kMicrosecond);

// A frame in mid-play: the balls have broken into the wall, sparks, popups and capsules fly.
breakout::Game mid_play(double width = 1280, double height = 800) {
    breakout::Game game = busy_game(width, height);
    for (int i = 0; i < 45; ++i) game.step(1.0 / 60);
    game.wide_timer = 9;
    game.slow_timer = 4;
    game.combo = 3;
    for (int k = 0; k < 6; ++k)
        game.power_ups.push_back({100.0 + 150 * k, 500, static_cast<breakout::PowerKind>(k % 5)});
    return game;
}

void BM_MovingLayer(benchmark::State& state) {
    const breakout::Game game = mid_play();
    const breakout::LaunchHints hints{"TAP TO LAUNCH", "DRAG TO MOVE PADDLE"};
    for (auto _ : state) {
        qel_pieces::canvas::Painter painter;
        breakout::paint_moving(game, painter, hints);
        benchmark::DoNotOptimize(painter.commands.data());
    }
    state.counters["commands"] = [&] {
        qel_pieces::canvas::Painter painter;
        breakout::paint_moving(game, painter, hints);
        return static_cast<double>(painter.commands.size());
    }();
}
BENCHMARK(BM_MovingLayer)->Unit(benchmark::kMicrosecond);

void BM_AllLayers(benchmark::State& state) {
    const breakout::Game game = mid_play();
    const breakout::LaunchHints hints{"TAP TO LAUNCH", "DRAG TO MOVE PADDLE"};
    for (auto _ : state) {
        qel_pieces::canvas::Painter background;
        breakout::paint_background(background, 1280, 800);
        qel_pieces::canvas::Painter bricks;
        breakout::paint_bricks(game, bricks);
        qel_pieces::canvas::Painter moving;
        breakout::paint_moving(game, moving, hints);
        benchmark::DoNotOptimize(background.commands.data());
        benchmark::DoNotOptimize(bricks.commands.data());
        benchmark::DoNotOptimize(moving.commands.data());
    }
}
BENCHMARK(BM_AllLayers)->Unit(benchmark::kMicrosecond);

// What the player waits for at each frame: the moving layer drawn and replayed, the wall's and the
// backdrop's canvases kept as they were; and the frame a brick breaks, which redraws the wall too.
breakout::Game frame_game(const benchmark::State& state) {
    const gamekit::bench::LogicalSize size = gamekit::bench::logical_size(state);
    return mid_play(size.width, size.height);
}

void BM_MovingFrame(benchmark::State& state) {
    const breakout::Game game = frame_game(state);
    const breakout::LaunchHints hints{"TAP TO LAUNCH", "DRAG TO MOVE PADDLE"};
    gamekit::bench::time_frame(state, [&](qel_pieces::canvas::Painter& painter, double, double) {
        breakout::paint_moving(game, painter, hints);
    });
}
BENCHMARK(BM_MovingFrame)->Apply(gamekit::bench::frame_sizes);

// Every other frame a brick of the wall's middle row is gone, as when the ball breaks it: that
// row's picture is painted anew, the others' kept.
void BM_BrickBreakingFrame(benchmark::State& state) {
    const breakout::Game game = frame_game(state);
    breakout::Game broken = game;
    for (std::size_t i = 4 * breakout::kColumns; i < 5 * breakout::kColumns; ++i) {
        if (broken.bricks[i].hp == 0) continue;
        broken.bricks[i].hp = 0;
        break;
    }
    const breakout::LaunchHints hints{"TAP TO LAUNCH", "DRAG TO MOVE PADDLE"};
    gamekit::bench::time_frame(state, [&](qel_pieces::canvas::Painter& painter, double, double, std::size_t n) {
        const breakout::Game& shown = n == 0 ? game : broken;
        breakout::paint_bricks(shown, painter);
        breakout::paint_moving(shown, painter, hints);
    });
}
BENCHMARK(BM_BrickBreakingFrame)->Apply(gamekit::bench::frame_sizes);

}  // namespace

BENCHMARK_MAIN();
