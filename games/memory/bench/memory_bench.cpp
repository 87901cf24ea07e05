// Memory: the board's draw list at 1280 × 800 with every card in flight (turning, lifted, collected
// and flying, the keyboard highlight on, the celebration running), which must stay within 4 ms; and
// one choice of the computer's card, which must stay within 10 µs, on the three paths it takes: the
// partner of its first card, the lowest known pair, and a random unseen card.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "gamekit/bench/frame.hpp"
#include "memory/draw.hpp"
#include "memory/model.hpp"
#include "memory/play.hpp"

namespace {

void BM_EveryCardInFlight(benchmark::State& state) {
    memory::Play play = memory::Play::opened(memory::Match::create(4, 7));
    for (std::uint64_t card = 0; card < memory::kCards; ++card) {
        play.match.matched[card] = true;
        play.flip[card] = 0.3 + 0.02 * static_cast<double>(card);
        play.collect[card] = 0.9 + 0.055 * static_cast<double>(card);
        play.collector[card] = card % 4;
    }
    play.match.scores = {4, 4, 4, 3};
    play.match.finished = true;
    play.celebration = 1.2;
    play.keyboard_mode = true;
    play.selection = 13;
    const memory::CardArt art{memory::Image(1, {}), memory::Image(2, {})};
    gamekit::bench::time_frame(state, [&](qel_pieces::canvas::Painter& painter, double width, double height) {
        memory::paint_board(painter, play, art, width, height);
    });
}
BENCHMARK(BM_EveryCardInFlight)->Apply(gamekit::bench::frame_sizes);

// A mid-game position on the computer's turn: half the board seen, a few pairs collected.
memory::Match mid_game(std::uint64_t seed) {
    memory::Match match = memory::Match::create(1, seed);
    match.turn = 1;
    for (std::uint64_t card = 0; card < memory::kCards; card += 2) match.seen[card] = true;
    return match;
}

void BM_ComputerChoice(benchmark::State& state) {
    std::vector<memory::Match> positions;
    for (std::uint64_t seed = 1; seed < 128; seed += 2) positions.push_back(mid_game(seed));
    std::size_t next = 0;
    std::uint64_t chosen = 0;
    for (auto _ : state) {
        memory::Match match = positions[next++ % positions.size()];
        const auto first = match.choose_computer_card();
        if (first) {
            match.reveal(*first);
            chosen += match.choose_computer_card().value_or(0);
        }
        benchmark::DoNotOptimize(chosen);
    }
    // Two choices an iteration (and a copy of the match).
    state.SetItemsProcessed(2 * state.iterations());
}
BENCHMARK(BM_ComputerChoice)->Unit(benchmark::kNanosecond);

// The longest search: one card of every pair seen, so the walk for a known pair tries every seen
// card against every other before it falls back to a random unseen card.
void BM_ComputerChoiceLongestSearch(benchmark::State& state) {
    memory::Match match = memory::Match::create(1, 3);
    match.turn = 1;
    for (std::uint64_t card = 0; card < memory::kCards; ++card) {
        bool partner_seen = false;
        for (std::uint64_t other = 0; other < card; ++other) {
            partner_seen = partner_seen || (match.seen[other] && match.cells[other] == match.cells[card]);
        }
        match.seen[card] = !partner_seen;
    }
    for (auto _ : state) {
        memory::Match copy = match;
        benchmark::DoNotOptimize(copy.choose_computer_card());
    }
}
BENCHMARK(BM_ComputerChoiceLongestSearch)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
