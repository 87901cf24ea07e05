#pragma once
// Window captures: a widget as its window's renderer paints it, read back as pixels, and the
// wait-for-a-paint step before a capture. One capture slot per window: every request for the same
// window shares one slot, which lives on the calling thread and holds only a weak reference to its
// window.

#include "qel_spec/hooks.hpp"
#include "qel_core/tree/records.hpp"
#include "qel_toolkit_gtk/toolkit.hpp"

#include <gtk/gtk.h>

#include <cstdint>
#include <memory>
#include <string>
#include <variant>

namespace qel_toolkit_gtk {

// The slot of `window`, made empty on the first request for it. Windows are known by address; when
// the window a slot was made for is gone, a new window at that address gets a fresh slot.
std::shared_ptr<qel_spec::capture::CaptureSlot> capture_slot_for_window(GtkWidget* window);

// The widget rendered at its size (times the capture scale of the environment, over the window
// background colour, when one is set), as premultiplied RGBA rows; an error text when it has no
// size, nothing to draw, no native or no renderer.
qel_core::tree::CaptureResult capture_widget(GtkWidget* widget);
// The main window's root view.
qel_core::tree::CaptureResult capture_main_window(GtkToolkit& toolkit);
// The whole main window, header included.
qel_core::tree::CaptureResult capture_view_window(GtkToolkit& toolkit);
// The dialog whose root view `view` is (its sheet when it has one); a view that is no dialog's
// root view is captured itself.
qel_core::tree::CaptureResult capture_dialog(GtkWidget* view);
// The widget itself or its first descendant, depth first, whose CSS name is "sheet".
GtkWidget* find_sheet(GtkWidget* widget);

struct CaptureWaiting {
    friend bool operator==(CaptureWaiting, CaptureWaiting) = default;
};
struct CapturePainted {
    friend bool operator==(CapturePainted, CapturePainted) = default;
};
// Waiting, painted, or why there is nothing to wait for.
using CaptureWait = std::variant<CaptureWaiting, CapturePainted, std::string>;
// Asks the window of `view` (a dialog's root view: its dialog, once presented for 0.4 s; none: the
// main root view) to paint and reports whether a paint happened since request `request_id` began.
// The caller polls with the same id until it reads painted, then captures.
CaptureWait capture_after_paint(GtkToolkit& toolkit, GtkWidget* view, std::uint32_t request_id);

}  // namespace qel_toolkit_gtk
