#pragma once
// Helpers shared by the piece's tests: byte buffers from text, a file's content, a real PNG
// (the piece's own mark, laid out by the build) and a cache and asset root of the test's own.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "qel/testing/scoped_env.hpp"
#include "qel/testing/temp_dir.hpp"

namespace qel_piece_tollivar::testing {

inline std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

inline std::string file_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void put_file(const std::filesystem::path& path, std::string_view text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string mark_png() { return file_text(QEL_TOLLIVAR_ASSETS "/qel-piece-tollivar/mark.png"); }

// A cache directory and an asset root for one test, and no script mode.
struct FeedSandbox {
    qel::testing::TempDir dir;
    qel::testing::ScopedEnv env;
    FeedSandbox() {
        env.set("QEL_CACHE_DIR", (dir.path() / "cache").string());
        env.set("QEL_ASSET_ROOT", (dir.path() / "assets").string());
        env.unset("QEL_SCRIPT");
    }
    std::filesystem::path cache() const { return dir.path() / "cache" / "tollivar"; }
    std::filesystem::path assets() const { return dir.path() / "assets" / "qel-piece-tollivar"; }
};

}  // namespace qel_piece_tollivar::testing
