#pragma once
// A store like a long-used program's, for the benchmarks of frames that store: every game's saved
// match, settings and records, in a folder of the benchmark's own that `QEL_PREFS_DIR` names.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "qel_part_preferences/file.hpp"

namespace gamekit::test {

inline constexpr int kEveryGame = 26;

// Fills the store in "<temp>/<name>" (emptied first) and waits until it is in its file.
inline void fill_busy_store(std::string_view name) {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / std::string(name);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    ::setenv("QEL_PREFS_DIR", dir.c_str(), 1);
    ::setenv("QEL_APP_ID", std::string(name).c_str(), 1);
    const std::string board(8000, 'x');
    for (int game = 0; game < kEveryGame; ++game) {
        const std::string key = "save.game" + std::to_string(game);
        qel_part_preferences::set(key + ".v1", "{\"board\":\"" + board + "\",\"turn\":3}");
        qel_part_preferences::set(key + ".settings", R"({"sounds":true,"vibrations":true,"instructions_shown":true})");
        qel_part_preferences::set(key + ".records", R"({"best":1234,"played":56})");
    }
    qel_part_preferences::flush();
}

}  // namespace gamekit::test
