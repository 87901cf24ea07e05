#pragma once
// The window frames file "qel-windows.txt" in the app's configuration directory: one tab-separated
// line per window (key, x, y, width, height, flag), so that a window opened again with the same key
// comes back where it was.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qel_core::frames {

struct WindowFrame {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    bool flag = false;
    friend bool operator==(const WindowFrame&, const WindowFrame&) = default;
};

// The file's lines; empty when there is no configuration directory or the file cannot be read.
std::vector<std::string> read_window_frames();
std::optional<std::pair<std::string, WindowFrame>> parse_frame_line(std::string_view line);
std::optional<WindowFrame> load_window_frame(std::string_view key);
// Rewrites the file with this key's frame last and every other line kept, through a temporary file
// and a rename, so that an interrupted write never leaves a truncated file behind.
void save_window_frame(std::string_view key, const WindowFrame& frame);

// The shortest decimal that reads back to the same value, without an exponent ("100", "12.5").
std::string format_number(double value);
std::optional<std::filesystem::path> frames_file();

}  // namespace qel_core::frames
