#include "qel_toolkit_gtk/capture.hpp"

#include <cstdint>
#include <unordered_map>

#include "qel_toolkit_gtk/borrow.hpp"
#include "qel_toolkit_gtk/object_ref.hpp"

namespace qel_toolkit_gtk {

namespace {

struct CaptureEntry {
    WeakRef window;
    std::shared_ptr<qel_spec::capture::CaptureSlot> slot;
};

// Kept apart from the toolkit state: captures may be asked for before any view exists.
RefCell<std::unordered_map<std::uint64_t, CaptureEntry>>& capture_registry() {
    thread_local RefCell<std::unordered_map<std::uint64_t, CaptureEntry>> registry;
    return registry;
}

}  // namespace

std::shared_ptr<qel_spec::capture::CaptureSlot> capture_slot_for_window(GtkWidget* window) {
    auto registry = capture_registry().borrow_mut();
    CaptureEntry& entry = (*registry)[widget_key(window)];
    // A slot whose window died must not pass its request to a new window at the same address: a
    // request already begun there would never be painted again.
    if (!entry.slot || entry.window.lock().get() != window) {
        entry.window.set(window);
        entry.slot = std::make_shared<qel_spec::capture::CaptureSlot>();
    }
    return entry.slot;
}

}  // namespace qel_toolkit_gtk
