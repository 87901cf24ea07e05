#pragma once
// The lowered canvas list the painter replays, under the backend's name. The resource layer defines
// it (qel_spec/lower.hpp) together with the lowering that builds it.

#include "qel_spec/lower.hpp"

namespace qel_toolkit_gtk {

using DrawList = qel_spec::DrawList;

}  // namespace qel_toolkit_gtk
