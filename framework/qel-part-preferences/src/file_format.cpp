// The store file's line format and location.

#include <cstdlib>

#include "qel_part_preferences/file.hpp"
#include "qel/utf8.hpp"
#include "qel_spec/dirs.hpp"
#include "qel_spec/text.hpp"

namespace qel_part_preferences::file {

// A store runs to megabytes and almost all of it needs no escape: each run between two characters
// that do is copied whole.
std::string escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    const char* run = text.data();
    const char* const end = text.data() + text.size();
    for (const char* at = run; at != end; ++at) {
        const char* replacement;
        switch (*at) {
            case '\\':
                replacement = "\\\\";
                break;
            case '=':
                replacement = "\\e";
                break;
            case '\n':
                replacement = "\\n";
                break;
            case '\r':
                replacement = "\\r";
                break;
            default:
                continue;
        }
        out.append(run, at).append(replacement);
        run = at + 1;
    }
    out.append(run, end);
    return out;
}

std::string unescape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        std::size_t backslash = text.find('\\');
        out.append(text.substr(0, backslash));
        // A trailing backslash is dropped.
        if (backslash == std::string_view::npos || backslash + 1 == text.size()) break;
        switch (char next = text[backslash + 1]) {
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
                out.push_back(next);
        }
        text.remove_prefix(backslash + 2);
    }
    return out;
}

namespace {

// With `left_out`, each line is checked on its own, so that one damaged entry costs only itself.
Store parse_lines(std::string_view text, std::size_t* left_out) {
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
        if (left_out != nullptr && !qel::is_valid_utf8(line)) {
            ++*left_out;
            continue;
        }
        std::size_t equals = line.find('=');
        if (line.empty() || equals == std::string_view::npos) continue;
        store.insert_or_assign(unescape(line.substr(0, equals)), unescape(line.substr(equals + 1)));
    }
    return store;
}

}  // namespace

Store parse(std::string_view text) { return parse_lines(text, nullptr); }

Store parse(std::string_view text, std::size_t& left_out) { return parse_lines(text, &left_out); }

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
