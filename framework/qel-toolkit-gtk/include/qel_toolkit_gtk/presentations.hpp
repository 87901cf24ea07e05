#pragma once
// The core's modal questions on this platform: alerts and prompts as `AdwMessageDialog`s, file
// choosers as `GtkFileChooserNative`s. Each presentation is answered exactly once, at app level, as
// a `qel_core::present::Response` keyed by its presentation id. Also the desktop's URI opener.

#include "qel_core/present/present.hpp"
#include "qel_toolkit_gtk/toolkit.hpp"

#include <gtk/gtk.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// Shows `content` in a popover below `anchor`, sized to width by height (each rounded up). When
// the user closes it, the element `node` hears `PopoverClosed`; the popover stays parented until
// dismissed. Answers true.
bool present_popover(GtkWidget* anchor, GtkWidget* content, std::uint64_t node, double width, double height);
// Closes the popover that holds `content` without reporting it, and lets go of it. A view in no
// popover is left alone.
void dismiss_popover(GtkWidget* content);
// Shows `text` as a toast: on the preferences dialog whose root view `view` is, else on the nearest
// toast overlay around the view; dropped when there is neither.
void show_toast(GtkWidget* view, const std::string& text);
// The pixel size a popover's content asks for: rounded up, saturated, NaN as 0.
int popover_length(double length);

// Opens http, https and mailto addresses with the desktop's handler; any other address is logged
// and dropped (false).
bool open_uri(const std::string& uri);

}  // namespace qel_toolkit_gtk
