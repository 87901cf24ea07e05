// The preference store with every game's saved match in it (about 250 KB), as a long-used program's:
//   - a change as the UI thread makes it: answered from memory, the file written by the store's
//     writer thread (within 4 ms whatever the store holds; microseconds in practice);
//   - a read of one key, which stats the file and answers from what was last read;
//   - a change until it is in the file (the writer's whole rewrite, synced, renamed): how much of the
//     last moment a SIGKILL may lose, since the writer starts on a change at once;
//   - a read of a key whose value is still to be made (a game's save handed over with `set_later`)
//     while the writer makes another key's value, which takes it a second: the read makes its own
//     value and returns, without waiting for the other.

#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "qel_part_preferences/file.hpp"

namespace {

void fill_store() {
    static bool filled = false;
    if (filled) return;
    filled = true;
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "quindle-store-bench";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    ::setenv("QEL_PREFS_DIR", dir.c_str(), 1);
    ::setenv("QEL_APP_ID", "store-bench", 1);
    const std::string board(8000, 'x');
    for (int game = 0; game < 26; ++game) {
        const std::string key = "save.game" + std::to_string(game);
        qel_part_preferences::set(key + ".v1", "{\"board\":\"" + board + "\",\"turn\":3}");
        qel_part_preferences::set(key + ".settings", R"({"sounds":true,"vibrations":true,"instructions_shown":true})");
        qel_part_preferences::set(key + ".records", R"({"best":1234,"played":56})");
    }
    qel_part_preferences::flush();
}

void BM_ChangeOnTheUiThread(benchmark::State& state) {
    fill_store();
    int best = 0;
    for (auto _ : state) qel_part_preferences::set("save.fruitmerge.best", std::to_string(++best));
    qel_part_preferences::flush();
}
BENCHMARK(BM_ChangeOnTheUiThread)->Unit(benchmark::kMicrosecond);

void BM_ReadOneKey(benchmark::State& state) {
    fill_store();
    qel_part_preferences::flush();
    for (auto _ : state) benchmark::DoNotOptimize(qel_part_preferences::get("save.game7.records"));
}
BENCHMARK(BM_ReadOneKey)->Unit(benchmark::kMicrosecond);

void BM_ChangeUntilInTheFile(benchmark::State& state) {
    fill_store();
    int best = 0;
    for (auto _ : state) {
        qel_part_preferences::set("save.fruitmerge.best", std::to_string(++best));
        if (!qel_part_preferences::flush()) state.SkipWithError("the store was not written");
    }
}
BENCHMARK(BM_ChangeUntilInTheFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// A maker that takes a second, unless let go sooner (once the timed read is done, so that each
// iteration costs no more than the read).
struct SlowMaker {
    std::mutex lock;
    std::condition_variable changed;
    bool inside = false;
    bool finished = false;
    bool release = false;

    std::optional<std::string> make() {
        std::unique_lock guard(lock);
        inside = true;
        changed.notify_all();
        changed.wait_for(guard, std::chrono::seconds(1), [&] { return release; });
        finished = true;
        return std::string("{\"board\":\"slow\"}");
    }
    template <class Predicate>
    void wait(Predicate done) {
        std::unique_lock guard(lock);
        changed.wait(guard, [&] { return done(); });
    }
    void let_go() {
        std::lock_guard guard(lock);
        release = true;
        changed.notify_all();
    }
};

void BM_ReadWhileAnotherKeysValueIsMade(benchmark::State& state) {
    fill_store();
    for (auto _ : state) {
        // The writer first makes a value that holds it until both saves below are handed over, so
        // that they wait for the same turn of the writer, which comes to the slow one first.
        auto gate = std::make_shared<SlowMaker>();
        auto slow = std::make_shared<SlowMaker>();
        qel_part_preferences::set_later("save.gate", [gate] { return gate->make(); });
        gate->wait([&] { return gate->inside; });
        qel_part_preferences::set_later("save.slow.v1", [slow] { return slow->make(); });
        qel_part_preferences::set_later("save.zfast.v1", [] { return std::optional<std::string>("{}"); });
        gate->let_go();
        slow->wait([&] { return slow->inside; });
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(qel_part_preferences::get("save.zfast.v1"));
        const auto took = std::chrono::steady_clock::now() - start;
        bool waited = false;
        {
            std::lock_guard guard(slow->lock);
            waited = slow->finished;
        }
        slow->let_go();
        qel_part_preferences::flush();
        if (waited) state.SkipWithError("the read waited for the other key's value");
        state.SetIterationTime(std::chrono::duration<double>(took).count());
    }
}
BENCHMARK(BM_ReadWhileAnotherKeysValueIsMade)->Unit(benchmark::kMicrosecond)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
