// The preference store with every game's saved match in it (about 250 KB), as a long-used program's:
//   - a change as the UI thread makes it: answered from memory, the file written by the store's
//     writer thread (within 4 ms whatever the store holds; microseconds in practice);
//   - a read of one key, which stats the file and answers from what was last read;
//   - a change until it is in the file (the writer's whole rewrite, synced, renamed): how much of the
//     last moment a SIGKILL may lose, since the writer starts on a change at once.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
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

}  // namespace

BENCHMARK_MAIN();
