// Pool: one physics step with all sixteen balls moving (at most 20 µs), a stalled frame that runs
// its twelve steps (at most 0.3 ms), the draw list of a busy table at 1280 × 800 with the guide and
// two balls dropping (at most 4 ms), and that list lowered and replayed onto an image surface: whole,
// and by a canvas that keeps its layers, at 1920 × 1080 and 1280 × 800 (draw list and replay
// together within 4 ms).

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "gamekit/bench/frame.hpp"
#include "pool/draw.hpp"
#include "pool/model.hpp"
#include "pool/play.hpp"
#include "qel/cairo_handles.hpp"
#include "qel_localization/localizer.hpp"
#include "qel_spec/lower.hpp"
#include "qel_raster/replay.hpp"

namespace {

constexpr std::uint64_t kSeed = 0x9e3779b97f4a7c15ULL;

// Every ball spread over the table and rolling in its own direction, none near a pocket.
pool::Game all_moving() {
    pool::Game game = pool::Game::create(2, kSeed);
    for (std::uint32_t n = 0; n < pool::kBallCount; ++n) {
        const double row = n / 4;
        const double column = n % 4;
        pool::Ball& ball = game.balls[n];
        ball.pos = {75 + 70 * column, 110 + 95 * row};
        const double angle = 0.7 * n + 0.3;
        ball.velocity = {260 * std::cos(angle), 260 * std::sin(angle)};
        ball.orientation = pool::roll(pool::kIdentity, 9 * std::cos(angle * 3), 7 * std::sin(angle));
    }
    game.moving = true;
    return game;
}

void OneStepSixteenBallsMoving(benchmark::State& state) {
    const pool::Game start = all_moving();
    pool::Game game = start;
    std::size_t steps = 0;
    for (auto _ : state) {
        // Each run starts from every ball moving, copied outside the timing.
        if (++steps % 64 == 0) {
            state.PauseTiming();
            game = start;
            state.ResumeTiming();
        }
        game.substep();
        benchmark::DoNotOptimize(game.balls.data());
    }
}
BENCHMARK(OneStepSixteenBallsMoving)->Unit(benchmark::kMicrosecond);

// A window that stalled: the frame's time is capped and runs twelve steps.
void StalledFrameTwelveSteps(benchmark::State& state) {
    const pool::Game start = all_moving();
    pool::Game game = start;
    std::size_t run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        game = start;
        state.ResumeTiming();
        run = game.step(0.5);
        benchmark::DoNotOptimize(game.balls.data());
    }
    state.counters["steps"] = static_cast<double>(run);
}
BENCHMARK(StalledFrameTwelveSteps)->Unit(benchmark::kMicrosecond);

// Sixteen balls on the table turned every way, the guide shown, two balls dropping.
pool::ScreenState busy_table() {
    pool::ScreenState state;
    state.game = all_moving();
    state.game.moving = false;
    for (pool::Ball& ball : state.game.balls) ball.velocity = {};
    state.aim = pool::AimDrag{{state.game.balls[0].pos.x, state.game.balls[0].pos.y + 20},
                              {state.game.balls[0].pos.x + 30, state.game.balls[0].pos.y + 120}};
    state.falling.push_back({{pool::roll(pool::kIdentity, 4, 9), {40, 40}, {-200, -180}, 3, 0}, 0.25});
    state.falling.push_back({{pool::roll(pool::kIdentity, -7, 2), {330, 520}, {150, 160}, 12, 5}, 0.4});
    return state;
}

void DrawTableList(benchmark::State& state) {
    qel_localization::set_locale("en");
    const pool::ScreenState table = busy_table();
    std::size_t commands = 0;
    for (auto _ : state) {
        qel_pieces::canvas::Painter painter;
        pool::draw_board(painter, table, 1280, 800, false);
        commands = painter.commands.size();
        benchmark::DoNotOptimize(painter.commands.data());
    }
    state.counters["commands"] = static_cast<double>(commands);
}
BENCHMARK(DrawTableList)->Unit(benchmark::kMicrosecond);

// The same list lowered and replayed by cairo at 1280 × 800: sixteen radial gradients of shading,
// sixteen of shadow, the number texts clipped to their spots.
void ReplayTableList(benchmark::State& state) {
    qel_localization::set_locale("en");
    const pool::ScreenState table = busy_table();
    qel_pieces::canvas::Painter painter;
    pool::draw_board(painter, table, 1280, 800, false);
    const qel_spec::DrawList list = qel_spec::lower_canvas(painter.commands);
    qel::CairoSurface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1280, 800));
    for (auto _ : state) {
        qel::CairoContext cr(cairo_create(surface.get()));
        qel_raster::replay_draw_list(cr.get(), list.ops, list.strings, 1);
        cairo_surface_flush(surface.get());
    }
    state.counters["records"] = static_cast<double>(list.record_count());
}
BENCHMARK(ReplayTableList)->Unit(benchmark::kMillisecond);

// The busy table as a player sees it at 1920 × 1080 and 1280 × 800 (argument 0 or 1): its draw list,
// lowered as the canvas lowers it, and its replay by a canvas that keeps its layers, in the frames
// that cost differently:
//   - aiming: the balls lie still and only the cue and guide move, so the table and the balls are
//     shown from their kept pictures;
//   - rolling: every ball moves each frame, so only the table is kept and the balls are painted anew;
//   - dropping: the balls lie still while one drops into a pocket, whose net swings from frame to
//     frame;
// and each also as the frame whose canvas keeps nothing yet (a new screen, a resize, a theme change).
constexpr std::array<std::array<int, 2>, 2> kScreens = {{{1920, 1080}, {1280, 800}}};

enum class Frame { Aiming, Rolling, Dropping };

// A rolling frame differs from every frame the canvas still keeps: each ball has gone on a little
// further along its way and turned with it, through more frames than the canvas keeps pictures for.
constexpr std::size_t kRollingFrames = 64;

pool::ScreenState frame_state(const pool::ScreenState& table, Frame frame, std::size_t n) {
    pool::ScreenState state = table;
    if (frame == Frame::Aiming) state.aim->current.x += static_cast<double>(n % 2);
    if (frame == Frame::Dropping) {
        state.aim.reset();
        state.falling.back().age = pool::kNetSwingStart + static_cast<double>(n % kRollingFrames) / 60;
    }
    if (frame == Frame::Rolling) {
        const double travelled = 0.6 * static_cast<double>(n % kRollingFrames);
        for (std::uint32_t b = 0; b < pool::kBallCount; ++b) {
            pool::Ball& ball = state.game.balls[b];
            const double angle = 0.7 * b + 0.3;
            const double dx = travelled * std::cos(angle), dy = travelled * std::sin(angle);
            ball.pos = {ball.pos.x + dx, ball.pos.y + dy};
            ball.orientation = pool::roll(ball.orientation, dx, dy);
        }
    }
    return state;
}

void DrawAndLowerTheBusyTable(benchmark::State& state) {
    qel_localization::set_locale("en");
    const auto [width, height] = kScreens[static_cast<std::size_t>(state.range(0))];
    const pool::ScreenState table = busy_table();
    for (auto _ : state) {
        qel_pieces::canvas::Painter painter;
        pool::draw_board(painter, table, width, height, false);
        benchmark::DoNotOptimize(qel_spec::lower_canvas(painter.commands));
    }
}
BENCHMARK(DrawAndLowerTheBusyTable)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void replay_frames(benchmark::State& state, Frame frame) {
    qel_localization::set_locale("en");
    const pool::ScreenState table = busy_table();
    // The kit hands the drawing frames 0 and 1 in turn; rolling balls go on through frames of their own.
    std::size_t drawn = 0;
    gamekit::bench::time_frame(state,
                               [&](qel_pieces::canvas::Painter& painter, double width, double height, std::size_t n) {
                                   const std::size_t at = frame == Frame::Aiming ? n : drawn++;
                                   pool::draw_board(painter, frame_state(table, frame, at), width, height, false);
                               });
}

void ReplayTheBusyTableAiming(benchmark::State& state) { replay_frames(state, Frame::Aiming); }
void ReplayTheBusyTableRolling(benchmark::State& state) { replay_frames(state, Frame::Rolling); }
BENCHMARK(ReplayTheBusyTableAiming)->Apply(gamekit::bench::frame_sizes);
BENCHMARK(ReplayTheBusyTableRolling)->Apply(gamekit::bench::frame_sizes);
void ReplayTheBusyTableDropping(benchmark::State& state) { replay_frames(state, Frame::Dropping); }
BENCHMARK(ReplayTheBusyTableDropping)->Apply(gamekit::bench::frame_sizes);

// The home tile as the home screen's first frame draws it, at the tile's size.
void HomeTileDrawList(benchmark::State& state) {
    qel_localization::set_locale("en");
    const pool::Game match = pool::tile_match(kSeed);
    std::size_t commands = 0;
    for (auto _ : state) {
        qel_pieces::canvas::Painter painter;
        pool::draw_tile_table(painter, match, 134, 134, false);
        commands = painter.commands.size();
        benchmark::DoNotOptimize(painter.commands.data());
    }
    state.counters["commands"] = static_cast<double>(commands);
}
BENCHMARK(HomeTileDrawList)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
