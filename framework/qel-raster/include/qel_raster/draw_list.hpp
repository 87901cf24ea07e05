#pragma once
// The lowered canvas list the raster replays. The resource layer defines it (qel_spec/lower.hpp)
// together with the lowering that builds it.

#include "qel_spec/lower.hpp"

namespace qel_raster {

using DrawList = qel_spec::DrawList;

}  // namespace qel_raster
