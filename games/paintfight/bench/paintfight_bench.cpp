// Paint Fight against its budgets: one call of the step with four riders (12 fixed steps and the
// area count) within 0.5 ms; one star splash within 2 ms; the arena's draw list at 1280 × 800 for a
// late round's striped grid within 4 ms; and the replay of that list onto a cairo surface beside
// plain cairo filling the same rectangles, which the canvas should not exceed; the draw list with
// its replay by a canvas that keeps its layers, at 1920 × 1080 and 1280 × 800 (together within
// 4 ms); and what the home tile draws live over its still floor at the tile's side, its list and
// its replay.

#include <benchmark/benchmark.h>

#include <cairo.h>

#include <array>
#include <utility>

#include "gamekit/bench/frame.hpp"
#include "paintfight/draw.hpp"
#include "paintfight/model.hpp"
#include "qel/cairo_handles.hpp"
#include "qel_spec/lower.hpp"
#include "qel_raster/replay.hpp"

namespace {

using paintfight::Game;

constexpr double kWidth = 1280;
constexpr double kHeight = 800;

// Four riders in play, every stick held, a third of the grid painted.
Game running_round() {
    Game game = Game::create(4);
    game.countdown = 0;
    game.elapsed = 20;
    for (std::size_t cell = 0; cell < paintfight::CELL_COUNT; cell += 3) game.paint[cell] = (cell / 7) % 5;
    return game;
}

// A late round: narrow stripes of all four colours, so every row holds many runs.
Game striped_round() {
    Game game = Game::create(4);
    game.countdown = 0;
    game.elapsed = 44;
    for (std::size_t r = 0; r < paintfight::GRID_ROWS; ++r) {
        for (std::size_t c = 0; c < paintfight::GRID_COLUMNS; ++c) {
            game.paint[r * paintfight::GRID_COLUMNS + c] = static_cast<std::uint8_t>(((c + r) / 3) % 5);
        }
    }
    paintfight::count_area(game);
    return game;
}

void BM_StepFourRiders(benchmark::State& state) {
    const Game start = running_round();
    const paintfight::Sticks sticks = {gamekit::Vec2{1, 0}, gamekit::Vec2{0, 1}, gamekit::Vec2{-1, 0},
                                       gamekit::Vec2{0, -1}};
    Game game = start;
    for (auto _ : state) {
        state.PauseTiming();
        game = start;
        state.ResumeTiming();
        game.step(sticks, 0.1);
        benchmark::DoNotOptimize(game.scores.data());
    }
}
BENCHMARK(BM_StepFourRiders)->Unit(benchmark::kMicrosecond);

void BM_StarSplash(benchmark::State& state) {
    Game game = running_round();
    std::size_t owner = 0;
    for (auto _ : state) {
        paintfight::splash(game, {180, 280}, owner);
        owner = (owner + 1) % 4;
        benchmark::DoNotOptimize(game.paint.data());
    }
}
BENCHMARK(BM_StarSplash)->Unit(benchmark::kMicrosecond);

void BM_DrawArenaList(benchmark::State& state) {
    const Game game = striped_round();
    std::size_t commands = 0;
    for (auto _ : state) {
        qel_pieces::canvas::Painter painter;
        paintfight::draw_arena(painter, game, {}, std::nullopt, kWidth, kHeight);
        commands = painter.commands.size();
        benchmark::DoNotOptimize(painter.commands.data());
    }
    state.counters["commands"] = static_cast<double>(commands);
}
BENCHMARK(BM_DrawArenaList)->Unit(benchmark::kMicrosecond);

void BM_ReplayArenaList(benchmark::State& state) {
    const Game game = striped_round();
    qel_pieces::canvas::Painter painter;
    paintfight::draw_arena(painter, game, {}, std::nullopt, kWidth, kHeight);
    const qel_spec::DrawList list = qel_spec::lower_canvas(painter.commands);
    qel::CairoSurface surface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(kWidth), static_cast<int>(kHeight)));
    for (auto _ : state) {
        qel::CairoContext cr(cairo_create(surface.get()));
        qel_raster::replay_draw_list(cr.get(), list.ops, list.strings, 1);
        cairo_surface_flush(surface.get());
    }
    state.counters["records"] = static_cast<double>(list.record_count());
}
BENCHMARK(BM_ReplayArenaList)->Unit(benchmark::kMicrosecond);

// The late round as a player sees it at 1920 × 1080 and 1280 × 800 (argument 0 or 1): its draw list
// lowered as the canvas lowers it, and its replay by a canvas that keeps its layers, in the frames
// that cost differently:
//   - playing: four riders each lay a little paint every frame, each in a band of rows of its own;
//   - still: no paint laid since the last frame (the countdown, a rider standing);
// and each also as the frame whose canvas keeps nothing yet (a new screen, a resize, a theme change).
constexpr std::array<std::array<double, 2>, 2> kScreens = {{{1920, 1080}, {1280, 800}}};

enum class Frame { Playing, Still };

Game frame_game(Frame frame, std::size_t n) {
    Game game = striped_round();
    if (frame != Frame::Playing || n % 2 == 0) return game;
    // Four brushes of 5 × 5 cells, far apart.
    for (const auto& [column, row] :
         {std::pair{20U, 30U}, std::pair{150U, 90U}, std::pair{60U, 170U}, std::pair{120U, 250U}}) {
        for (std::size_t r = row; r < row + 5; ++r) {
            for (std::size_t c = column; c < column + 5; ++c) game.paint[r * paintfight::GRID_COLUMNS + c] = 1;
        }
    }
    return game;
}

void BM_DrawAndLowerTheLateRound(benchmark::State& state) {
    const auto [width, height] = kScreens[static_cast<std::size_t>(state.range(0))];
    const Game game = striped_round();
    for (auto _ : state) {
        qel_pieces::canvas::Painter painter;
        paintfight::draw_arena(painter, game, {}, std::nullopt, width, height);
        benchmark::DoNotOptimize(qel_spec::lower_canvas(painter.commands));
    }
}
BENCHMARK(BM_DrawAndLowerTheLateRound)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void replay_frames(benchmark::State& state, Frame frame) {
    gamekit::bench::time_frame(
        state, [&](qel_pieces::canvas::Painter& painter, double width, double height, std::size_t n) {
            paintfight::draw_arena(painter, frame_game(frame, n), {}, std::nullopt, width, height);
        });
}

void BM_ReplayTheLateRoundPlaying(benchmark::State& state) { replay_frames(state, Frame::Playing); }
void BM_ReplayTheLateRoundStill(benchmark::State& state) { replay_frames(state, Frame::Still); }
BENCHMARK(BM_ReplayTheLateRoundPlaying)->Apply(gamekit::bench::frame_sizes);
BENCHMARK(BM_ReplayTheLateRoundStill)->Apply(gamekit::bench::frame_sizes);

// The late round through a resize of the window: the first frames at the new size, whose canvas
// kept its layers at the other one.
void BM_ReplayTheLateRoundPlayingAfterResize(benchmark::State& state) {
    gamekit::bench::time_frames_after_resize(
        state, [&](qel_pieces::canvas::Painter& painter, double width, double height, std::size_t n) {
            paintfight::draw_arena(painter, frame_game(Frame::Playing, n), {}, std::nullopt, width, height);
        });
}
BENCHMARK(BM_ReplayTheLateRoundPlayingAfterResize)->Apply(gamekit::bench::resize_sizes);

// The same runs filled with cairo directly: what the replay is measured against.
void BM_PlainCairoRuns(benchmark::State& state) {
    const Game game = striped_round();
    const std::optional<gamekit::arena::Fit> fit = gamekit::arena_input::fit(kWidth, kHeight);
    qel::CairoSurface surface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(kWidth), static_cast<int>(kHeight)));
    const double s = fit->scale;
    for (auto _ : state) {
        qel::CairoContext cr(cairo_create(surface.get()));
        for (std::size_t r = 0; r < paintfight::GRID_ROWS; ++r) {
            std::size_t c = 0;
            while (c < paintfight::GRID_COLUMNS) {
                const std::uint8_t value = game.paint[r * paintfight::GRID_COLUMNS + c];
                std::size_t end = c + 1;
                while (end < paintfight::GRID_COLUMNS && game.paint[r * paintfight::GRID_COLUMNS + end] == value) ++end;
                if (value > 0) {
                    const gamekit::Rgba colour = gamekit::PLAYER_COLORS[value - 1];
                    cairo_set_source_rgba(cr.get(), colour.red, colour.green, colour.blue, colour.alpha);
                    cairo_rectangle(cr.get(), fit->x + 2 * static_cast<double>(c) * s,
                                    fit->y + 2 * static_cast<double>(r) * s,
                                    (2 * static_cast<double>(end - c) + 0.3) * s, 2.3 * s);
                    cairo_fill(cr.get());
                }
                c = end;
            }
        }
        cairo_surface_flush(surface.get());
    }
}
BENCHMARK(BM_PlainCairoRuns)->Unit(benchmark::kMicrosecond);

}  // namespace

void BM_TileOverTheFloor(benchmark::State& state) {
    const Game snapshot = paintfight::tile_snapshot();
    const paintfight::Image sheet(1, {});
    constexpr double kSide = 134;
    qel::CairoSurface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSide, kSide));
    std::size_t commands = 0;
    for (auto _ : state) {
        qel_pieces::canvas::Painter painter;
        paintfight::draw_tile_over_floor(painter, snapshot, sheet, kSide, kSide);
        commands = painter.commands.size();
        const qel_spec::DrawList list = qel_spec::lower_canvas(painter.commands);
        qel::CairoContext cr(cairo_create(surface.get()));
        qel_raster::replay_draw_list(cr.get(), list.ops, list.strings, 1);
        cairo_surface_flush(surface.get());
    }
    state.counters["commands"] = static_cast<double>(commands);
}
BENCHMARK(BM_TileOverTheFloor)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
