#pragma once
// The props of every "qel.container" element. They sit with the draw model, below the core, because
// the core mounts containers of its own (the centred window panel) that the backend must render like
// any other.

#include "qel_draw/draw.hpp"

#include <cstdint>
#include <optional>

namespace qel_draw::decorators {

using canvas::Color;
using canvas::Paint;

struct SurfaceShadow {
    Color color;
    double blur = 0;
    double dx = 0;
    double dy = 0;
    friend bool operator==(const SurfaceShadow&, const SurfaceShadow&) = default;
};

struct SurfaceBorder {
    Color color;
    double width = 0;
    friend bool operator==(const SurfaceBorder&, const SurfaceBorder&) = default;
};

inline constexpr std::uint8_t kAllCorners = 15;

// A native surface a container stands for in place of its own decoration: a card, the panel of
// the core's centred panel (the window's background), or the layer that dims what is behind it.
enum class ContainerStyle : std::uint8_t { Card = 0, Panel = 1, Dimming = 2 };

// The props of every "qel.container" element.
struct ContainerProps {
    std::optional<SurfaceShadow> shadow;
    std::optional<SurfaceBorder> border;
    double corner_radius = 0;  // resolved, never below 0
    std::optional<Paint> background;
    std::uint8_t corners = kAllCorners;
    // Ordinary containers leave it absent; the core's centred panel marks its dimming layer and its
    // panel with it, the settings cards their card.
    std::optional<ContainerStyle> reserved;
    bool clip = false;
    friend bool operator==(const ContainerProps&, const ContainerProps&) = default;
};

}  // namespace qel_draw::decorators
