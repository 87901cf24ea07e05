#pragma once
// The core's modal questions on this platform: alerts and prompts as `AdwMessageDialog`s, file
// choosers as `GtkFileChooserNative`s. Each presentation is answered exactly once, at app level, as
// a `qel_core::present::Response` keyed by its presentation id. Also the desktop's URI opener.

#include <gtk/gtk.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qel_core/present.hpp"
#include "qel_toolkit_gtk/toolkit.hpp"

namespace qel_toolkit_gtk {

// Shows `spec` over the active window (else the main window, else none) and answers later.
void present_alert(GtkToolkit& toolkit, std::uint64_t presentation_id, const qel_core::present::PresentationSpec& spec);
// Closes the dialog of a presentation still shown; it answers Dismissed unless it answered already.
void dismiss_alert(std::uint64_t presentation_id);

// The answer of an alert button's response id: the decimal index, else Dismissed ("close").
qel_core::present::Response alert_answer(std::string_view response_id);
// The answer of a file chooser from the native paths it returned: Paths when there is at least one,
// else Dismissed. A path that is not valid UTF-8 cannot be handed on without naming another file,
// so the whole answer is then Dismissed (with a warning).
qel_core::present::Response file_chooser_answer(const std::vector<std::string>& native_paths);

// Opens http, https and mailto addresses with the desktop's handler; any other address is logged
// and dropped (false).
bool open_uri(const std::string& uri);

}  // namespace qel_toolkit_gtk
