#include "qel_toolkit_gtk/capture.hpp"

#include <memory>

#include "qel_toolkit_gtk/object_ref.hpp"
#include "qel_toolkit_gtk/widget_map.hpp"

namespace qel_toolkit_gtk {

namespace {

struct CaptureEntry {
    WeakRef window;
    std::shared_ptr<qel_spec::capture::CaptureSlot> slot;
};

// Kept apart from the toolkit state: captures may be asked for before any view exists.
qel_spec::WidgetMap<CaptureEntry>& capture_registry() {
    thread_local qel_spec::WidgetMap<CaptureEntry> registry;
    return registry;
}

}  // namespace

std::shared_ptr<qel_spec::capture::CaptureSlot> capture_slot_for_window(GtkWidget* window) {
    return capture_registry().update(window, [&](CaptureEntry& entry) {
        // A slot whose window died must not pass its request to a new window at the same address:
        // a request already begun there would never be painted again.
        if (!entry.slot || entry.window.lock().get() != window) {
            entry.window.set(window);
            entry.slot = std::make_shared<qel_spec::capture::CaptureSlot>();
        }
        return entry.slot;
    });
}

}  // namespace qel_toolkit_gtk
