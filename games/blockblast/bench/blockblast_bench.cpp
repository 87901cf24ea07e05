// Block Blast: the tray refill, which runs inside a drop on the UI thread, and the draw list of the
// busiest frame. Goals: at most 4 ms for the worst Easy refill (20 candidate sets, each allowed
// 20,000 trial placements) and at most 4 ms for the frame of a perfect clear (90 confetti, the
// shards of 15 cleared cells) at 1280 × 800.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <vector>

#include "gamekit/bench/frame.hpp"
#include "blockblast/draw.hpp"
#include "blockblast/model.hpp"
#include "blockblast/view.hpp"

namespace {

using namespace blockblast;

// Four posts at rows and columns 2 and 5: every 3 × 3 block holds one, so a dot, a dot and "sq3"
// never go down together and the search tries every pair of dot positions (3,600 trials).
Grid posts() {
    Grid grid{};
    for (int r : {2, 5}) {
        for (int c : {2, 5}) grid[static_cast<std::size_t>(r * 8 + c)].filled = 1;
    }
    return grid;
}

// The bound of one Easy refill: twenty candidate sets, each spending its whole budget.
void BM_EasyRefillBound(benchmark::State& state) {
    const Grid grid = posts();
    const std::array<std::uint32_t, 3> shapes = {0, 0, 10};
    std::uint64_t trials = 0;
    for (auto _ : state) {
        for (int set = 0; set < 20; ++set) {
            std::uint32_t budget = kSearchBudget;
            while (budget > 0) {
                const std::uint32_t before = budget;
                benchmark::DoNotOptimize(sequence_fits(grid, shapes, budget));
                trials += before - budget;
            }
        }
    }
    state.counters["trials_per_refill"] =
        benchmark::Counter(static_cast<double>(trials) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_EasyRefillBound)->Unit(benchmark::kMillisecond);

// Crowded boards at rest (no full line), 38 to 57 cells filled, with something still fitting.
std::vector<Grid> crowded_boards() {
    std::vector<Grid> boards;
    std::uint64_t noise = 0x5eed;
    while (boards.size() < 256) {
        Grid grid{};
        noise = xorshift(noise);
        const std::uint64_t density = 38 + noise % 20;
        for (Cell& cell : grid) {
            noise = xorshift(noise);
            cell.filled = noise % 64 < density ? 1 : 0;
        }
        for (std::uint32_t r : full_rows(grid)) grid[r * 8 + noise % 8].filled = 0;
        for (std::uint32_t c : full_columns(grid)) grid[(noise >> 8) % 8 * 8 + c].filled = 0;
        if (!fitting_shapes(grid).empty()) boards.push_back(grid);
    }
    return boards;
}

// Real Easy refills over crowded boards, one board per iteration.
void BM_EasyRefillCrowded(benchmark::State& state) {
    const std::vector<Grid> boards = crowded_boards();
    std::size_t at = 0;
    for (auto _ : state) {
        Game game = Game::create(1, Difficulty::Easy);
        game.grid = boards[at++ % boards.size()];
        game.rng = at * 2 + 1;
        game.refill_tray();
        benchmark::DoNotOptimize(game.tray);
    }
}
BENCHMARK(BM_EasyRefillCrowded)->Unit(benchmark::kMicrosecond);

// The board where only dots fit: twenty sets fail, then the built deal.
void BM_EasyRefillCheckerboard(benchmark::State& state) {
    Grid grid{};
    for (std::size_t i = 0; i < 64; ++i) grid[i].filled = (i / 8 + i % 8) % 2 == 0;
    std::uint64_t seed = 1;
    for (auto _ : state) {
        Game game = Game::create(1, Difficulty::Easy);
        game.grid = grid;
        game.rng = seed += 2;
        game.refill_tray();
        benchmark::DoNotOptimize(game.tray);
    }
}
BENCHMARK(BM_EasyRefillCheckerboard)->Unit(benchmark::kMicrosecond);

std::string no_text(std::string_view key, std::optional<std::int64_t>) { return std::string(key); }

// A dot that completes row 3 and column 4 and empties the board: 15 cells of shards, 90 confetti.
void BM_PerfectClearFrame(benchmark::State& state) {
    Game game = Game::create(3, Difficulty::Normal);
    game.grid = Grid{};
    for (int i = 0; i < 8; ++i) {
        if (i != 4) game.grid[static_cast<std::size_t>(3 * 8 + i)] = Cell{1, static_cast<std::uint8_t>(i)};
        if (i != 3) game.grid[static_cast<std::size_t>(i * 8 + 4)] = Cell{1, static_cast<std::uint8_t>(i)};
    }
    game.tray = {Piece{0, 5}, Piece{10, 1}, Piece{25, 2}};
    BoardView view = BoardView::at_rest(game, 99);
    const gamekit::bench::LogicalSize size = gamekit::bench::logical_size(state);
    view.layout = Layout::of(size.width, size.height);
    view.appear_clocks = {kAppearTime, kAppearTime, kAppearTime};
    view.hold = Hold::Keyboard;
    view.key_row = 3;
    view.key_col = 4;
    update_preview(view);
    const DropOutcome outcome = drop_piece(view, no_text);
    if (outcome.kind != DropKind::Placed || !outcome.placement->perfect || outcome.placement->cleared.size() != 15) {
        state.SkipWithError("the setup is not a perfect clear of 15 cells");
        return;
    }
    tick(view, 0.12);  // the first shards are flying, the flashes ringing
    gamekit::bench::time_frame(
        state, [&](qel_pieces::canvas::Painter& painter, double, double) { paint_board(painter, view); });
    state.counters["shards"] = static_cast<double>(view.shards.size());
    state.counters["confetti"] = static_cast<double>(view.particles.size());
}
BENCHMARK(BM_PerfectClearFrame)->Apply(gamekit::bench::frame_sizes);

}  // namespace

BENCHMARK_MAIN();
