// Snakes at its heaviest, late in a long round with every trail at its 3673-point limit:
//   - a stalled frame (0.1 s, 12 fixed steps) with four people's snakes, the collisions against
//     every trail point: within 2 ms;
//   - the same frame of a solo match, whose computer probes the person's trail five times a step:
//     within 2 ms;
//   - the arena's draw list at 1280 × 800 with the four snakes near the edges, wrap copies included:
//     within 4 ms, and its replay with cairo onto a 1280 × 800 surface, every sprite a pixbuf of the
//     raster size the sprites render at that scale (192 pixels wide for a head, 128 for a segment);
//   - the same list with its replay at 1920 × 1080 and 1280 × 800 by a canvas that keeps its layers:
//     in play, in a finished round's celebration and in a first frame;
//   - writing and reading the stored match of those four snakes, and the frame that ends a round
//     and stores its match into a store holding every game's saved match, for an ordinary round
//     (within 4 ms: the store writes its file on a thread of its own) and for those longest trails.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <string>

#include "gamekit/bench/frame.hpp"
#include "gamekit/documents.hpp"
#include "gamekit_testing/busy_store.hpp"
#include "qel/cairo_handles.hpp"
#include "qel_json/codec.hpp"
#include "qel_spec/lower.hpp"
#include "qel_toolkit_gtk/image_lookup.hpp"
#include "qel_toolkit_gtk/replay.hpp"
#include "snakes/documents.hpp"
#include "snakes/draw.hpp"
#include "snakes/model.hpp"

namespace {

using snakes::Game;
using snakes::Vec2;

// Heads in a row across the middle, heading right 90 units apart; the trails fill the arena above
// and below on a 3-unit grid, kept 30 units from every head so that no snake dies in the frame.
Game late_round(std::uint64_t humans) {
    Game game = Game::create(humans);
    game.countdown = 0;
    game.growth = snakes::kMaxGrowth;
    game.elapsed = 600;
    game.next_growth = 600.5;
    std::size_t slot = 0;
    for (std::size_t seat = 0; seat < game.riders.size(); ++seat) {
        snakes::Rider& rider = game.riders[seat];
        rider.pos = {45.0 + 90.0 * static_cast<double>(seat), 280};
        rider.angle = 0;
        rider.body.clear();
        while (rider.body.size() < game.body_limit()) {
            const double x = 1.5 + 3.0 * static_cast<double>(slot % 120);
            const double row = static_cast<double>(slot / 120);
            const double y = row < 80 ? 1.5 + 3.0 * row : 320 + 3.0 * (row - 80);
            rider.body.push_back({x, y});
            ++slot;
        }
    }
    return game;
}

// The same snakes with their heads a few units from the edges, where the wrap copies show.
Game near_the_edges() {
    Game game = late_round(4);
    const std::array<Vec2, 4> heads = {{{6, 280}, {354, 100}, {180, 5}, {180, 556}}};
    for (std::size_t seat = 0; seat < 4; ++seat) game.riders[seat].pos = heads[seat];
    return game;
}

void stalled_frame(benchmark::State& state, std::uint64_t humans) {
    const Game start = late_round(humans);
    const snakes::Sticks sticks{};
    for (auto _ : state) {
        state.PauseTiming();
        Game game = start;
        state.ResumeTiming();
        game.step(0.1, sticks);
        benchmark::DoNotOptimize(game.steps);
        if (game.finished || game.steps != 12) state.SkipWithError("the frame did not run 12 living steps");
    }
}

void BM_StalledFrameFourPeople(benchmark::State& state) { stalled_frame(state, 4); }
BENCHMARK(BM_StalledFrameFourPeople)->Unit(benchmark::kMicrosecond);

void BM_StalledFrameSoloAgainstTheComputer(benchmark::State& state) { stalled_frame(state, 1); }
BENCHMARK(BM_StalledFrameSoloAgainstTheComputer)->Unit(benchmark::kMicrosecond);

snakes::SnakeImages fake_images() {
    return [](snakes::SpritePart part, std::size_t seat, double) -> std::optional<qel_core::image::Image> {
        return qel_core::image::Image(1 + seat + (part == snakes::SpritePart::Body ? 4 : 0), {});
    };
}

void BM_DrawArenaNearTheEdges(benchmark::State& state) {
    const Game game = near_the_edges();
    const snakes::SnakeImages images = fake_images();
    std::size_t commands = 0;
    for (auto _ : state) {
        qel_pieces::canvas::Painter painter;
        snakes::draw_arena(painter, game, images, snakes::Sticks{}, 1280, 800);
        commands = painter.commands.size();
        benchmark::DoNotOptimize(painter.commands.data());
    }
    state.counters["commands"] = static_cast<double>(commands);
}
BENCHMARK(BM_DrawArenaNearTheEdges)->Unit(benchmark::kMicrosecond);

void BM_ReplayArenaNearTheEdges(benchmark::State& state) {
    const Game game = near_the_edges();
    qel_pieces::canvas::Painter painter;
    snakes::draw_arena(painter, game, fake_images(), snakes::Sticks{}, 1280, 800);
    const qel_spec::DrawList list = qel_spec::lower_canvas(painter.commands);
    qel::CairoSurface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1280, 800));
    // Heads are images 1 to 4, segments 5 to 8, each a half-transparent raster of its render size.
    auto raster = [](int width, int height) {
        GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, width, height);
        gdk_pixbuf_fill(pixbuf, 0x6fbf4a99);
        return qel::ObjectRef::adopt(pixbuf);
    };
    const qel::ObjectRef head = raster(192, 249);
    const qel::ObjectRef segment = raster(128, 128);
    qel_toolkit_gtk::set_image_pixbuf_lookup(
        [&](std::uint64_t id) { return qel::ObjectRef::retain(id <= 4 ? head.get() : segment.get()); });
    for (auto _ : state) {
        qel::CairoContext cr(cairo_create(surface.get()));
        qel_toolkit_gtk::replay_draw_list(cr.get(), list.ops, list.strings, 1);
        cairo_surface_flush(surface.get());
    }
    qel_toolkit_gtk::set_image_pixbuf_lookup({});
    state.counters["records"] = static_cast<double>(list.record_count());
}
BENCHMARK(BM_ReplayArenaNearTheEdges)->Unit(benchmark::kMicrosecond);

// The four long trails near the edges as a player sees them at 1920 × 1080 and 1280 × 800 (argument
// 0 or 1): the draw list lowered as the canvas lowers it, and its replay by a canvas that keeps its
// layers, every sprite a raster of the size it is shown at:
//   - in play: every snake moves on between frames, so its segments are drawn again;
//   - finished: the snakes stand still under the celebration's confetti, shown from the picture
//     the canvas kept of them (so do they through the countdown and a pause);
// and each also as the frame whose canvas keeps nothing yet.
constexpr std::array<std::array<int, 2>, 2> kScreens = {{{1920, 1080}, {1280, 800}}};

enum class Frame { InPlay, Finished };

void BM_DrawAndLowerTheLongTrails(benchmark::State& state) {
    const auto [width, height] = kScreens[static_cast<std::size_t>(state.range(0))];
    const Game game = near_the_edges();
    const snakes::SnakeImages images = fake_images();
    for (auto _ : state) {
        qel_pieces::canvas::Painter painter;
        snakes::draw_arena(painter, game, images, snakes::Sticks{}, width, height);
        benchmark::DoNotOptimize(qel_spec::lower_canvas(painter.commands));
    }
}
BENCHMARK(BM_DrawAndLowerTheLongTrails)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void replay_trails(benchmark::State& state, Frame frame) {
    std::array<Game, 2> frames = {near_the_edges(), near_the_edges()};
    if (frame == Frame::InPlay) {
        frames[1].step(1.0 / 60, snakes::Sticks{});
    } else {
        for (Game& game : frames) game.finished = true;
    }
    const std::array<double, 4> bursts = {1, 1, 1, 1};
    const snakes::SnakeImages images = fake_images();
    gamekit::bench::time_frame(
        state, [&](qel_pieces::canvas::Painter& painter, double width, double height, std::size_t n) {
            snakes::draw_arena(painter, frames[n], images, snakes::Sticks{}, width, height);
            snakes::draw_effects(painter, frames[n], bursts, 0.5 + 0.016 * static_cast<double>(n), width, height);
        });
}

void BM_ReplayTheLongTrailsInPlay(benchmark::State& state) { replay_trails(state, Frame::InPlay); }
void BM_ReplayTheLongTrailsFinished(benchmark::State& state) { replay_trails(state, Frame::Finished); }
BENCHMARK(BM_ReplayTheLongTrailsInPlay)->Apply(gamekit::bench::frame_sizes);
BENCHMARK(BM_ReplayTheLongTrailsFinished)->Apply(gamekit::bench::frame_sizes);

void BM_WriteTheMatch(benchmark::State& state) {
    const Game game = late_round(4);
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto text = qel_json::write(game);
        bytes = text ? text->size() : 0;
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_WriteTheMatch)->Unit(benchmark::kMillisecond);

void BM_ReadTheMatch(benchmark::State& state) {
    const std::string text = qel_json::write(late_round(4)).value_or("");
    for (auto _ : state) {
        auto game = qel_json::read<Game>(text);
        if (!game) state.SkipWithError("the match does not read back");
        benchmark::DoNotOptimize(game);
    }
}
BENCHMARK(BM_ReadTheMatch)->Unit(benchmark::kMillisecond);

// The frame that ends a round and stores its match: `points` trail points a snake, an ordinary
// round's (a minute or so of play) or the longest trails of all, whose document alone takes the
// JSON writer longer than a frame; the frame copies the match, and the store's writer thread writes
// it as JSON.
void round_end_storing(benchmark::State& state, std::size_t points) {
    gamekit::test::fill_busy_store("quindle-snakes-bench");
    Game start = late_round(4);
    for (snakes::Rider& rider : start.riders) {
        if (rider.body.size() > points) rider.body.resize(points);
    }
    const snakes::Sticks sticks{};
    for (auto _ : state) {
        state.PauseTiming();
        Game game = start;
        state.ResumeTiming();
        game.step(1.0 / 60, sticks);
        game.finished = true;
        game.record_result();
        // As the screen's save hook stores it: the match is handed to the store's writer, which
        // writes it as JSON off this thread.
        gamekit::store_later(snakes::kSaveKey, game);
    }
    qel_part_preferences::flush();
    state.counters["bytes"] = static_cast<double>(qel_json::write(start).value_or("").size());
}

void BM_RoundEndStoringAnOrdinaryMatch(benchmark::State& state) { round_end_storing(state, 400); }
BENCHMARK(BM_RoundEndStoringAnOrdinaryMatch)->Unit(benchmark::kMicrosecond);

void BM_RoundEndStoringTheLongestTrails(benchmark::State& state) { round_end_storing(state, 1u << 20); }
BENCHMARK(BM_RoundEndStoringTheLongestTrails)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
