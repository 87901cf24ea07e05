// Snakes at its heaviest, late in a long round with every trail at its 3673-point limit:
//   - a stalled frame (0.1 s, 12 fixed steps) with four people's snakes, the collisions against
//     every trail point: within 2 ms;
//   - the same frame of a solo match, whose computer probes the person's trail five times a step:
//     within 2 ms;
//   - the arena's draw list at 1280 × 800 with the four snakes near the edges, wrap copies included:
//     within 4 ms, and its replay with cairo onto a 1280 × 800 surface, every sprite a pixbuf of the
//     raster size the sprites render at that scale (192 pixels wide for a head, 128 for a segment);
//   - the arena's draw list with its replay at 1920 × 1080 and 1280 × 800 by a canvas that keeps its
//     layers: in long play, in a finished round's celebration and in a first frame;
//   - writing and reading the stored match of those four snakes, and the frame that ends a round
//     and stores its match into a store holding every game's saved match, for an ordinary round
//     (within 4 ms: the store writes its file on a thread of its own) and for those longest trails.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <optional>
#include <span>
#include <vector>
#include <cstddef>
#include <string>

#include "gamekit/bench/frame.hpp"
#include "gamekit/documents.hpp"
#include "gamekit/sprites.hpp"
#include "gamekit_testing/busy_store.hpp"
#include "qel/cairo_handles.hpp"
#include "qel_json/codec.hpp"
#include "qel_spec/assets.hpp"
#include "qel_spec/lower.hpp"
#include "qel_raster/image_lookup.hpp"
#include "qel_raster/replay.hpp"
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
    qel_raster::set_image_pixbuf_lookup(
        [&](std::uint64_t id) { return qel::ObjectRef::retain(id <= 4 ? head.get() : segment.get()); });
    for (auto _ : state) {
        qel::CairoContext cr(cairo_create(surface.get()));
        qel_raster::replay_draw_list(cr.get(), list.ops, list.strings, 1);
        cairo_surface_flush(surface.get());
    }
    qel_raster::set_image_pixbuf_lookup({});
    state.counters["records"] = static_cast<double>(list.record_count());
}
BENCHMARK(BM_ReplayArenaNearTheEdges)->Unit(benchmark::kMicrosecond);

// The longest trails as a player sees them at 1920 × 1080 and 1280 × 800 (argument 0 or 1): the
// draw list lowered as the canvas lowers it, and its replay by a canvas that keeps its layers,
// every sprite a raster of the size it is shown at:
//   - in play: the snakes move on from frame to frame as in a long round, laying points and
//     dropping them from their tails, so the runs at the trails' ends change;
//   - finished: the snakes near the edges stand still under the celebration's confetti, shown
//     from the pictures the canvas kept of their runs (so do they through the countdown and a
//     pause);
// and each also as the frame whose canvas keeps nothing yet. Frame by frame, the same play gives
// its slowest frame and what the kept pictures hold.
constexpr std::array<std::array<int, 2>, 2> kScreens = {{{1920, 1080}, {1280, 800}}};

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

// Long play at the trails' limit, the trails filling the arena on a 3-unit grid, row by row each
// the other way along as a trail runs (points about 3 units apart), each snake circling in a
// pocket kept clear of the others' trails
// (two of them across the arena's edges, where the copies show), steered as a person holding the
// stick across the heading would: every frame the snakes move on, lay a point about every 2.4
// frames and drop one from the tail as they do, changing the runs at each trail's two ends.
class LongPlay {
public:
    static const LongPlay& recorded() {
        static const LongPlay play(600);
        return play;
    }

    // The match `frame` frames into the recording, played forward and back again so that no frame
    // jumps far from the one before it.
    const Game& at(std::size_t frame) const {
        const std::size_t period = 2 * (frames_.size() - 1);
        std::size_t f = frame % period;
        if (f >= frames_.size()) f = period - f;
        for (std::size_t seat = 0; seat < shown_.riders.size(); ++seat) {
            const Seat& seen = frames_[f][seat];
            snakes::Rider& rider = shown_.riders[seat];
            rider.pos = seen.pos;
            rider.angle = seen.angle;
            const std::vector<Vec2>& laid = laid_[seat];
            rider.body.resize(seen.points);
            std::reverse_copy(laid.begin() + static_cast<std::ptrdiff_t>(seen.laid - seen.points),
                              laid.begin() + static_cast<std::ptrdiff_t>(seen.laid), rider.body.begin());
        }
        return shown_;
    }
    std::size_t frames() const { return frames_.size(); }
    bool died() const { return died_; }

private:
    struct Seat {
        Vec2 pos;
        double angle = 0;
        std::size_t laid = 0;  // points laid so far, the recording's first trail included
        std::size_t points = 0;
    };

    static constexpr std::array<Vec2, 4> kPockets = {{{14, 140}, {250, 200}, {110, 420}, {350, 548}}};
    // The circle a snake turning as fast as it can runs on: 76 / 120 units a step, turned by
    // atan2(1, 29) radians.
    static double turn_radius() { return 76.0 / 120 / std::atan2(1.0, 29.0); }

    explicit LongPlay(std::size_t frames) {
        Game game = Game::create(4);
        game.countdown = 0;
        game.growth = snakes::kMaxGrowth;
        game.elapsed = 600;
        game.next_growth = 1e9;
        auto wrapped = [](Vec2 a, Vec2 b) {
            double dx = std::fmod(std::fabs(a.x - b.x), snakes::kArenaWidth);
            double dy = std::fmod(std::fabs(a.y - b.y), snakes::kArenaHeight);
            return std::hypot(std::min(dx, snakes::kArenaWidth - dx), std::min(dy, snakes::kArenaHeight - dy));
        };
        std::size_t cell = 0;
        for (std::size_t seat = 0; seat < 4; ++seat) {
            snakes::Rider& rider = game.riders[seat];
            rider.pos = {kPockets[seat].x, kPockets[seat].y - turn_radius()};
            rider.angle = 0;
            rider.body.clear();
            while (rider.body.size() < game.body_limit()) {
                // Row by row, each the other way along, as a trail runs on from point to point.
                const std::size_t row = cell / 120, along = row % 2 == 0 ? cell % 120 : 119 - cell % 120;
                const Vec2 p{1.5 + 3.0 * static_cast<double>(along), 1.5 + 3.0 * static_cast<double>(row)};
                ++cell;
                bool clear = true;
                for (Vec2 pocket : kPockets) clear = clear && wrapped(p, pocket) > 48;
                if (clear) rider.body.push_back(p);
            }
            laid_[seat].assign(rider.body.rbegin(), rider.body.rend());
        }
        shown_ = game;
        for (std::size_t f = 0; f < frames && !died_; ++f) {
            if (f > 0) {
                snakes::Sticks sticks{};
                std::array<Vec2, 4> fronts{};
                for (std::size_t seat = 0; seat < 4; ++seat) {
                    const double across = game.riders[seat].angle + std::numbers::pi / 2;
                    sticks[seat] = Vec2{std::cos(across), std::sin(across)};
                    fronts[seat] = game.riders[seat].body.front();
                }
                game.step(1.0 / 60, sticks);
                for (std::size_t seat = 0; seat < 4; ++seat) {
                    const std::vector<Vec2>& body = game.riders[seat].body;
                    std::size_t fresh = 0;
                    while (fresh < body.size() &&
                           (body[fresh].x != fronts[seat].x || body[fresh].y != fronts[seat].y)) {
                        ++fresh;
                    }
                    for (std::size_t k = fresh; k > 0; --k) laid_[seat].push_back(body[k - 1]);
                }
            }
            std::array<Seat, 4> seen{};
            for (std::size_t seat = 0; seat < 4; ++seat) {
                const snakes::Rider& rider = game.riders[seat];
                died_ = died_ || !rider.alive;
                seen[seat] = Seat{rider.pos, rider.angle, laid_[seat].size(), rider.body.size()};
            }
            frames_.push_back(seen);
        }
    }

    std::vector<std::array<Seat, 4>> frames_;
    std::array<std::vector<Vec2>, 4> laid_;
    mutable Game shown_;
    bool died_ = false;
};

void BM_ReplayTheLongTrailsInPlay(benchmark::State& state) {
    const LongPlay& play = LongPlay::recorded();
    if (play.died()) state.SkipWithError("a snake died in the recorded play");
    const std::array<double, 4> bursts = {1, 1, 1, 1};
    const snakes::SnakeImages images = fake_images();
    std::size_t frame = 0;
    gamekit::bench::time_frame(state, [&](qel_pieces::canvas::Painter& painter, double width, double height) {
        const Game& game = play.at(frame++);
        snakes::draw_arena(painter, game, images, snakes::Sticks{}, width, height);
        snakes::draw_effects(painter, game, bursts, 0, width, height);
    });
}
BENCHMARK(BM_ReplayTheLongTrailsInPlay)->Apply(gamekit::bench::frame_sizes);

void BM_ReplayTheLongTrailsFinished(benchmark::State& state) {
    std::array<Game, 2> frames = {near_the_edges(), near_the_edges()};
    for (Game& game : frames) game.finished = true;
    const std::array<double, 4> bursts = {1, 1, 1, 1};
    const snakes::SnakeImages images = fake_images();
    gamekit::bench::time_frame(
        state, [&](qel_pieces::canvas::Painter& painter, double width, double height, std::size_t n) {
            snakes::draw_arena(painter, frames[n], images, snakes::Sticks{}, width, height);
            snakes::draw_effects(painter, frames[n], bursts, 0.5 + 0.016 * static_cast<double>(n), width, height);
        });
}
BENCHMARK(BM_ReplayTheLongTrailsFinished)->Apply(gamekit::bench::frame_sizes);

// The same two scenes through a resize of the window: the first frames at the new size, whose
// canvas kept its layers at the other one.
void in_play_after_resize(benchmark::State& state, const gamekit::bench::StandInRaster& raster) {
    const LongPlay& play = LongPlay::recorded();
    if (play.died()) state.SkipWithError("a snake died in the recorded play");
    const std::array<double, 4> bursts = {1, 1, 1, 1};
    const snakes::SnakeImages images = fake_images();
    std::size_t frame = 0;
    gamekit::bench::time_frames_after_resize(
        state,
        [&](qel_pieces::canvas::Painter& painter, double width, double height) {
            const Game& game = play.at(frame++);
            snakes::draw_arena(painter, game, images, snakes::Sticks{}, width, height);
            snakes::draw_effects(painter, game, bursts, 0, width, height);
        },
        raster);
}

void BM_ReplayTheLongTrailsInPlayAfterResize(benchmark::State& state) { in_play_after_resize(state, {}); }
BENCHMARK(BM_ReplayTheLongTrailsInPlayAfterResize)->Apply(gamekit::bench::resize_sizes);

void finished_after_resize(benchmark::State& state, const gamekit::bench::StandInRaster& raster) {
    std::array<Game, 2> frames = {near_the_edges(), near_the_edges()};
    for (Game& game : frames) game.finished = true;
    const std::array<double, 4> bursts = {1, 1, 1, 1};
    const snakes::SnakeImages images = fake_images();
    gamekit::bench::time_frames_after_resize(
        state,
        [&](qel_pieces::canvas::Painter& painter, double width, double height, std::size_t n) {
            snakes::draw_arena(painter, frames[n], images, snakes::Sticks{}, width, height);
            snakes::draw_effects(painter, frames[n], bursts, 0.5 + 0.016 * static_cast<double>(n), width, height);
        },
        raster);
}

void BM_ReplayTheLongTrailsFinishedAfterResize(benchmark::State& state) { finished_after_resize(state, {}); }
BENCHMARK(BM_ReplayTheLongTrailsFinishedAfterResize)->Apply(gamekit::bench::resize_sizes);

// The snakes' own sprites as the program has them: the seat's tinted head and body rendered from
// their artwork at the sprites' raster width for the size drawn (three times it, in steps of 64
// pixels), each body segment opaque inside its rounded edge. Null where the artwork is not found
// (QEL_ASSET_ROOT unset), and the stand-in is then the translucent raster.
qel::ObjectRef their_sprite(std::uint64_t id, int width, int) {
    if (id < 1 || id > 8) return {};
    const std::optional<qel_spec::AssetBytes> svg =
        qel_spec::read_asset(id <= 4 ? "snakes/head.svg" : "snakes/body.svg");
    if (!svg) return {};
    const auto raster_width = static_cast<std::uint32_t>(64 * std::min(16.0, std::ceil(width * 3.0 / 64.0)));
    const std::optional<std::vector<std::uint8_t>> png =
        gamekit::sprites::render_svg(std::span(svg->data(), svg->size()), gamekit::sprites::SpriteStyle::Tinted,
                                     snakes::SNAKE_TINTS[(id - 1) % 4], raster_width);
    if (!png) return {};
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
    const bool read =
        gdk_pixbuf_loader_write(loader, png->data(), png->size(), nullptr) && gdk_pixbuf_loader_close(loader, nullptr);
    GdkPixbuf* pixbuf = read ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
    qel::ObjectRef made = pixbuf != nullptr ? qel::ObjectRef::retain(pixbuf) : qel::ObjectRef{};
    g_object_unref(loader);
    return made;
}

void BM_ReplayTheLongTrailsFinishedAfterResizeInTheirSprites(benchmark::State& state) {
    if (!qel_spec::read_asset("snakes/body.svg")) state.SkipWithError("the artwork is not found: set QEL_ASSET_ROOT");
    finished_after_resize(state, their_sprite);
}
BENCHMARK(BM_ReplayTheLongTrailsFinishedAfterResizeInTheirSprites)->Apply(gamekit::bench::resize_sizes);

void BM_ReplayTheLongTrailsInPlayAfterResizeInTheirSprites(benchmark::State& state) {
    if (!qel_spec::read_asset("snakes/body.svg")) state.SkipWithError("the artwork is not found: set QEL_ASSET_ROOT");
    in_play_after_resize(state, their_sprite);
}
BENCHMARK(BM_ReplayTheLongTrailsInPlayAfterResizeInTheirSprites)->Apply(gamekit::bench::resize_sizes);

// How many frames of the play the frame-by-frame run times: 1,200 (ten seconds of play, twice
// through the recording and back), or SNAKES_BENCH_FRAMES of them (the test suite's smoke run).
benchmark::IterationCount played_frames() {
    const char* text = std::getenv("SNAKES_BENCH_FRAMES");
    if (!text) return 1200;
    return std::max<benchmark::IterationCount>(1, std::strtoll(text, nullptr, 10));
}

// The same play frame by frame through the recording and back, from a canvas that keeps nothing
// yet: the mean frame, the slowest after the first, and the most the kept pictures and the pixels
// pooled for pictures to come hold.
void BM_PlayTheLongTrailsFrameByFrame(benchmark::State& state) {
    const LongPlay& play = LongPlay::recorded();
    if (play.died()) state.SkipWithError("a snake died in the recorded play");
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const snakes::SnakeImages images = fake_images();
    auto list_of = [&](std::size_t frame) {
        qel_pieces::canvas::Painter painter;
        snakes::draw_arena(painter, play.at(frame), images, snakes::Sticks{}, width, height);
        return qel_spec::lower_canvas(painter.commands);
    };
    const gamekit::bench::SpriteStandIns sprites(list_of(0));
    qel::CairoSurface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    double worst = 0;
    std::size_t most_bytes = 0;
    std::size_t most_pooled = 0;
    std::size_t frame = 0;
    std::unique_ptr<qel_raster::LayerCache> layers;
    for (auto _ : state) {
        if (frame % (2 * play.frames()) == 0) {
            state.PauseTiming();
            layers = std::make_unique<qel_raster::LayerCache>();
            state.ResumeTiming();
        }
        const auto start = std::chrono::steady_clock::now();
        const qel_spec::DrawList list = list_of(frame);
        qel::CairoContext cr(cairo_create(surface.get()));
        qel_raster::replay_draw_list(cr.get(), list.ops, list.strings, 1, layers.get());
        cairo_surface_flush(surface.get());
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        // The first frames paint what no canvas kept yet, as a screen's first frame does.
        if (frame % (2 * play.frames()) >= 8) worst = std::max(worst, ms);
        most_bytes = std::max(most_bytes, layers->bytes());
        most_pooled = std::max(most_pooled, layers->pooled_bytes());
        ++frame;
    }
    state.counters["worst_ms"] = worst;
    state.counters["kept_MiB"] = static_cast<double>(most_bytes) / (1 << 20);
    state.counters["pooled_MiB"] = static_cast<double>(most_pooled) / (1 << 20);
    state.counters["layers"] = static_cast<double>(layers ? layers->kept() : 0);
}
BENCHMARK(BM_PlayTheLongTrailsFrameByFrame)
    ->Args({1920, 1080})
    ->Args({1280, 800})
    ->ArgNames({"width", "height"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(played_frames());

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
