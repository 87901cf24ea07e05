#pragma once

#include "qel_core/layout/layout.hpp"

namespace qel_core::layout::detail {

// A size's extent along a row's or column's main axis, and across it.
inline double main_of(bool horizontal, Size size) { return horizontal ? size.width : size.height; }
inline double cross_of(bool horizontal, Size size) { return horizontal ? size.height : size.width; }

}  // namespace qel_core::layout::detail
