#pragma once
// Gesture kinds and drag axes, one byte each, shared by the tree interface, the backend and the
// gesture state.

#include "qel_core/input/native_event.hpp"

#include <cstdint>
#include <optional>

namespace qel_core::gesture {

enum class DragAxis : std::uint8_t { Horizontal = 0, Vertical = 1, Free = 2 };

// The gesture kind that handles an input event of this kind, for the pointer and touch events.
constexpr std::optional<GestureKind> kind_for_event(EventKind kind) {
    switch (kind) {
        case EventKind::Tap:
            return GestureKind::Tap;
        case EventKind::LongPress:
            return GestureKind::LongPress;
        case EventKind::DoubleTap:
            return GestureKind::DoubleTap;
        case EventKind::Press:
            return GestureKind::Press;
        case EventKind::Touches:
            return GestureKind::Touches;
        case EventKind::Drag:
            return GestureKind::Drag;
        case EventKind::Pinch:
            return GestureKind::Pinch;
        case EventKind::Rotate:
            return GestureKind::Rotate;
        case EventKind::Pan:
            return GestureKind::Pan;
        case EventKind::Hover:
            return GestureKind::Hover;
        default:
            return std::nullopt;
    }
}

}  // namespace qel_core::gesture
