// Same Thing: the board's draw list at 1280 × 800 in its busiest frame (16 picture parts, the
// answer's halo on both cards and the rays on the finder's), goal at most 1 ms; and one deal of a
// new pair (46 generator draws), goal at most 2 µs.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <optional>

#include "gamekit/bench/frame.hpp"
#include "qel_localization/localizer.hpp"
#include "samething/draw.hpp"
#include "samething/model.hpp"

namespace {

using samething::Game;

void BM_BoardFrame(benchmark::State& state) {
    qel_localization::set_locale("en");
    Game game = Game::create(2, 17);
    game.scores = {6, 8};
    const auto& card = game.cards[0];
    auto slot = static_cast<std::size_t>(std::find(card.begin(), card.end(), game.answer) - card.begin());
    game.pick(0, slot);
    game.tick(0.2);
    const samething::Sheet sheet = qel_core::image::Image(7, {1024, 512, 1, qel_spec::ImageFormat::Png, true});
    gamekit::bench::time_frame(state, [&](qel_pieces::canvas::Painter& painter, double width, double height) {
        samething::draw_board(painter, game, sheet, width, height);
    });
}
BENCHMARK(BM_BoardFrame)->Apply(gamekit::bench::frame_sizes);

void BM_Deal(benchmark::State& state) {
    Game game = Game::create(1, 5);
    for (auto _ : state) {
        game.deal();
        benchmark::DoNotOptimize(game);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Deal)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
