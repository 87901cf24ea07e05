#pragma once
// The activation hook the launcher hands to the backend (private to the app driver).

#include "qel_app/app.hpp"
#include "qel_toolkit_gtk/app.hpp"

namespace qel_core::app {

// Builds and installs the bound tree over the main window and mounts the root piece; the backend
// shows the window right after.
void on_activate(qel_toolkit_gtk::LaunchRecord record, const RootBuilder& root);

}  // namespace qel_core::app
