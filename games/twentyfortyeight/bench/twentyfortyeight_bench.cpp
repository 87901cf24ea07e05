// The 2048 model and its drawing: how many whole moves (prepare, commit, slide, spawn, pop) the
// model plays per second, and what one frame's draw list costs at the board's largest load.

#include <benchmark/benchmark.h>

#include <array>

#include "gamekit/bench/frame.hpp"
#include "qel_localization/localizer.hpp"
#include "qel_pieces/canvas.hpp"
#include "twentyfortyeight/draw.hpp"
#include "twentyfortyeight/model.hpp"

namespace {

using twentyfortyeight::Direction;
using twentyfortyeight::Game;
using twentyfortyeight::Phase;

constexpr std::array<Direction, 4> kOrder = {Direction::Left, Direction::Down, Direction::Right, Direction::Up};

// One move as the arrow key makes it, played to the end of its pop; a lost game starts over.
void BM_ModelMoves(benchmark::State& state) {
    Game game = Game::fresh(42);
    std::size_t turn = 0;
    for (auto _ : state) {
        game.cancel_drag();
        game.drag(kOrder[turn++ % kOrder.size()], 1.0);
        game.release();
        while (game.phase != Phase::Idle) game.tick(0.05);
        game.events.clear();
        if (game.over) game.restart(twentyfortyeight::Difficulty::Normal);
        benchmark::DoNotOptimize(game.grid);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_ModelMoves);

// A frame in the middle of the slide of a full board whose every pair merges: 16 empty cells and
// 16 moving tiles with their numbers, on a large window's canvas.
void BM_DrawSlidingFullBoard(benchmark::State& state) {
    qel_localization::set_locale("en");
    Game game;
    game.grid = {2, 2, 4, 4, 8, 8, 16, 16, 32, 32, 64, 64, 128, 128, 256, 256};
    game.drag(Direction::Left, 1.0);
    game.release();
    game.anim_t = 0.5;
    gamekit::bench::time_frame(state, [&](qel_pieces::canvas::Painter& painter, double width, double height) {
        twentyfortyeight::draw_board(game, painter, width, height);
    });
}
BENCHMARK(BM_DrawSlidingFullBoard)->Apply(gamekit::bench::frame_sizes);

}  // namespace

BENCHMARK_MAIN();
