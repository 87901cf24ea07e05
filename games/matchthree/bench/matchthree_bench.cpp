// Match Three: swaps resolved per second over seeded legal swaps on every level (each the first
// legal swap of a freshly dealt board, cascades and refills included), and the whole cascade of the
// heaviest swaps: two rainbows, which clear the whole board, and a rainbow with a wrapped candy,
// which turns a colour into wrapped candies that go off in a chain. One swap must resolve within
// 1 ms; the slowest of the prepared swaps is reported as `slowest_us` (each swap timed a few times
// and its fastest run kept, so that a busy machine's pauses do not count). And the board's draw list
// for one frame at 1280 × 800: a full jewels board in a clear step with 260 particles, shimmer and
// twinkles, a full jewels board idling, the candies falling after a clear, and a stones board
// under its tide; each must stay within 4 ms.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "gamekit/bench/frame.hpp"
#include "matchthree/model.hpp"
#include "matchthree/screen.hpp"

namespace {

struct Prepared {
    matchthree::Game game;
    std::size_t a = 0;
    std::size_t b = 0;
};

std::vector<Prepared> seeded_swaps(std::uint64_t level, std::size_t count) {
    std::vector<Prepared> swaps;
    for (std::uint64_t seed = 1; swaps.size() < count; ++seed) {
        matchthree::Game game = matchthree::Game::new_level(level, seed * 0x9e3779b97f4a7c15ull);
        auto swap = game.find_move();
        if (!swap) continue;
        swaps.push_back({game, swap->second, swap->first});
    }
    return swaps;
}

// The slowest swap's resolution in microseconds, each swap's best of five runs.
double slowest_us(const std::vector<Prepared>& swaps) {
    double slowest = 0;
    for (const Prepared& prepared : swaps) {
        double best = 1e12;
        for (int run = 0; run < 5; ++run) {
            matchthree::Game game = prepared.game;
            auto start = std::chrono::steady_clock::now();
            matchthree::SwapResult result = game.resolve_swap(prepared.a, prepared.b);
            std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
            benchmark::DoNotOptimize(result);
            best = std::min(best, took.count());
        }
        slowest = std::max(slowest, best);
    }
    return slowest;
}

void BM_ResolveSeededSwaps(benchmark::State& state) {
    const auto level = static_cast<std::uint64_t>(state.range(0));
    const std::vector<Prepared> swaps = seeded_swaps(level, 256);
    std::size_t next = 0;
    std::size_t steps = 0;
    for (auto _ : state) {
        const Prepared& prepared = swaps[next++ % swaps.size()];
        matchthree::Game game = prepared.game;
        matchthree::SwapResult result = game.resolve_swap(prepared.a, prepared.b);
        steps += result.steps.size();
        benchmark::DoNotOptimize(result);
    }
    state.counters["steps"] = benchmark::Counter(static_cast<double>(steps) / static_cast<double>(state.iterations()));
    state.counters["slowest_us"] = slowest_us(swaps);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ResolveSeededSwaps)->DenseRange(0, 5);

void BM_HeaviestCascade(benchmark::State& state) {
    const auto partner = static_cast<matchthree::Special>(state.range(0));
    std::vector<Prepared> boards = seeded_swaps(5, 64);
    for (Prepared& prepared : boards) {
        // Two neighbours in the middle of the Mixed board, above its centre hole.
        prepared.a = matchthree::kColumns * 2 + 3;
        prepared.b = matchthree::kColumns * 2 + 4;
        prepared.game.grid[prepared.a] = matchthree::Candy{0, matchthree::Special::Rainbow};
        prepared.game.grid[prepared.b] = matchthree::Candy{1, partner};
    }
    std::size_t next = 0;
    for (auto _ : state) {
        const Prepared& prepared = boards[next++ % boards.size()];
        matchthree::Game game = prepared.game;
        matchthree::SwapResult result = game.resolve_swap(prepared.a, prepared.b);
        benchmark::DoNotOptimize(result);
    }
    state.counters["slowest_us"] = slowest_us(boards);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HeaviestCascade)
    ->Arg(static_cast<int>(matchthree::Special::Rainbow))
    ->Arg(static_cast<int>(matchthree::Special::Wrapped))
    ->Arg(static_cast<int>(matchthree::Special::Row));

// A screen record over a freshly dealt Classic board, its idle effects run for `seconds`.
std::unique_ptr<matchthree::Screen> drawn_screen(matchthree::Theme theme, double seconds) {
    auto screen = std::make_unique<matchthree::Screen>();
    screen->theme = qel_reactive::Signal<matchthree::Theme>(theme);
    screen->save.borrow_mut()->game = matchthree::Game::new_level(0, 0x5eed);
    matchthree::fx::set_calm(screen->effects, theme == matchthree::Theme::Stones);
    screen->bursts.calm = theme == matchthree::Theme::Stones;
    auto candies = matchthree::idle_candies(screen->save.borrow()->game, 0, matchthree::kCells, theme);
    for (double t = 0; t < seconds; t += 1.0 / 60) matchthree::fx::tick(screen->effects, candies, 1.0 / 60, 7);
    return screen;
}

// Times the board drawn a sixtieth of a second later each frame, its effects ticked on as in a game
// on a 60 Hz screen.
template <class Screen>
void time_frames_at_60_hz(benchmark::State& state, Screen& screen, matchthree::Theme theme) {
    auto candies = matchthree::idle_candies(screen.save.borrow()->game, 0, matchthree::kCells, theme);
    gamekit::bench::time_frame(state, [&](qel_pieces::canvas::Painter& painter, double width, double height) {
        screen.clock += 1.0 / 60;
        matchthree::fx::tick(screen.effects, candies, 1.0 / 60, 7);
        matchthree::draw_board(screen, painter, width, height);
    });
}

void BM_DrawJewelsClear(benchmark::State& state) {
    auto screen = drawn_screen(matchthree::Theme::Jewels, 4);
    matchthree::Game game = screen->save.borrow()->game;
    auto swap = game.find_move();
    matchthree::SwapResult result = game.resolve_swap(swap->first, swap->second);
    for (matchthree::MoveStep& step : result.steps) {
        if (step.kind == matchthree::MoveStepKind::Clear) {
            screen->steps.push_back(step);
            break;
        }
    }
    // The board as full of particles as it gets, kept full: the cells cleared in turn burst again as
    // the oldest particles go out.
    std::size_t cleared = 0;
    auto fill = [&] {
        while (screen->bursts.particles.size() < matchthree::fx::kMaxParticles) {
            matchthree::fx::burst(screen->bursts, {1, 0.5, 0.2, 1}, 0.5 + static_cast<double>(cleared % 7),
                                  0.5 + static_cast<double>(cleared / 7 % 7), 1);
            ++cleared;
        }
    };
    fill();
    matchthree::fx::update(screen->bursts, 0.05);
    // The jewels twinkle, their sparkles orbit and the shimmers play as in a game on a 60 Hz screen;
    // the clearing jewels shrink and the particles fly on a sixtieth of a second further each frame.
    const double duration = matchthree::step_duration(matchthree::MoveStepKind::Clear, false);
    screen->step_time = 0.1;
    auto candies =
        matchthree::idle_candies(screen->save.borrow()->game, 0, matchthree::kCells, matchthree::Theme::Jewels);
    gamekit::bench::time_frame(state, [&](qel_pieces::canvas::Painter& painter, double width, double height) {
        screen->clock += 1.0 / 60;
        screen->step_time = std::fmod(screen->step_time + 1.0 / 60, duration);
        matchthree::fx::tick(screen->effects, candies, 1.0 / 60, 7);
        matchthree::fx::update(screen->bursts, 1.0 / 60);
        fill();
        matchthree::draw_board(*screen, painter, width, height);
    });
    state.counters["particles"] = static_cast<double>(screen->bursts.particles.size());
    qel_pieces::canvas::Painter counted;
    matchthree::draw_board(*screen, counted, 1280, 800);
    state.counters["commands"] = static_cast<double>(counted.commands.size());
}
BENCHMARK(BM_DrawJewelsClear)->Apply(gamekit::bench::frame_sizes);

// A full jewels board idling between moves, its twinkles and shimmers playing: the frame a player
// looks at most of the time.
void BM_DrawJewelsIdle(benchmark::State& state) {
    auto screen = drawn_screen(matchthree::Theme::Jewels, 4);
    time_frames_at_60_hz(state, *screen, matchthree::Theme::Jewels);
}
BENCHMARK(BM_DrawJewelsIdle)->Apply(gamekit::bench::frame_sizes);

// The same board through a resize of the window: the first frames at the new size, whose canvas
// kept its layers at the other one.
void BM_DrawJewelsIdleAfterResize(benchmark::State& state) {
    auto screen = drawn_screen(matchthree::Theme::Jewels, 4);
    auto candies =
        matchthree::idle_candies(screen->save.borrow()->game, 0, matchthree::kCells, matchthree::Theme::Jewels);
    gamekit::bench::time_frames_after_resize(state,
                                             [&](qel_pieces::canvas::Painter& painter, double width, double height) {
                                                 screen->clock += 1.0 / 60;
                                                 matchthree::fx::tick(screen->effects, candies, 1.0 / 60, 7);
                                                 matchthree::draw_board(*screen, painter, width, height);
                                             });
}
BENCHMARK(BM_DrawJewelsIdleAfterResize)->Apply(gamekit::bench::resize_sizes);

// The candies falling after a clear, each frame a sixtieth of a second further into the fall: every
// candy wobbles and those that fall move, each shown from its picture at rest.
void BM_DrawJewelsFall(benchmark::State& state) {
    auto screen = drawn_screen(matchthree::Theme::Jewels, 4);
    matchthree::Game game = screen->save.borrow()->game;
    auto swap = game.find_move();
    matchthree::SwapResult result = game.resolve_swap(swap->first, swap->second);
    for (matchthree::MoveStep& step : result.steps) {
        if (step.kind == matchthree::MoveStepKind::Fall) {
            screen->steps.push_back(step);
            break;
        }
    }
    const double duration = matchthree::step_duration(matchthree::MoveStepKind::Fall, false);
    gamekit::bench::time_frame(state, [&](qel_pieces::canvas::Painter& painter, double width, double height) {
        screen->clock += 1.0 / 60;
        screen->step_time = std::fmod(screen->step_time + 1.0 / 60, duration);
        matchthree::draw_board(*screen, painter, width, height);
    });
    state.counters["moving"] = static_cast<double>(screen->steps.front().shifts.size());
}
BENCHMARK(BM_DrawJewelsFall)->Apply(gamekit::bench::frame_sizes);

void BM_DrawStonesTide(benchmark::State& state) {
    auto screen = drawn_screen(matchthree::Theme::Stones, 6);
    // The tide washes on and wets the stones it reaches.
    time_frames_at_60_hz(state, *screen, matchthree::Theme::Stones);
    state.counters["waves"] = static_cast<double>(screen->effects.waves.size());
}
BENCHMARK(BM_DrawStonesTide)->Apply(gamekit::bench::frame_sizes);

// The stones board under its tide through a resize of the window: the first frames at the new size,
// whose canvas kept its layers, and nothing of the stones' shapes, at the other one.
void BM_DrawStonesTideAfterResize(benchmark::State& state) {
    auto screen = drawn_screen(matchthree::Theme::Stones, 6);
    auto candies =
        matchthree::idle_candies(screen->save.borrow()->game, 0, matchthree::kCells, matchthree::Theme::Stones);
    gamekit::bench::time_frames_after_resize(state,
                                             [&](qel_pieces::canvas::Painter& painter, double width, double height) {
                                                 screen->clock += 1.0 / 60;
                                                 matchthree::fx::tick(screen->effects, candies, 1.0 / 60, 7);
                                                 matchthree::draw_board(*screen, painter, width, height);
                                             });
}
BENCHMARK(BM_DrawStonesTideAfterResize)->Apply(gamekit::bench::resize_sizes);

}  // namespace

BENCHMARK_MAIN();
