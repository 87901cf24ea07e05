#pragma once
// The native view builder: for one element of the tree, the GTK widget that shows it, configured
// from the element's props, with the handlers that report the user's activity on it as native
// events addressed to the element.
//
// Two rules hold for every kind. A handler captures only the element's packed node id (and at most
// one strong widget reference), so a widget never keeps its own element alive. And a widget gets
// its state before its handlers are connected, so building a view never reports an event.
//
// Kinds the backend does not build itself go to the renderer registry; a kind nobody renders, and a
// built-in kind whose props are not the record it expects, show a placeholder label instead, so
// the element still has a widget and the tree stays whole.

#include "qel_toolkit_gtk/events.hpp"
#include "qel_core/tree/any_value.hpp"
#include "qel_core/tree/node_id.hpp"
#include "qel_pieces/leaves.hpp"
#include "qel_toolkit_gtk/object_ref.hpp"
#include "qel_toolkit_gtk/toolkit.hpp"

#include <gtk/gtk.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace qel_toolkit_gtk {

// The toolkit name the missing-renderer warning carries.
inline constexpr std::string_view kToolkitName = "gtk";

// The element's widget: a strong reference (never empty; a floating reference is sunk). UI thread.
ObjectRef build_view(GtkToolkit& toolkit, std::string_view kind, const qel_core::AnyValue& props,
                     qel_core::NodeId node);

// A label reading the kind between "⟨" and "⟩"; nothing else is set on it. A new floating widget.
GtkWidget* placeholder_view(std::string_view kind);
// The label text `placeholder_view` shows.
std::string placeholder_text(std::string_view kind);

// The indeterminate progress view: a spinner of 24 by 24 (48 by 48 when large), registered in the
// spinner size table, running only when spinning. A new floating widget.
GtkWidget* build_spinner(const qel_pieces::leaves::ProgressProps& props);

// Reports the selection of a selectable label: every input event, focus change, cursor move or
// text change on it schedules one check on the main loop, which emits `TextSelection` for `node`
// when the selection changed (and (0, 0) once when it went away).
void track_label_selection(GtkWidget* label, std::uint64_t node);

// The slider step: the given step, else a thousandth of the range; never below 1e-9.
double slider_step(double minimum, double maximum, std::optional<double> step);

// Whether a custom-surface container draws a background of its own; none when nothing is recorded.
std::optional<bool> container_has_background(GtkWidget* container);
// The input-method context of a canvas, null for any other widget.
GtkIMContext* canvas_im_context(GtkWidget* canvas);

// Raised while the backend writes a slider's value or a text field's text from an update, so the
// change is not reported back as the user's. One of each per UI thread.
const UpdatingFlag& slider_update_flag();
const UpdatingFlag& entry_update_flag();

}  // namespace qel_toolkit_gtk
