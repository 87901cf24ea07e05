#include "qel_core/windows/frames.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <system_error>

#include <fmt/format.h>

#include "qel/log.hpp"
#include "qel/numbers.hpp"
#include "qel/posix_io.hpp"
#include "qel_spec/dirs.hpp"

namespace qel_core::frames {

namespace {

std::vector<std::string_view> split_tabs(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (;;) {
        std::size_t tab = line.find('\t', start);
        if (tab == std::string_view::npos) {
            fields.push_back(line.substr(start));
            return fields;
        }
        fields.push_back(line.substr(start, tab - start));
        start = tab + 1;
    }
}

std::string random_suffix() {
    thread_local std::mt19937_64 generator{std::random_device{}()};
    return fmt::format("{:012x}", generator() & 0xFFFF'FFFF'FFFFull);
}

// The temporary sibling did not exist before (so a planted file or link cannot redirect the
// write); the rename then replaces the old file in one step.
std::optional<std::string> replace_file(const std::filesystem::path& path, std::string_view bytes) {
    for (int attempt = 0; attempt < 64; ++attempt) {
        std::filesystem::path temporary = path;
        temporary += ".tmp." + random_suffix();
        qel::Fd fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666));
        if (!fd) {
            if (errno == EEXIST) continue;
            return std::strerror(errno);
        }
        auto fail = [&] {
            std::string reason = std::strerror(errno);
            fd.close();
            ::unlink(temporary.c_str());
            return reason;
        };
        if (!qel::write_all(fd.get(), bytes) || ::fsync(fd.get()) != 0) return fail();
        if (!fd.close()) {
            std::string reason = std::strerror(errno);
            ::unlink(temporary.c_str());
            return reason;
        }
        if (::rename(temporary.c_str(), path.c_str()) != 0) {
            std::string reason = std::strerror(errno);
            ::unlink(temporary.c_str());
            return reason;
        }
        return std::nullopt;
    }
    return std::string("no free temporary file name");
}

}  // namespace

std::string format_number(double value) {
    char buffer[400];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (error != std::errc()) return "0";
    return std::string(buffer, end);
}

std::optional<std::filesystem::path> frames_file() {
    std::optional<std::filesystem::path> dir = qel_spec::config_dir();
    if (!dir) return std::nullopt;
    return *dir / "qel-windows.txt";
}

std::vector<std::string> read_window_frames() {
    std::optional<std::filesystem::path> path = frames_file();
    if (!path) return {};
    std::ifstream file(*path, std::ios::binary);
    if (!file) return {};
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad()) return {};
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        std::string_view line(text.data() + start, (end == std::string::npos ? text.size() : end) - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.emplace_back(line);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

std::optional<std::pair<std::string, WindowFrame>> parse_frame_line(std::string_view line) {
    std::vector<std::string_view> fields = split_tabs(line);
    if (fields.size() < 6) return std::nullopt;
    std::optional<double> x = qel::parse_decimal(fields[1]);
    std::optional<double> y = qel::parse_decimal(fields[2]);
    std::optional<double> width = qel::parse_decimal(fields[3]);
    std::optional<double> height = qel::parse_decimal(fields[4]);
    if (!x || !y || !width || !height) return std::nullopt;
    if (!(*width > 0) || !(*height > 0)) return std::nullopt;
    return std::pair{std::string(fields[0]), WindowFrame{*x, *y, *width, *height, fields[5] == "1"}};
}

std::optional<WindowFrame> load_window_frame(std::string_view key) {
    for (const std::string& line : read_window_frames()) {
        std::optional<std::pair<std::string, WindowFrame>> parsed = parse_frame_line(line);
        if (parsed && parsed->first == key) return parsed->second;
    }
    return std::nullopt;
}

void save_window_frame(std::string_view key, const WindowFrame& frame) {
    // A tab or line break in the key would split its line and corrupt the frames of other windows.
    if (key.find_first_of("\t\r\n") != std::string_view::npos) {
        QEL_LOG_DEBUG("qel_core::frames", "remembered window frame not saved: the key holds a tab or line break");
        return;
    }
    std::optional<std::filesystem::path> path = frames_file();
    if (!path) return;
    std::string contents;
    for (const std::string& line : read_window_frames()) {
        std::optional<std::pair<std::string, WindowFrame>> parsed = parse_frame_line(line);
        if (parsed && parsed->first == key) continue;
        contents += line;
        contents += '\n';
    }
    contents += fmt::format("{}\t{}\t{}\t{}\t{}\t{}\n", key, format_number(frame.x), format_number(frame.y),
                            format_number(frame.width), format_number(frame.height), frame.flag ? 1 : 0);
    std::error_code failed;
    std::filesystem::create_directories(path->parent_path(), failed);
    if (failed) return;
    if (std::optional<std::string> reason = replace_file(*path, contents)) {
        QEL_LOG_DEBUG("qel_core::frames", "remembered window frame not saved: {}", *reason);
    }
}

}  // namespace qel_core::frames
