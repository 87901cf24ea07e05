// Dots and Boxes: the computer's slowest choice (every free line gives boxes away, on a board that
// is one snaking chain of all 25 boxes, so each of the 26 greedy simulations collects the whole
// chain), goal at most 1 ms on the UI thread; the board's draw list at 1280 × 800, goal at most
// 1 ms; and the computer's strength against a player drawing uniformly random free lines over 1,000
// seeded matches (counter "computer_wins", goal at least 0.95).

#include <benchmark/benchmark.h>

#include <cstddef>

#include <cstdint>
#include <optional>
#include <vector>

#include "gamekit/bench/frame.hpp"
#include "dotsboxes/draw.hpp"
#include "dotsboxes/model.hpp"
#include "qel_localization/localizer.hpp"

namespace {

using dotsboxes::Game;

// One chain through every box: along row 0 to the right, down at the right end, back along row 1,
// down at the left end, and so on, open at both ends (the left side of box 0, the right side of box
// 24). Every box has two sides drawn and two free.
Game snake() {
    Game game = Game::create(1, 9);
    game.edges.fill(0);
    std::vector<std::uint32_t> passages = {30, 59};
    for (std::uint32_t row = 0; row < 5; ++row) {
        for (std::uint32_t column = 1; column <= 4; ++column) passages.push_back(30 + 6 * row + column);
        if (row < 4) passages.push_back(5 * (row + 1) + (row % 2 == 0 ? 4 : 0));
    }
    for (std::uint32_t edge : passages) game.edges[edge] = dotsboxes::kFree;
    game.turn = 1;
    game.delay = 0;
    return game;
}

void BM_ComputerWorstChoice(benchmark::State& state) {
    const Game board = snake();
    for (auto _ : state) {
        Game game = board;
        std::optional<std::uint32_t> edge = game.computer_edge();
        benchmark::DoNotOptimize(edge);
    }
    state.counters["giveaway"] = benchmark::Counter(static_cast<double>(board.giveaway(33)));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ComputerWorstChoice)->Unit(benchmark::kMicrosecond);

void BM_BoardFrame(benchmark::State& state) {
    qel_localization::set_locale("en");
    Game game = Game::create(4, 3);
    for (std::uint32_t edge = 0; edge < 40; edge += 3) {
        game.delay = 0;
        game.play_edge(edge);
    }
    // Two frames of the last line's growth in turn, a sixtieth of a second apart.
    Game next = game;
    game.pulse = 0.1;
    next.pulse = 0.1 + 1.0 / 60;
    gamekit::bench::time_frame(
        state, [&](qel_pieces::canvas::Painter& painter, double width, double height, std::size_t frame) {
            dotsboxes::draw_board(painter, frame == 0 ? game : next, width, height);
        });
}
BENCHMARK(BM_BoardFrame)->Apply(gamekit::bench::frame_sizes);

// The share of 1,000 seeded matches the computer wins against uniformly random lines.
void BM_StrengthAgainstRandom(benchmark::State& state) {
    double share = 0;
    for (auto _ : state) {
        std::uint32_t wins = 0;
        for (std::uint64_t seed = 1; seed <= 1000; ++seed) {
            Game game = Game::create(1, seed * 0x9E3779B97F4A7C15ull);
            std::uint64_t person = dotsboxes::xorshift(seed + 0x5DEECE66Dull);
            while (!game.finished) {
                game.tick(0.7);
                if (game.finished || game.turn != 0) continue;
                std::vector<std::uint32_t> free;
                for (std::uint32_t edge = 0; edge < dotsboxes::kEdges; ++edge) {
                    if (game.edges[edge] == dotsboxes::kFree) free.push_back(edge);
                }
                person = dotsboxes::xorshift(person);
                game.play_edge(free[person % free.size()]);
            }
            wins += game.scores[1] > game.scores[0] ? 1 : 0;
        }
        share = wins / 1000.0;
    }
    state.counters["computer_wins"] = benchmark::Counter(share);
}
BENCHMARK(BM_StrengthAgainstRandom)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
