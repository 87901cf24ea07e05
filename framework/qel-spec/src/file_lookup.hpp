#pragma once
// Shared steps of the lookups under the resources directory: the executable's directory, roots
// from the environment and the two existence tests. Everything is read at every call.

#include <filesystem>
#include <optional>

namespace qel_spec::detail {

// The directory part of the running executable's path; none when it is unavailable or has no
// parent.
std::optional<std::filesystem::path> executable_dir();

// The variable's value as a path when it is set and valid UTF-8, whatever the value (an empty one
// makes later joins relative to the working directory).
std::optional<std::filesystem::path> unicode_env_path(const char* name);

// Both follow symbolic links: `exists` accepts anything whose metadata can be read, `is_file` only
// regular files, `is_directory` only directories.
bool exists(const std::filesystem::path& path);
bool is_file(const std::filesystem::path& path);
bool is_directory(const std::filesystem::path& path);

}  // namespace qel_spec::detail
