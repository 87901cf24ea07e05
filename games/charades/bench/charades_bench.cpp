// Charades: the play canvas's draw list at 1280 × 800 in its heaviest phases (a two-line card with
// the clock running, and the banner over the answered word), which must stay within 4 ms with the
// toolkit's text measure; loading the English decks, within 2 ms; and the deal of the 221 animals,
// within 50 µs.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "gamekit/bench/frame.hpp"
#include "charades/deal.hpp"
#include "charades/decks.hpp"
#include "charades/draw.hpp"
#include "charades/round.hpp"
#include "qel_localization/localizer.hpp"

namespace {

charades::Play playing_play(bool banner) {
    charades::Settings settings;
    settings.instructions_shown = true;
    charades::Play play = charades::open_play("en", settings, {}, {});
    (void)play.start_deck("sayings", 7);
    (void)play.start_countdown();
    (void)play.start_play();
    play.overlay = charades::Overlay::None;
    play.round->elapsed = 51.5;
    if (banner) (void)play.answer(false);
    return play;
}

void draw_canvas(benchmark::State& state, bool banner) {
    qel_localization::set_locale("en");
    charades::Play play = playing_play(banner);
    charades::Measure measure = charades::canvas_measure();
    gamekit::bench::time_frame(state, [&](qel_pieces::canvas::Painter& painter, double width, double height) {
        charades::draw_play_canvas(painter, play, width, height, measure);
    });
}

void BM_PlayCanvasCard(benchmark::State& state) { draw_canvas(state, false); }
void BM_PlayCanvasBanner(benchmark::State& state) { draw_canvas(state, true); }

void BM_LoadEnglishDecks(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<charades::Deck> decks = charades::load_decks("en");
        benchmark::DoNotOptimize(decks.data());
    }
}

void BM_DealAnimals(benchmark::State& state) {
    charades::Rotation rotation;
    rotation.decks["en/animals"] = {.seed = 99, .next = 120};
    std::uint64_t seed = 1;
    for (auto _ : state) {
        charades::Rotation copy = rotation;
        std::vector<std::size_t> order = charades::deal_order(copy, "en", "animals", 221, seed += 2);
        benchmark::DoNotOptimize(order.data());
    }
}

}  // namespace

BENCHMARK(BM_PlayCanvasCard)->Apply(gamekit::bench::frame_sizes);
BENCHMARK(BM_PlayCanvasBanner)->Apply(gamekit::bench::frame_sizes);
BENCHMARK(BM_LoadEnglishDecks)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DealAnimals)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
