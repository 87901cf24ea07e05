#pragma once
// One capture slot per window, for the wait-for-a-paint step of window captures: every request for
// the same window shares one slot, which lives on the calling thread and holds only a weak reference
// to its window.

#include <gtk/gtk.h>

#include <memory>

#include "qel_spec/hooks.hpp"

namespace qel_toolkit_gtk {

// The slot of `window`, made empty on the first request for it. Windows are known by address; when
// the window a slot was made for is gone, a new window at that address gets a fresh slot.
std::shared_ptr<qel_spec::capture::CaptureSlot> capture_slot_for_window(GtkWidget* window);

}  // namespace qel_toolkit_gtk
