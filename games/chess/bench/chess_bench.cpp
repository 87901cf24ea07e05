// The chess rules as the screen meets them, on the UI thread:
//   - every move of a suite of games through `Game::play`, which runs the end test (the dead-position
//     solver once or twice) after each: the median and the 99th percentile of one move, which must
//     stay within a 16 ms frame;
//   - restoring a stored game of 150 moves (300 half-moves), replaying and testing every move: within
//     200 ms;
//   - the end test's dead-position step on a suite of pawn walls and fortresses, the positions where
//     the solver has the most to do: the slowest of them, which must stay within a frame.
// Times are the thread's processor time per call. CHESS_BENCH_GAMES sets the number of played games in
// the suite (12 unless set).
// The suite is one master game and games played by a one-ply chooser over the static evaluation with
// seeded noise, which walk from the opening through exchanges into the bare endings where the
// dead-position test has the most to do.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <ctime>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "brenlow/evaluation.hpp"
#include "chess/documents.hpp"
#include "chess/engine.hpp"
#include "chess/model.hpp"
#include "chessboard/notation.hpp"

namespace {

using chess::Game;

// The calling thread's processor time in seconds: on a loaded machine the wall clock also counts the
// time other programs held the processor, which says nothing of this code.
double thread_seconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

std::vector<std::string> split(const std::string& texts) {
    std::vector<std::string> out;
    std::istringstream in(texts);
    for (std::string text; in >> text;) out.push_back(text);
    return out;
}

// The Opera game, 1858.
const char* const opera =
    "e2e4 e7e5 g1f3 d7d6 d2d4 c8g4 d4e5 g4f3 d1f3 d6e5 f1c4 g8f6 f3b3 d8e7 b1c3 c7c6 c1g5 b7b5 c3b5 c6b5 "
    "c4b5 b8d7 e1c1 a8d8 d1d7 d8d7 h1d1 e7e6 b5d7 f6d7 b3b8 d7b8 d1d8";

std::uint64_t next(std::uint64_t& state) {
    state += 0x9e3779b97f4a7c15ULL;
    std::uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

// A game chosen one ply deep by the static evaluation, with up to `noise` centipawns of seeded
// randomness per move, until it ends or reaches the half-move limit.
std::vector<std::string> played_game(std::uint64_t seed, int noise, std::size_t limit) {
    Game game = Game::fresh(2, chess::Pace::Untimed);
    while (game.in_progress() && game.moves.size() < limit) {
        std::vector<chess::Move> moves = chess::legal_moves(game.board);
        chess::Move best = moves.front();
        std::int64_t best_score = INT64_MIN;
        for (const chess::Move& m : moves) {
            std::int64_t score = -std::int64_t(brenlow::evaluate_static(game.board.after(m)));
            if (noise > 0) score += std::int64_t(next(seed) % std::uint64_t(noise));
            if (score > best_score) {
                best_score = score;
                best = m;
            }
        }
        game.play(best);
    }
    return game.moves;
}

std::vector<std::vector<std::string>> suite() {
    static const std::vector<std::vector<std::string>> games = [] {
        std::vector<std::vector<std::string>> out{split(opera)};
        std::uint64_t count = 12;
        if (const char* text = std::getenv("CHESS_BENCH_GAMES")) count = std::strtoull(text, nullptr, 10);
        for (std::uint64_t seed = 1; seed <= count; ++seed) out.push_back(played_game(seed, 60, 600));
        return out;
    }();
    return games;
}

void BM_EndTestAfterEveryMove(benchmark::State& state) {
    const auto games = suite();
    std::vector<double> seconds;
    std::size_t moves = 0;
    for (auto _ : state) {
        for (const auto& texts : games) {
            Game game = Game::fresh(2, chess::Pace::Rapid);
            for (const std::string& text : texts) {
                auto move = chessboard::parse_uci(game.board, text);
                if (!move) {
                    state.SkipWithError("a move of the suite does not read");
                    return;
                }
                double start = thread_seconds();
                bool played = game.play(*move);
                seconds.push_back(thread_seconds() - start);
                if (!played) {
                    state.SkipWithError("a move of the suite is refused");
                    return;
                }
                ++moves;
            }
        }
    }
    std::sort(seconds.begin(), seconds.end());
    state.counters["moves"] = double(moves) / double(state.iterations());
    state.counters["median_ms"] = 1000 * seconds[seconds.size() / 2];
    state.counters["p99_ms"] = 1000 * seconds[std::min(seconds.size() - 1, seconds.size() * 99 / 100)];
    state.counters["max_ms"] = 1000 * seconds.back();
}
BENCHMARK(BM_EndTestAfterEveryMove)->Unit(benchmark::kMillisecond);

// Pawn walls and fortresses where the solver stays open long or has to prove a lot: the positions
// of reports that stalled the window, kings close beside a wall, walls with a bishop, and the slowest
// of some thousands of generated walls.
const char* const walls_and_fortresses[] = {
    "8/p1p1p3/8/6p1/6P1/6PK/P1P1P1PP/k7 w - - 0 1",         "8/2b5/kp1p1p2/1PpP1Pp1/K1P3P1/3B4/8/8 b - - 0 1",
    "1k6/2p1p1p1/KpPpPpPp/pP1P1P1P/P7/8/8/8 b - - 0 1",     "8/8/p5p1/Pp1p1pPp/1PpP1P1P/K1P5/8/1k6 b - - 0 1",
    "8/7p/6pP/5pP1/p1p1pP2/PpPpPK2/1P1P4/7k w - - 0 1",     "4k3/8/8/1p1p1p1p/pPpPpPpP/P1P1P1P1/8/4K3 w - - 0 1",
    "4k3/8/8/1p1p1p2/pPpPpP2/P1P1P3/8/4K3 w - - 0 1",       "8/8/1k6/p1p1p1p1/P1P1P1P1/8/5K2/8 w - - 0 1",
    "4k3/8/8/1p1p1p1p/pPpPpPpP/P1P1P1P1/8/2B1K3 w - - 0 1", "8/8/8/1p1p1p1p/1PpPpPpP/K1P1P1P1/8/k7 b - - 0 1",
    "8/8/8/1pkp1p1p/pP1PpPpP/P1K1P1P1/8/8 b - - 0 1",       "8/3b4/8/Bpkp1p1p/pPpPpPpP/P1P1P1P1/8/1K6 b - - 0 1",
    "2b5/2kB4/8/1p1p4/1PpPp1p1/2P1P1P1/2K5/8 b - - 0 1",    "8/4B3/k1b5/1p3p1p/pPp1pPpP/P1PKP1P1/8/8 w - - 0 1",
    "8/5b2/2k2B2/1p3p2/pPp1pPp1/P1P1P1PK/8/8 w - - 0 1",    "8/4pp2/4PPp1/6P1/6Kp/p2p3P/P2P4/4k3 w - - 0 1",
    "8/8/pp3p2/PPp2P1p/2P3pP/3p2P1/3Pk3/7K w - - 0 1",      "3K4/p7/P6k/1p2p2p/1PppP2P/2PP4/8/8 b - - 0 1",
    "8/5k1K/p4p2/P3pPpp/4P1PP/2pp4/2PP4/8 w - - 0 1",       "7K/4p1p1/4P1Pp/7P/p7/Ppp4k/1PP5/8 b - - 0 1",
    "6K1/5p2/2p1pPpp/ppPpP1PP/PP1P4/2k5/7B/8 b - - 0 1",    "8/5n2/3pb3/pp1P2p1/PPp3Pp/2P1p2P/4Pk2/7K w - - 0 1",
    "8/8/p2p1pp1/Pp1PpPP1/1P2P3/2p4p/2P1k2P/K7 w - - 0 1",  "2B1k3/2p5/2Ppp2p/3PP2P/8/1p6/1P6/1K6 w - - 0 1",
};

// The dead-position step of the end test after a move into each position, as `Game::play` runs it:
// the side to move, then the mover, on one budget. Reports the slowest position, the median, and how
// many of them the test found dead.
void BM_EndTestOnWallsAndFortresses(benchmark::State& state) {
    std::vector<chessboard::Position> positions;
    for (const char* fen : walls_and_fortresses) {
        auto position = chessboard::Position::from_fen(fen);
        if (!position) {
            state.SkipWithError("a position of the suite does not read");
            return;
        }
        positions.push_back(*position);
    }
    std::vector<double> seconds;
    std::size_t dead = 0;
    for (auto _ : state) {
        dead = 0;
        for (const chessboard::Position& p : positions) {
            const std::uint8_t side_to_move = std::uint8_t(p.side_to_move());
            std::array<std::vector<chess::Move>, 2> known_mates;
            double start = thread_seconds();
            vaskit::WorkBudget budget(chess::dead_position_work_limit);
            const bool both =
                chess::is_dead_for(p, side_to_move, known_mates[side_to_move], budget) &&
                chess::is_dead_for(p, std::uint8_t(1 - side_to_move), known_mates[1 - side_to_move], budget);
            seconds.push_back(thread_seconds() - start);
            dead += both;
        }
    }
    std::sort(seconds.begin(), seconds.end());
    state.counters["positions"] = double(positions.size());
    state.counters["dead"] = double(dead);
    state.counters["median_ms"] = 1000 * seconds[seconds.size() / 2];
    state.counters["max_ms"] = 1000 * seconds.back();
}
BENCHMARK(BM_EndTestOnWallsAndFortresses)->Unit(benchmark::kMillisecond);

// A stored game of exactly 300 half-moves still in progress: the first seed whose game lasts.
chess::Saved long_game() {
    // Seeds from 100 on are tried in turn; 151 is the first whose game lasts, so the search starts there.
    for (std::uint64_t seed = 151;; ++seed) {
        std::vector<std::string> moves = played_game(seed, 400, 300);
        if (moves.size() < 300) continue;
        Game replay = Game::fresh(1, chess::Pace::Rapid);
        for (const std::string& text : moves) replay.play_text(text);
        if (!replay.in_progress()) continue;
        replay.remaining = {12.5, 7.25};
        return replay.to_saved();
    }
}

void BM_RestoreA150MoveGame(benchmark::State& state) {
    const chess::Saved saved = long_game();
    std::string text = chess::write_saved(saved).value_or("");
    std::vector<double> seconds;
    for (auto _ : state) {
        double start = thread_seconds();
        auto read = chess::read_saved(text);
        std::optional<Game> game = read && *read ? Game::from_saved(**read, 1) : std::nullopt;
        seconds.push_back(thread_seconds() - start);
        if (!game || game->moves.size() != 300) {
            state.SkipWithError("the stored game does not restore");
            return;
        }
        benchmark::DoNotOptimize(game);
    }
    std::sort(seconds.begin(), seconds.end());
    state.counters["median_ms"] = 1000 * seconds[seconds.size() / 2];
    state.counters["max_ms"] = 1000 * seconds.back();
}
BENCHMARK(BM_RestoreA150MoveGame)->Unit(benchmark::kMillisecond);

// The computer's move as it is played: the static ranking, then 160 ms slices until 1.25 s or the
// 600,000 nodes are spent, on the program's clock. Reports the depth reached and the time taken
// from the start position and from middlegame positions, Black to move.
void BM_ComputerMoveDepth(benchmark::State& state) {
    const char* const positions[] = {
        "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1",
        "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 3 3",
        "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 b - - 0 10",
        "2kr3r/ppq2ppp/2n1b3/3pP3/3Q4/2P2N2/P4PPP/R1B2RK1 b - - 3 15",
        "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1",
    };
    const std::size_t index = std::size_t(state.range(0));
    auto board = chessboard::Position::from_fen(positions[index]);
    if (!board) {
        state.SkipWithError("a position does not read");
        return;
    }
    std::uint64_t depth = 0, slices = 0, nodes = 0, elapsed = 0;
    for (auto _ : state) {
        const std::uint64_t start = chess::engine::clock_ms();
        const std::uint64_t deadline = start + chess::engine::max_budget_ms;
        auto search = chess::engine::ComputerSearch::create(*board, {});
        for (;;) {
            const std::uint64_t now = chess::engine::clock_ms();
            if (now >= deadline) break;
            if (search->step(std::min<std::uint64_t>(deadline - now, chess::engine::max_slice_ms),
                             chess::engine::node_budget)) {
                break;
            }
        }
        elapsed += chess::engine::clock_ms() - start;
        depth += search->best_depth();
        slices += search->slices();
        nodes += chess::engine::node_budget - search->nodes_left();
    }
    const double n = double(state.iterations());
    state.counters["depth"] = double(depth) / n;
    state.counters["slices"] = double(slices) / n;
    state.counters["nodes"] = double(nodes) / n;
    state.counters["ms"] = double(elapsed) / n;
}
BENCHMARK(BM_ComputerMoveDepth)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
