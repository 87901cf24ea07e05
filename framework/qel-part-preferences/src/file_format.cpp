// The store file's line format and location.

#include <cstdlib>

#include "qel_part_preferences/file.hpp"
#include "qel/utf8.hpp"
#include "qel_spec/dirs.hpp"
#include "qel_spec/text.hpp"

namespace qel_part_preferences::file {

std::string escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '=':
                out += "\\e";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out.push_back(c);
        }
    }
    return out;
}

std::string unescape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c != '\\') {
            out.push_back(c);
            continue;
        }
        if (++i == text.size()) break;  // a trailing backslash is dropped
        switch (text[i]) {
            case 'e':
                out.push_back('=');
                break;
            case 'n':
                out.push_back('\n');
                break;
            case 'r':
                out.push_back('\r');
                break;
            default:
                // Backslash and any other character give that character; the bytes after a
                // multi-byte lead byte follow as ordinary characters.
                out.push_back(text[i]);
        }
    }
    return out;
}

Store parse(std::string_view text) {
    Store store;
    while (!text.empty()) {
        std::size_t newline = text.find('\n');
        std::string_view line = text.substr(0, newline);
        if (newline == std::string_view::npos) {
            text = {};
        } else {
            text.remove_prefix(newline + 1);
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        }
        std::size_t equals = line.find('=');
        if (line.empty() || equals == std::string_view::npos) continue;
        store.insert_or_assign(unescape(line.substr(0, equals)), unescape(line.substr(equals + 1)));
    }
    return store;
}

std::string serialize(const Store& store) {
    std::string out;
    for (const auto& [key, value] : store) {
        out += escape(key);
        out.push_back('=');
        out += escape(value);
        out.push_back('\n');
    }
    return out;
}

std::optional<std::filesystem::path> store_path() {
    const char* dir = std::getenv("QEL_PREFS_DIR");
    if (dir != nullptr && dir[0] != '\0') {
        const char* id = std::getenv("QEL_APP_ID");
        std::string app_id = id != nullptr && id[0] != '\0' && qel::is_valid_utf8(id)
                                 ? std::string(id)
                                 : std::string(qel_spec::builtin_app_id());
        return std::filesystem::path(dir) / (app_id + ".store");
    }
    if (auto config = qel_spec::config_dir()) return *config / "preferences.store";
    return std::nullopt;
}

}  // namespace qel_part_preferences::file
