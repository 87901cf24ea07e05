// The sudoku generator and drawing: how long one puzzle takes per difficulty (goal: at least 10
// times faster than a reference generator that searches for unique puzzles, 12.6 to 39 ms a puzzle
// measured on this machine, so under 1.3 ms against its fastest), which share of the puzzles has
// exactly one solution (required: 100 %, checked by a counter of its own here) and the slowest of
// 10,000 puzzles, and what one move costs the screen: rebuilding and comparing the lists of its 81
// cells and 9 keys (goal: under 1 ms). On the mounted page with the recording tree: one digit entered
// by its key, with the reactive flush and every draw effect that runs (goal: under 2 ms, only the
// changed lists sent), and a clock tick that does not reach a new second (nothing sent).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <cstdint>
#include <vector>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "gamekit/bench/frame.hpp"
#include "gamekit/documents.hpp"
#include "qel_core/input/native_event.hpp"
#include "qel_core/tree/frame.hpp"
#include "qel_localization/localizer.hpp"
#include "qel_reactive/reactive.hpp"
#include "qel_test/framed_tree.hpp"
#include "qel_test/post_queue.hpp"
#include "sudoku/save.hpp"
#include "sudoku/screen.hpp"
#include "sudoku/settings.hpp"
#include "qel_pieces/canvas.hpp"
#include "sudoku/draw.hpp"
#include "sudoku/model.hpp"

namespace {

using sudoku::Difficulty;
using sudoku::Game;

// The reference generator's fastest time a puzzle.
constexpr double kReferenceSecondsPerPuzzle = 12.6e-3;
constexpr std::uint64_t kSeedStep = 0x9e3779b97f4a7c15ULL;

// Counts the solutions of a board up to a limit: bitmasks per row, column and box, always branching
// on the empty cell with the fewest candidates.
class SolutionCounter {
public:
    explicit SolutionCounter(const sudoku::Board& board) : cells_(board) {
        for (std::size_t cell = 0; cell < sudoku::kCells; ++cell) {
            if (cells_[cell] != 0) place(cell, cells_[cell]);
        }
    }

    int count(int limit) {
        found_ = 0;
        limit_ = limit;
        search();
        return found_;
    }

private:
    static std::size_t box_of(std::size_t cell) { return 3 * (cell / 27) + (cell % 9) / 3; }
    std::uint16_t used(std::size_t cell) const { return rows_[cell / 9] | columns_[cell % 9] | boxes_[box_of(cell)]; }
    void place(std::size_t cell, std::uint8_t digit) { toggle(cell, digit); }
    void toggle(std::size_t cell, std::uint8_t digit) {
        auto bit = static_cast<std::uint16_t>(1u << digit);
        rows_[cell / 9] ^= bit;
        columns_[cell % 9] ^= bit;
        boxes_[box_of(cell)] ^= bit;
    }

    void search() {
        std::size_t best = sudoku::kCells;
        int fewest = 10;
        for (std::size_t cell = 0; cell < sudoku::kCells; ++cell) {
            if (cells_[cell] != 0) continue;
            int options = 9 - std::popcount(static_cast<unsigned>(used(cell) & 0x3fe));
            if (options < fewest) {
                fewest = options;
                best = cell;
                if (options <= 1) break;
            }
        }
        if (best == sudoku::kCells) {
            ++found_;
            return;
        }
        std::uint16_t free = static_cast<std::uint16_t>(~used(best) & 0x3fe);
        for (std::uint8_t digit = 1; digit <= 9 && found_ < limit_; ++digit) {
            if ((free & (1u << digit)) == 0) continue;
            cells_[best] = digit;
            toggle(best, digit);
            search();
            toggle(best, digit);
            cells_[best] = 0;
        }
    }

    sudoku::Board cells_;
    std::array<std::uint16_t, 9> rows_{};
    std::array<std::uint16_t, 9> columns_{};
    std::array<std::uint16_t, 9> boxes_{};
    int found_ = 0;
    int limit_ = 2;
};

void BM_GeneratePuzzle(benchmark::State& state) {
    const auto difficulty = static_cast<Difficulty>(state.range(0));
    Game game = Game::fresh(1, difficulty);
    std::uint64_t seed = 1;
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        seed += kSeedStep;
        sudoku::generate_puzzle(game, difficulty, seed);
        benchmark::DoNotOptimize(game.values.data());
    }
    std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    double per_puzzle = elapsed.count() / static_cast<double>(state.iterations());
    state.counters["us_per_puzzle"] = per_puzzle * 1e6;
    state.counters["times_faster_than_12.6ms"] = kReferenceSecondsPerPuzzle / per_puzzle;
}
BENCHMARK(BM_GeneratePuzzle)->DenseRange(0, 3)->ArgName("difficulty");

// This thread's processor time: on a shared machine a single puzzle's wall time mostly measures
// the other processes.
double thread_seconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// 10,000 puzzles of one difficulty, each solved by counting up to two solutions; and the slowest
// of them to deal, since a puzzle is dealt on the UI thread: the twenty slowest timed again, three
// times each, their best kept, so that a pause of the machine's is not taken for the puzzle's.
void BM_UniqueShare(benchmark::State& state) {
    const auto difficulty = static_cast<Difficulty>(state.range(0));
    constexpr int kPuzzles = 10000;
    int unique = 0;
    std::vector<std::pair<double, std::uint64_t>> times;
    Game game = Game::fresh(1, difficulty);
    auto deal = [&](std::uint64_t seed) {
        const double start = thread_seconds();
        sudoku::generate_puzzle(game, difficulty, seed);
        return thread_seconds() - start;
    };
    for (auto _ : state) {
        unique = 0;
        times.clear();
        std::uint64_t seed = 1;
        for (int i = 0; i < kPuzzles; ++i) {
            seed += kSeedStep;
            times.emplace_back(deal(seed), seed);
            if (SolutionCounter(game.values).count(2) == 1) ++unique;
        }
    }
    std::partial_sort(times.begin(), times.begin() + 20, times.end(), std::greater<>());
    double slowest = 0;
    for (std::size_t k = 0; k < 20; ++k) {
        const std::uint64_t seed = times[k].second;
        slowest = std::max(slowest, std::min({deal(seed), deal(seed), deal(seed)}));
    }
    state.counters["unique_percent"] = 100.0 * unique / kPuzzles;
    state.counters["slowest_ms"] = slowest * 1e3;
}
BENCHMARK(BM_UniqueShare)->DenseRange(0, 3)->ArgName("difficulty")->Iterations(1)->Unit(benchmark::kMillisecond);

// An easy puzzle with its first empty cell selected.
Game first_free_selected() {
    Game game = Game::fresh(42, Difficulty::Easy);
    std::size_t cell = 0;
    while (game.original[cell]) ++cell;
    game.selected = cell;
    return game;
}

// One move (a digit placed, then taken back on the next round), then every cell and key list built
// again and compared with the one shown, as the screen's canvases do.
void BM_RedrawAfterMove(benchmark::State& state) {
    qel_localization::set_locale("en");
    Game game = first_free_selected();
    const std::size_t cell = *game.selected;
    constexpr double kCell = 64;
    std::vector<qel_pieces::canvas::DrawCommands> shown(sudoku::kCells + 9);
    std::size_t changed = 0;
    for (auto _ : state) {
        game.enter_digit(game.solution[cell]);
        for (std::size_t i = 0; i < shown.size(); ++i) {
            qel_pieces::canvas::Painter painter;
            if (i < sudoku::kCells) {
                sudoku::draw_cell(painter, game, i, kCell, kCell, sudoku::DigitFont::Atkinson);
            } else {
                auto digit = static_cast<std::uint8_t>(i - sudoku::kCells + 1);
                sudoku::draw_key(painter, game, digit, kCell, kCell, sudoku::DigitFont::Atkinson);
            }
            if (painter.commands.size() != shown[i].size() || painter.commands != shown[i]) {
                shown[i] = std::move(painter.commands);
                ++changed;
            }
        }
        benchmark::DoNotOptimize(changed);
    }
    state.counters["lists_sent_per_move"] =
        benchmark::Counter(static_cast<double>(changed), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_RedrawAfterMove)->Unit(benchmark::kMicrosecond);

// What the window shows of the board in play, as one list at the window's size: the page's
// gradient over the whole window, the board's panel at its widest (350 units, the square centred)
// with its 81 cells each placed where its own canvas lies, and the nine keys in a row under it.
// Each canvas is replayed on its own on screen; drawn as one list they cost what they cost
// together. Every other frame a digit is placed in the selected cell, as a move does.
void BM_BoardFrame(benchmark::State& state) {
    qel_localization::set_locale("en");
    Game game = first_free_selected();
    const std::size_t cell = *game.selected;
    Game moved = game;
    moved.enter_digit(moved.solution[cell]);
    gamekit::bench::time_frame(state, [&](qel_pieces::canvas::Painter& painter, double width, double height,
                                          std::size_t frame) {
        const Game& shown = frame == 0 ? game : moved;
        constexpr double kBoard = 350, kInset = 4;
        const double side = (kBoard - 2 * kInset) / 9;
        const double left = (width - kBoard) / 2, top = (height - kBoard - side) / 2;
        auto placed = [&](double x, double y, auto&& draw) {
            qel_pieces::canvas::save(painter);
            qel_pieces::canvas::transform(painter, 1, 0, 0, 1, x, y);
            draw();
            qel_pieces::canvas::restore(painter);
        };
        sudoku::draw_page_background(painter, width, height);
        placed(left, top, [&] { sudoku::draw_panel(painter, kBoard, kBoard); });
        for (std::size_t i = 0; i < sudoku::kCells; ++i) {
            placed(left + kInset + side * static_cast<double>(i % 9), top + kInset + side * static_cast<double>(i / 9),
                   [&] { sudoku::draw_cell(painter, shown, i, side, side, sudoku::DigitFont::Atkinson); });
        }
        for (std::uint8_t digit = 1; digit <= 9; ++digit) {
            placed(left + kInset + side * (digit - 1), top + kBoard,
                   [&] { sudoku::draw_key(painter, shown, digit, side, side, sudoku::DigitFont::Atkinson); });
        }
    });
}
BENCHMARK(BM_BoardFrame)->Apply(gamekit::bench::frame_sizes);

// The recording tree, counting the draw lists the canvases send.
struct CountingTree : qel_test::FramedTree {
    std::size_t sent = 0;
    void set_draw_commands(qel_core::NodeId element, qel_core::AnyValue commands) override {
        ++sent;
        qel_test::FramedTree::set_draw_commands(element, std::move(commands));
    }
};

// The sudoku page mounted on the recording tree over a store of its own, on an Easy game with the
// cursor on its first open cell; every canvas sized as on screen.
struct MountedPage {
    MountedPage() {
        std::filesystem::path dir = std::filesystem::temp_directory_path() / "quindle-sudoku-bench";
        std::filesystem::create_directories(dir);
        setenv("QEL_PREFS_DIR", dir.c_str(), 1);
        setenv("QEL_APP_ID", "sudoku-bench", 1);
        // The focus binding posts its first focus to the main loop.
        (void)qel_test::PostQueue::get();
        qel_localization::set_locale("en");
        sudoku::Settings settings = sudoku::Settings::defaults(false, false);
        settings.instructions_shown = true;
        gamekit::store(sudoku::kSettingsKey, settings);
        game = Game::fresh(42, Difficulty::Easy);
        gamekit::store(sudoku::kSaveKey, sudoku::SaveState::from_game(game));
        qel_core::frame::set_frame_host(std::make_shared<qel_core::frame::TreeFrameHost>());
        root = qel_reactive::with_owner(owner, [&] { return qel_pieces::build(sudoku::open_screen(), window); });
        qel_reactive::flush_now();
        for (std::size_t i = 0; i < sudoku::kCells; ++i) resize("su_cell:" + std::to_string(i), 38);
        for (int digit = 1; digit <= 9; ++digit) resize("su_key:" + std::to_string(digit), 64);
        while (game.original[cell]) ++cell;
        tree.dispatch(*tree.with_element_id(root, "su_cell:" + std::to_string(cell)), qel_core::NativeEvent::tap(1, 1));
        qel_reactive::flush_now();
        backdrop = *tree.with_element_id(root, "su_backdrop");
    }
    ~MountedPage() { qel_reactive::dispose_owner(owner); }

    void resize(const std::string& id, double size) {
        qel_core::NodeId node = *tree.with_element_id(root, id);
        tree.set_frame(node, {0, 0, size, size});
        tree.dispatch(node, {qel_core::EventKind::SizeChanged, qel_core::event::Pair{size, size}});
        qel_reactive::flush_now();
    }

    CountingTree& tree = qel_test::RecordingTree::install_as<CountingTree>();
    qel_core::NodeId window = tree.make_root();
    qel_reactive::OwnerKey owner = qel_reactive::create_child_owner();
    qel_core::NodeId root;
    qel_core::NodeId backdrop;
    Game game;
    std::size_t cell = 0;
};

// One digit by its key (placed, then taken back on the next round), flushed with its draw effects.
void BM_DigitEntryOnTheMountedPage(benchmark::State& state) {
    MountedPage page;
    const std::string digit(1, static_cast<char>('0' + page.game.solution[page.cell]));
    const std::size_t before = page.tree.sent;
    for (auto _ : state) {
        page.tree.dispatch(page.backdrop, qel_core::NativeEvent::key(digit, 0, qel_core::event::KeyPhase::Pressed));
        qel_reactive::flush_now();
    }
    state.counters["lists_sent_per_entry"] =
        benchmark::Counter(static_cast<double>(page.tree.sent - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DigitEntryOnTheMountedPage)->Unit(benchmark::kMicrosecond);

// A frame of the running clock that stays within the same second.
void BM_ClockTickWithinASecond(benchmark::State& state) {
    MountedPage page;
    double now = 0;
    page.tree.frame(now);
    qel_reactive::flush_now();
    const std::size_t before = page.tree.sent;
    for (auto _ : state) {
        // 1 ns a frame: a whole second is never reached in any run this benchmark makes.
        now += 1e-9;
        page.tree.frame(now);
        qel_reactive::flush_now();
    }
    state.counters["lists_sent_per_tick"] =
        benchmark::Counter(static_cast<double>(page.tree.sent - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ClockTickWithinASecond)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
