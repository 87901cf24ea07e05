#pragma once
// Decorators wrap one child piece: some put a "qel.container" (surface, background) or a
// "qel.layout" node (padding, frame, limits) around it, the others change the child's own element
// (accessibility, enabled, focus, cursor). Every property may be fixed or a function; a function is
// kept current by an effect that sends only changes.

#include "qel_pieces/container_props.hpp"
#include "qel_core/layout/layout.hpp"
#include "qel_pieces/draw.hpp"
#include "qel_pieces/piece.hpp"
#include "qel_pieces/sources.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace qel_pieces::decorators {

using canvas::Color;
using canvas::Paint;

// Replaces only the background of a container.
struct BackgroundUpdate {
    std::optional<Paint> background;
};

struct CornerRadius {
    enum class Kind : std::uint8_t { Absolute = 0, Relative = 1 };
    Kind kind = Kind::Absolute;
    // Logical pixels, or a factor of half the container's smaller side.
    double value = 0;
    friend bool operator==(const CornerRadius&, const CornerRadius&) = default;
};

struct Surface {
    CornerRadius radius;
    std::optional<SurfaceBorder> border;
    std::optional<SurfaceShadow> shadow;
    std::optional<Paint> background;
    std::uint8_t corners = kAllCorners;
    friend bool operator==(const Surface&, const Surface&) = default;
};

struct SurfaceDecorator {
    Source<Surface> surface;
    bool clip = false;
    ChildBuilder child;
};

struct BackgroundDecorator {
    Source<Paint> paint;
    ChildBuilder child;
};

struct PaddingDecorator {
    Source<qel_core::layout::EdgeInsets> insets;
    ChildBuilder child;
};

struct FrameDecorator {
    Source<std::optional<double>> width;
    Source<std::optional<double>> height;
    ChildBuilder child;
};

struct AccessibleDecorator {
    AccessibilitySpec spec;
    ChildBuilder child;
};

enum class LimitKind : std::uint8_t { MaxWidth = 0, MinWidth = 1, MaxHeight = 2, MinHeight = 3 };

struct LimitDecorator {
    Source<double> value;
    LimitKind kind = LimitKind::MaxWidth;
    ChildBuilder child;
};

struct EnabledDecorator {
    Source<bool> enabled;
    ChildBuilder child;
};

// Whether the element has keyboard focus, read and written by the app.
struct FocusBinding {
    std::function<bool()> get;
    std::function<void(bool)> set;
};

struct FocusDecorator {
    FocusBinding focused;
    ChildBuilder child;
};

// A named cursor of the tree ("pointer", "text", ...) or a custom cursor name.
struct CursorDecorator {
    Source<std::string> cursor;
    ChildBuilder child;
};

ContainerProps container_props_from_surface(double width, double height, const Surface& surface, bool clip);

NodeId surface(SurfaceDecorator decorator, const NodeId& parent);
NodeId background(BackgroundDecorator decorator, const NodeId& parent);
NodeId padding(PaddingDecorator decorator, const NodeId& parent);
NodeId frame(FrameDecorator decorator, const NodeId& parent);
NodeId accessible(AccessibleDecorator decorator, const NodeId& parent);
NodeId limit(LimitDecorator decorator, const NodeId& parent);
NodeId enabled(EnabledDecorator decorator, const NodeId& parent);
NodeId focus(FocusDecorator decorator, const NodeId& parent);
NodeId cursor(CursorDecorator decorator, const NodeId& parent);

}  // namespace qel_pieces::decorators
