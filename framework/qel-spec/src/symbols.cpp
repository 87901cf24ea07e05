#include "qel_spec/symbols.hpp"

#include <array>

namespace qel_spec {

namespace {

constexpr std::array<std::string_view, kSymbolCount> kNames = {
    "Add",      "Remove",    "Delete",   "Edit",    "New",          "Open",     "Save",     "Print",     "Refresh",
    "Search",   "Share",     "Settings", "Info",    "Star",         "Bookmark", "Back",     "Forward",   "Up",
    "Down",     "Home",      "Sidebar",  "Filter",  "Sort",         "More",     "Play",     "Pause",     "Stop",
    "Camera",   "Code",      "Light",    "Dark",    "Auto",         "ZoomIn",   "ZoomOut",  "ZoomReset", "Undo",
    "Redo",     "Copy",      "Cut",      "Paste",   "Mail",         "Folder",   "Document", "Check",     "Close",
    "Warning",  "Rectangle", "Oval",     "Circle",  "CircleFilled", "Line",     "Group",    "Ungroup",   "Text",
    "Location", "Tabs",      "Book",     "History",
};

// Indexed by Symbol.
constexpr std::array<std::string_view, kBuiltinSymbolCount> kPaths = {
    // Add
    "M11 5h2v6h6v2h-6v6h-2v-6H5v-2h6z",
    // Remove
    "M5 11h14v2H5z",
    // Delete
    "M9 3h6v2h5v2H4V5h5zM6 8h12l-1 13H7zm4 2v9h1.5v-9zm2.5 0v9H14v-9z",
    // Edit
    "M3 21l1.5-5.5L15 5l4 4L8.5 19.5zM16.5 3.5l1-1a1.4 1.4 0 0 1 2 0l2 2a1.4 1.4 0 0 1 0 2l-1 1z",
    // New
    "M5 2h9l5 5v15H5zM11 10h2v3h3v2h-3v3h-2v-3H8v-2h3z",
    // Open
    "M2 5h7l2 2h11v12H2z",
    // Save
    "M4 3h13l4 4v14H4zM7 5v4h9V5zM10 15a2.5 2.5 0 1 0 5 0a2.5 2.5 0 1 0 -5 0z",
    // Print
    "M6 3h12v5H6zM3 9h18v8h-3v4H6v-4H3zM8 14v5h8v-5z",
    // Refresh
    "M12 4a8 8 0 1 0 8 8h-2a6 6 0 1 1-6-6zM12 1l5 4-5 4z",
    // Search
    "M3 10a7 7 0 1 0 14 0a7 7 0 1 0 -14 0zM5 10a5 5 0 1 0 10 0a5 5 0 1 0 -10 0zM14.38 16.22L20.08 21.92L21.92 "
    "20.08L16.22 14.38z",
    // Share
    "M15 5a3 3 0 1 0 6 0a3 3 0 1 0 -6 0zM3 12a3 3 0 1 0 6 0a3 3 0 1 0 -6 0zM15 19a3 3 0 1 0 6 0a3 3 0 1 0 -6 0zM9.3 "
    "11.11L15.6 7.44L14.7 5.89L8.4 9.56zM8.4 14.44L14.7 18.11L15.6 16.56L9.3 12.89z",
    // Settings
    "M19.83 9.58L22.8 9.92L22.8 14.08L19.83 14.42L19.58 15.14L19.25 15.83L21.11 18.17L18.17 21.11L15.83 19.25L15.14 "
    "19.58L14.42 19.83L14.08 22.8L9.92 22.8L9.58 19.83L8.86 19.58L8.17 19.25L5.83 21.11L2.89 18.17L4.75 15.83L4.42 "
    "15.14L4.17 14.42L1.2 14.08L1.2 9.92L4.17 9.58L4.42 8.86L4.75 8.17L2.89 5.83L5.83 2.89L8.17 4.75L8.86 4.42L9.58 "
    "4.17L9.92 1.2L14.08 1.2L14.42 4.17L15.14 4.42L15.83 4.75L18.17 2.89L21.11 5.83L19.25 8.17L19.58 8.86zM8.5 12a3.5 "
    "3.5 0 1 0 7 0a3.5 3.5 0 1 0 -7 0z",
    // Info
    "M2 12a10 10 0 1 0 20 0a10 10 0 1 0 -20 0zM10.5 7.5a1.5 1.5 0 1 0 3 0a1.5 1.5 0 1 0 -3 0zM10.75 10.5h2.5v7h-2.5z",
    // Star
    "M12 2.6L14.47 9.2L21.51 9.51L15.99 13.9L17.88 20.69L12 16.8L6.12 20.69L8.01 13.9L2.49 9.51L9.53 9.2z",
    // Bookmark
    "M6 2h12v20l-6-4-6 4z",
    // Back
    "M15.4 4.6L8 12l7.4 7.4-1.4 1.4L5.2 12 14 3.2z",
    // Forward
    "M8.6 4.6L16 12l-7.4 7.4 1.4 1.4 8.8-8.8L10 3.2z",
    // Up
    "M4.6 15.4L12 8l7.4 7.4 1.4-1.4L12 5.2 3.2 14z",
    // Down
    "M4.6 8.6L12 16l7.4-7.4 1.4 1.4-8.8 8.8-8.8-8.8z",
    // Home
    "M12 3l9 8h-3v10h-4.5v-6h-3v6H6V11H3z",
    // Sidebar
    "M2 4h20v16H2zM10 6v12h10V6zM4 6v12h4V6z",
    // Filter
    "M3 4h18l-7 8v7l-4 2v-9z",
    // Sort
    "M3 6h18v2H3zm0 5h12v2H3zm0 5h6v2H3z",
    // More
    "M3 12a2 2 0 1 0 4 0a2 2 0 1 0 -4 0zM10 12a2 2 0 1 0 4 0a2 2 0 1 0 -4 0zM17 12a2 2 0 1 0 4 0a2 2 0 1 0 -4 0z",
    // Play
    "M8 5l11 7-11 7z",
    // Pause
    "M7 5h3v14H7zm7 0h3v14h-3z",
    // Stop
    "M6 6h12v12H6z",
    // Camera
    "M2 7h5l2-3h6l2 3h5v13H2zM7.5 13.5a4.5 4.5 0 1 0 9 0a4.5 4.5 0 1 0 -9 0zM9.5 13.5a2.5 2.5 0 1 0 5 0a2.5 2.5 0 1 0 "
    "-5 0z",
    // Code
    "M8.6 6.6L3.2 12l5.4 5.4 1.4-1.4L6 12l4-4zM15.4 6.6l5.4 5.4-5.4 5.4-1.4-1.4L18 12l-4-4zM13 4h1.6l-3.6 16H9.4z",
    // Light
    "M7.5 12a4.5 4.5 0 1 0 9 0a4.5 4.5 0 1 0 -9 0zM18.5 13L22 13L22 11L18.5 11zM15.89 17.3L18.36 19.78L19.78 "
    "18.36L17.3 15.89zM11 18.5L11 22L13 22L13 18.5zM6.7 15.89L4.22 18.36L5.64 19.78L8.11 17.3zM5.5 11L2 11L2 13L5.5 "
    "13zM8.11 6.7L5.64 4.22L4.22 5.64L6.7 8.11zM13 5.5L13 2L11 2L11 5.5zM17.3 8.11L19.78 5.64L18.36 4.22L15.89 6.7z",
    // Dark
    "M10.16 4.54A8.5 8.5 0 1 0 19.46 13.84A7 7 0 0 1 10.16 4.54z",
    // Auto
    "M3 12a9 9 0 1 0 18 0a9 9 0 1 0 -18 0zM5 12a7 7 0 1 0 14 0a7 7 0 1 0 -14 0zM12 5a7 7 0 0 0 0 14z",
    // ZoomIn
    "M3 10a7 7 0 1 0 14 0a7 7 0 1 0 -14 0zM5 10a5 5 0 1 0 10 0a5 5 0 1 0 -10 0zM14.38 16.22L20.08 21.92L21.92 "
    "20.08L16.22 14.38zM9.25 7h1.5v2.25H13v1.5h-2.25V13h-1.5v-2.25H7v-1.5h2.25z",
    // ZoomOut
    "M3 10a7 7 0 1 0 14 0a7 7 0 1 0 -14 0zM5 10a5 5 0 1 0 10 0a5 5 0 1 0 -10 0zM14.38 16.22L20.08 21.92L21.92 "
    "20.08L16.22 14.38zM7 9.25h6v1.5H7z",
    // ZoomReset
    "M3 10a7 7 0 1 0 14 0a7 7 0 1 0 -14 0zM5 10a5 5 0 1 0 10 0a5 5 0 1 0 -10 0zM14.38 16.22L20.08 21.92L21.92 "
    "20.08L16.22 14.38zM8 10a2 2 0 1 0 4 0a2 2 0 1 0 -4 0z",
    // Undo
    "M4 9l5-5v3.5h5a6 6 0 0 1 0 12H8v-2h6a4 4 0 0 0 0-8H9V14z",
    // Redo
    "M20 9l-5-5v3.5h-5a6 6 0 0 0 0 12h6v-2h-6a4 4 0 0 1 0-8h5V14z",
    // Copy
    "M4 2h12v3H6v13H4zM8 7h12v15H8zm2 2v11h8V9z",
    // Cut
    "M3.8 18a3.2 3.2 0 1 0 6.4 0a3.2 3.2 0 1 0 -6.4 0zM5.4 18a1.6 1.6 0 1 0 3.2 0a1.6 1.6 0 1 0 -3.2 0zM13.8 18a3.2 "
    "3.2 0 1 0 6.4 0a3.2 3.2 0 1 0 -6.4 0zM15.4 18a1.6 1.6 0 1 0 3.2 0a1.6 1.6 0 1 0 -3.2 0zM9.65 15.6L17.75 3.5L16.25 "
    "2.5L8.15 14.6zM15.85 14.6L7.75 2.5L6.25 3.5L14.35 15.6z",
    // Paste
    "M4 4h4v3h8V4h4v18H4zM6 9v11h12V9zM8 2h8v4H8z",
    // Mail
    "M2 5h20v14H2zM4 7v10h16V7zm0 0l8 6 8-6v2.5l-8 6-8-6z",
    // Folder
    "M2 5h7l2 2h11v12H2z",
    // Document
    "M5 2h9l5 5v15H5zM7 4v16h10V8h-4V4zM9 12h6v1.5H9zm0 3.5h6V17H9z",
    // Check
    "M9 16.2L4.8 12l-1.4 1.4L9 19 21 7l-1.4-1.4z",
    // Close
    "M6.4 5L12 10.6 17.6 5 19 6.4 13.4 12l5.6 5.6-1.4 1.4-5.6-5.6L6.4 19 5 17.6l5.6-5.6L5 6.4z",
    // Warning
    "M12 2l11 19H1zM11 9h2v6h-2zm0 7.5h2v2h-2z",
    // Rectangle
    "M3 5h18v14H3zM5 7v10h14V7z",
    // Oval
    "M2 12a10 7 0 1 0 20 0a10 7 0 1 0-20 0zM4 12a8 5 0 1 0 16 0a8 5 0 1 0-16 0z",
    // Circle
    "M3 12a9 9 0 1 0 18 0a9 9 0 1 0 -18 0zM5 12a7 7 0 1 0 14 0a7 7 0 1 0 -14 0z",
    // CircleFilled
    "M3 12a9 9 0 1 0 18 0a9 9 0 1 0 -18 0z",
    // Line
    "M4.4 18.2L18.2 4.4l1.4 1.4L5.8 19.6z",
    // Group
    "M2 2h6v2H4v4H2zm14 0h6v6h-2V4h-4zM2 16h2v4h4v2H2zm18 0h2v6h-6v-2h4zM7 7h4.5v4.5H7zm5.5 5.5H17V17h-4.5z",
    // Ungroup
    "M2 2h9v9H2zm2 2v5h5V4zM13 13h9v9h-9zm2 2v5h5v-5z",
    // Text
    "",
    // Location
    "M12 2a7 7 0 0 1 7 7c0 5-7 13-7 13S5 14 5 9a7 7 0 0 1 7-7zM9.5 9a2.5 2.5 0 1 0 5 0a2.5 2.5 0 1 0 -5 0z",
};

}  // namespace

std::optional<std::string_view> symbol_name(std::size_t index) {
    if (index >= kNames.size()) return std::nullopt;
    return kNames[index];
}

std::optional<std::string_view> symbol_path_data(std::size_t index) {
    if (index >= kPaths.size()) return std::nullopt;
    return kPaths[index];
}

std::optional<std::string> symbol_svg(std::size_t index) {
    std::optional<std::string_view> data = symbol_path_data(index);
    if (!data) return std::nullopt;
    std::string svg =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\"><path fill-rule=\"evenodd\" d=\"";
    svg += *data;
    svg += "\"/></svg>";
    return svg;
}

}  // namespace qel_spec
