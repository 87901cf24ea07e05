#pragma once
// The states a top-level window can be asked into; one byte, shared by the windows service and the
// tree interface.

#include <cstdint>

namespace qel_core::windows {

enum class WindowState : std::uint8_t { Normal = 0, Minimized = 1, Maximized = 2, FullScreen = 3 };

}  // namespace qel_core::windows
