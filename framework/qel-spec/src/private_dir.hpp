#pragma once
// Directories that only the current user can reach, for files the program writes and later hands
// to other code by path (symbol SVGs, scratch files). A shared temporary directory would let
// another local user plant files or links there first.

#include <filesystem>
#include <optional>
#include <string_view>

namespace qel_spec::detail {

// <base>/<leaf>: the base is XDG_RUNTIME_DIR when it is absolute, a directory owned by the user and
// not writable by others, else the app's cache directory (missing components are made with mode
// 0700). The leaf is made with mode 0700, tightened to it when it is the user's own and more open,
// and refused when it is a symbolic link, not a directory or not owned by the user. None when no
// such directory can be had.
std::optional<std::filesystem::path> private_dir(std::string_view leaf);

// Whether `path` (inside a private directory) is a regular file of the user's own, not reached
// through a symbolic link. Fills `present` with whether anything at all is there.
bool is_own_regular_file(const std::filesystem::path& path, bool& present);

// Writes `contents` to `path` through a temporary file in the same directory and a rename, so no
// reader ever sees a half-written file. False on any failure (the temporary file is removed).
bool write_file_atomically(const std::filesystem::path& path, std::string_view contents);

}  // namespace qel_spec::detail
