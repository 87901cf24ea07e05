// Flipside: move generation from the start to depth 8 (390,216 leaves; the goal is at least 50 million
// leaves a second with the mask-based moves), the Hard computer's decision on midgame positions
// (at most 2 ms, bounded by its node budget), the draw list of a board in mid-flip at 1280 × 800
// (at most 4 ms), and the levels' strength: from seeded random six-ply openings, each played with
// both colours, Hard should beat Easy in at least 95 % of the games and Medium in more than half.
// FLIPSIDE_BENCH_OPENINGS sets the number of openings (100 by default).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include "gamekit/bench/frame.hpp"
#include "flipside/computer.hpp"
#include "flipside/draw.hpp"
#include "flipside/rules.hpp"

namespace {

using flipside::Board;
using flipside::SaveState;

// Leaves below `board`, the last level counted from the move mask.
std::uint64_t perft(const Board& board, int depth) {
    std::uint64_t mask = board.legal_mask(board.turn);
    if (depth == 1) return static_cast<std::uint64_t>(__builtin_popcountll(mask));
    std::uint64_t leaves = 0;
    while (mask != 0) {
        Board child = board;
        child.play(static_cast<std::uint64_t>(__builtin_ctzll(mask)));
        mask &= mask - 1;
        leaves += perft(child, depth - 1);
    }
    return leaves;
}

void BM_MoveGenerationDepth8(benchmark::State& state) {
    std::uint64_t leaves = 0;
    for (auto _ : state) {
        std::uint64_t n = perft(Board::start(), 8);
        if (n != 390216) state.SkipWithError("wrong leaf count");
        leaves += n;
    }
    state.counters["leaves_per_second"] = benchmark::Counter(static_cast<double>(leaves), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MoveGenerationDepth8)->Unit(benchmark::kMillisecond);

// Positions 20 to 40 plies into seeded random games, with moves for the side to move.
std::vector<Board> midgame_positions() {
    std::mt19937_64 random(2026);
    std::vector<Board> positions;
    while (positions.size() < 32) {
        Board board = Board::start();
        std::uint64_t plies = 20 + random() % 21;
        for (std::uint64_t ply = 0; ply < plies && !board.is_over(); ++ply) {
            std::vector<std::uint64_t> moves = board.legal_moves(board.turn);
            board.play(moves[random() % moves.size()]);
        }
        if (!board.is_over()) positions.push_back(board);
    }
    return positions;
}

void BM_HardMoveMidgame(benchmark::State& state) {
    std::vector<Board> positions = midgame_positions();
    std::size_t next = 0;
    for (auto _ : state) {
        SaveState match{positions[next], flipside::kSolo, flipside::kHard, 1};
        benchmark::DoNotOptimize(flipside::choose_move(match));
        next = (next + 1) % positions.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HardMoveMidgame)->Unit(benchmark::kMicrosecond);

void BM_FlippingFrame(benchmark::State& state) {
    Board before = midgame_positions().front();
    Board after = before;
    std::uint64_t move = after.legal_moves(after.turn).front();
    flipside::PlayResult played = after.play(move);
    flipside::BoardView view;
    view.previous_black = before.black;
    view.flipped = played.flipped;
    view.show_selection = true;
    view.selection = 19;
    view.anim_time = 0.1;
    view.last_move = move;
    view.show_hints = true;
    gamekit::bench::time_frame(state, [&](qel_pieces::canvas::Painter& painter, double width, double height) {
        flipside::draw_board(painter, after, view, width, height);
    });
}
BENCHMARK(BM_FlippingFrame)->Apply(gamekit::bench::frame_sizes);

std::uint64_t openings() {
    const char* text = std::getenv("FLIPSIDE_BENCH_OPENINGS");
    if (!text) return 100;
    return std::max<std::uint64_t>(1, std::strtoull(text, nullptr, 10));
}

// One game from `opening`: Black plays at `black_level`, White at `white_level`, each computer with a
// generator of its own. The result is Black's discs minus White's.
int play_out(Board board, std::uint64_t black_level, std::uint64_t white_level, std::uint64_t seed) {
    SaveState black{board, flipside::kSolo, black_level, seed | 1};
    SaveState white{board, flipside::kSolo, white_level, (seed * 7919) | 1};
    while (!board.is_over()) {
        SaveState& mover = board.turn ? black : white;
        mover.board = board;
        std::optional<std::uint64_t> move = flipside::choose_move(mover);
        if (!move) break;
        board.play(*move);
    }
    return static_cast<int>(Board::count(board.black)) - static_cast<int>(Board::count(board.white));
}

// The share of games Hard wins against the level of the benchmark's argument.
void BM_HardStrength(benchmark::State& state) {
    std::uint64_t opponent = static_cast<std::uint64_t>(state.range(0));
    std::uint64_t count = openings();
    double rate = 0;
    for (auto _ : state) {
        std::mt19937_64 random(46);
        std::uint64_t wins = 0;
        for (std::uint64_t i = 0; i < count; ++i) {
            Board opening = Board::start();
            for (int ply = 0; ply < 6; ++ply) {
                std::vector<std::uint64_t> moves = opening.legal_moves(opening.turn);
                opening.play(moves[random() % moves.size()]);
            }
            std::uint64_t seed = random();
            wins += play_out(opening, flipside::kHard, opponent, seed) > 0;
            wins += play_out(opening, opponent, flipside::kHard, seed) < 0;
        }
        rate = static_cast<double>(wins) / static_cast<double>(2 * count);
    }
    state.counters["hard_win_rate"] = rate;
    state.counters["games"] = static_cast<double>(2 * count);
}
BENCHMARK(BM_HardStrength)->Arg(flipside::kEasy)->Arg(flipside::kMedium)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
