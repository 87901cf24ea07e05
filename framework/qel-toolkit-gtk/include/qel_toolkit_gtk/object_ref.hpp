#pragma once
// The backend's GObject handles (`qel::ObjectRef`, `qel::WeakRef`) and the key of its per-widget
// tables.

#include "qel/gobject_ref.hpp"

#include <cstdint>

namespace qel_toolkit_gtk {

using qel::ObjectRef;
using qel::WeakRef;

// A widget's identity as the registries key it: its address.
inline std::uint64_t widget_key(const void* widget) {
    return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(widget));
}

}  // namespace qel_toolkit_gtk
