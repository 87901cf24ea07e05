#pragma once
// Per-app directories, computed from the environment at every call (nothing is cached, so a change
// of the variables during a run changes later results). Creating the directories is left to the
// code that writes into them.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace qel_spec {

enum class AppDirKind : std::uint8_t { Data = 0, Cache = 1, Config = 2 };

// The identifier the app is built with (a build setting).
std::string_view builtin_app_id();

// The app's directory name: QEL_APP_ID when set, valid UTF-8 and not empty, else the built-in
// identifier; made safe as one directory name.
std::string app_dir_name();
// Replaces characters that cannot stand in one directory name, trims white space; never empty.
std::string sanitize_dir_name(std::string_view text);
std::optional<std::filesystem::path> app_dir(AppDirKind kind, std::string_view name);
std::optional<std::filesystem::path> config_dir();
std::optional<std::filesystem::path> cache_dir();

}  // namespace qel_spec
