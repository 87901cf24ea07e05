#include "qel_spec/dirs.hpp"

#include <cstdlib>

#include "qel_spec/text.hpp"

namespace qel_spec {

namespace {

// A directory taken from the environment counts only when it is absolute; the value is used as raw
// bytes.
std::optional<std::filesystem::path> absolute_env(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || value[0] != '/') return std::nullopt;
    return std::filesystem::path(value);
}

bool replaced_in_dir_name(char32_t c) {
    switch (c) {
        case U'"':
        case U'*':
        case U'/':
        case U':':
        case U'<':
        case U'>':
        case U'?':
        case U'\\':
        case U'|':
            return true;
        default:
            return c <= 0x1F || (c >= 0x7F && c <= 0x9F);
    }
}

}  // namespace

std::string_view builtin_app_id() { return QEL_APP_IDENTIFIER; }

std::string sanitize_dir_name(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for_each_scalar(text, [&](char32_t c, std::string_view bytes) {
        if (replaced_in_dir_name(c)) {
            out.push_back('_');
        } else {
            out.append(bytes);
        }
    });
    std::string trimmed(trim_unicode_space(out));
    if (trimmed.empty() || trimmed == "." || trimmed == "..") return "qel-app";
    return trimmed;
}

std::string app_dir_name() {
    const char* id = std::getenv("QEL_APP_ID");
    if (id != nullptr && id[0] != '\0' && is_valid_utf8(id)) return sanitize_dir_name(id);
    return sanitize_dir_name(builtin_app_id());
}

std::optional<std::filesystem::path> app_dir(AppDirKind kind, std::string_view name) {
    if (kind == AppDirKind::Cache) {
        if (auto cache = absolute_env("QEL_CACHE_DIR")) return cache;
    }
    if (auto data = absolute_env("QEL_DATA_DIR")) {
        switch (kind) {
            case AppDirKind::Data:
                return data;
            case AppDirKind::Cache:
                return *data / "cache";
            case AppDirKind::Config:
                return *data / "config";
        }
    }
    const char* xdg = kind == AppDirKind::Data    ? "XDG_DATA_HOME"
                      : kind == AppDirKind::Cache ? "XDG_CACHE_HOME"
                                                  : "XDG_CONFIG_HOME";
    if (auto base = absolute_env(xdg)) return *base / name;
    if (auto home = absolute_env("HOME")) {
        const char* sub = kind == AppDirKind::Data ? ".local/share" : kind == AppDirKind::Cache ? ".cache" : ".config";
        return *home / sub / name;
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> config_dir() { return app_dir(AppDirKind::Config, app_dir_name()); }
std::optional<std::filesystem::path> cache_dir() { return app_dir(AppDirKind::Cache, app_dir_name()); }

}  // namespace qel_spec
