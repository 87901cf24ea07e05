// Fruit Duel: one update of 24 steps in which a wrong tap's blade strikes the ball (the dense
// strike search and its bisection), within 0.1 ms; the board's draw list at 1280 x 800 with four
// swords swinging and a fruit just cut, within 4 ms; and the sword's raster as the sprites render it
// off the UI thread, per raster width.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

#include "gamekit/bench/frame.hpp"
#include "fruitduel/draw.hpp"
#include "fruitduel/model.hpp"
#include "gamekit/sprites.hpp"

namespace {

using fruitduel::Game;
using fruitduel::ItemKind;

// Four players, the ball shown, player 0 tapped 24 steps before its blade meets the ball.
Game struck_in_the_next_frame() {
    Game game = Game::new_match(4, 99);
    game.item = static_cast<std::uint64_t>(ItemKind::Ball);
    game.item_duration = 3;
    std::vector<fruitduel::BoardEvent> events;
    game.start_swing(0, events);
    for (int k = 0; k < 24; ++k) game.update(fruitduel::STEP);
    return game;
}

void BM_UpdateWithAStrike(benchmark::State& state) {
    const Game start = struck_in_the_next_frame();
    for (auto _ : state) {
        Game game = start;
        std::vector<fruitduel::BoardEvent> events = game.update(0.1);
        benchmark::DoNotOptimize(events.data());
        if (!game.swords[0].hit) state.SkipWithError("the blade never struck the ball");
    }
}
BENCHMARK(BM_UpdateWithAStrike)->Unit(benchmark::kMicrosecond);

void BM_DrawBoardFourSwingsAndACut(benchmark::State& state) {
    Game game = Game::new_match(4, 7);
    game.item = static_cast<std::uint64_t>(ItemKind::Watermelon);
    game.split_age = 0.1;
    game.split_offset = {1.5, 1.6};
    for (std::size_t i = 0; i < 4; ++i) {
        game.swords[i] = {.age = 0.2 + 0.02 * static_cast<double>(i), .active = true};
        game.played[i] = true;
    }
    fruitduel::Images images;
    for (std::uint64_t slot = 0; slot < 20; ++slot) images.emplace_back(qel_core::image::Image(100 + slot, {}));
    gamekit::bench::time_frame(state, [&](qel_pieces::canvas::Painter& painter, double width, double height) {
        fruitduel::draw_board(painter, game, images, width, height);
    });
}
BENCHMARK(BM_DrawBoardFourSwingsAndACut)->Apply(gamekit::bench::frame_sizes);

void BM_SwordRaster(benchmark::State& state) {
    std::ifstream file(FRUITDUEL_SWORD_SVG, std::ios::binary);
    std::vector<std::uint8_t> svg((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (svg.empty()) {
        state.SkipWithError("the sword's source is missing");
        return;
    }
    auto width = static_cast<std::uint32_t>(state.range(0));
    for (auto _ : state) {
        auto png = gamekit::sprites::render_svg(svg, gamekit::sprites::SpriteStyle::Tinted, 0xff6c63, width);
        if (!png) state.SkipWithError("the sword did not render");
        benchmark::DoNotOptimize(png);
    }
}
BENCHMARK(BM_SwordRaster)->Arg(64)->Arg(192)->Arg(384)->Arg(1024)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
