#pragma once
// The props of every "qel.container" element under the decorators' names. They are defined by the
// draw model (qel_draw/container_props.hpp), below the core, which mounts containers of its own.

#include "qel_pieces/draw.hpp"
#include "qel_draw/container_props.hpp"

namespace qel_pieces::decorators {

using canvas::Color;
using canvas::Paint;

using qel_draw::decorators::ContainerProps;
using qel_draw::decorators::kAllCorners;
using qel_draw::decorators::SurfaceBorder;
using qel_draw::decorators::SurfaceShadow;

}  // namespace qel_pieces::decorators
