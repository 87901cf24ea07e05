#pragma once
// Reading what the build laid out under the resources directory, from where the program looks for it.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include "shipped_files.hpp"

namespace quindle::assets::testing {

using Bytes = std::vector<std::uint8_t>;

inline const std::filesystem::path kResources = QUINDLE_RESOURCES_DIR;
inline const std::filesystem::path kAssets = QUINDLE_ASSETS_DIR;

inline std::optional<Bytes> read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace quindle::assets::testing
