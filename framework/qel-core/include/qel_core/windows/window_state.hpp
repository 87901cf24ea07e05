#pragma once
// The states a top-level window can be asked into and the kinds of window the tree opens, shared by
// the windows service and the tree interface.

#include <cstdint>

namespace qel_core::windows {

enum class WindowState : std::uint8_t { Normal = 0, Minimized = 1, Maximized = 2, FullScreen = 3 };

// A plain window, the settings window, or the About window.
enum class WindowKind : std::uint8_t { Plain = 0, Settings = 1, About = 2 };

}  // namespace qel_core::windows
