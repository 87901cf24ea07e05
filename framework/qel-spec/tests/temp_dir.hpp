#pragma once
// Scratch directories for file-system tests, removed with everything in them afterwards.

#include <unistd.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "qel/testing/temp_dir.hpp"

namespace qel_spec::test {

using qel::testing::read_file;
using qel::testing::TempDir;

inline std::filesystem::path executable_dir() { return std::filesystem::read_symlink("/proc/self/exe").parent_path(); }

// A name no other test process uses, for fixtures placed beside the shared test executable.
inline std::string unique_name(std::string_view stem) { return std::string(stem) + "-" + std::to_string(::getpid()); }

}  // namespace qel_spec::test
