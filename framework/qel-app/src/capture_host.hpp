#pragma once
// The automation's view of the main window's paint checkpoints and captures over the GTK backend.

#include <memory>

#include "qel_script/tree_executor.hpp"

namespace qel_toolkit_gtk {
struct GtkToolkit;
}

namespace qel_core::app {

// `toolkit` belongs to the installed tree and must outlive the host (it lives as long as the
// window's tree).
std::shared_ptr<qel_script::CaptureHost> gtk_capture_host(qel_toolkit_gtk::GtkToolkit& toolkit);

}  // namespace qel_core::app
