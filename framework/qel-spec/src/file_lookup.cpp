#include "file_lookup.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

#include "qel/env.hpp"
#include "qel_spec/text.hpp"

namespace qel_spec::detail {

std::optional<std::filesystem::path> executable_dir() {
    // Read once: every asset lookup asks, and the running program's file does not change.
    static const std::optional<std::filesystem::path> directory = []() -> std::optional<std::filesystem::path> {
        std::error_code error;
        std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
        if (error || !exe.has_parent_path()) return std::nullopt;
        return exe.parent_path();
    }();
    return directory;
}

std::optional<std::filesystem::path> unicode_env_path(const char* name) {
    const std::optional<std::string_view> value = qel::text_env(name);
    if (!value) return std::nullopt;
    return std::filesystem::path(*value);
}

namespace {

std::optional<struct stat> stat_of(const std::filesystem::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    return info;
}

}  // namespace

bool exists(const std::filesystem::path& path) { return stat_of(path).has_value(); }

bool is_file(const std::filesystem::path& path) {
    auto info = stat_of(path);
    return info && S_ISREG(info->st_mode);
}

bool is_directory(const std::filesystem::path& path) {
    auto info = stat_of(path);
    return info && S_ISDIR(info->st_mode);
}

}  // namespace qel_spec::detail
