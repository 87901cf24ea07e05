#pragma once
// The built-in symbols: small monochrome icons, each one outline in a 24 by 24 box drawn with the
// even-odd fill rule.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qel_spec {

// Values 55..57 name symbols without built-in artwork; their files are looked up by name.
enum class Symbol : std::uint8_t {
    Add,
    Remove,
    Delete,
    Edit,
    New,
    Open,
    Save,
    Print,
    Refresh,
    Search,
    Share,
    Settings,
    Info,
    Star,
    Bookmark,
    Back,
    Forward,
    Up,
    Down,
    Home,
    Sidebar,
    Filter,
    Sort,
    More,
    Play,
    Pause,
    Stop,
    Camera,
    Code,
    Light,
    Dark,
    Auto,
    ZoomIn,
    ZoomOut,
    ZoomReset,
    Undo,
    Redo,
    Copy,
    Cut,
    Paste,
    Mail,
    Folder,
    Document,
    Check,
    Close,
    Warning,
    Rectangle,
    Oval,
    Circle,
    CircleFilled,
    Line,
    Group,
    Ungroup,
    Text,
    Location,
    Tabs,
    Book,
    History,
};
inline constexpr std::size_t kSymbolCount = 58;
inline constexpr std::size_t kBuiltinSymbolCount = 55;

// The symbol's printed name ("ZoomIn"); none above the last symbol.
std::optional<std::string_view> symbol_name(std::size_t index);
// SVG path data for the 0..24 box; none for an index without built-in artwork (above 54).
std::optional<std::string_view> symbol_path_data(std::size_t index);
// The symbol as a complete SVG document; none where there is no path data.
std::optional<std::string> symbol_svg(std::size_t index);

inline std::optional<std::string_view> symbol_path_data(Symbol symbol) {
    return symbol_path_data(static_cast<std::size_t>(symbol));
}
inline std::optional<std::string> symbol_svg(Symbol symbol) { return symbol_svg(static_cast<std::size_t>(symbol)); }

}  // namespace qel_spec
