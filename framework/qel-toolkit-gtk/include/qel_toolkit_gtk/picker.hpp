#pragma once
// The picker: one choice among labelled options, as a drop-down, a row of linked toggle buttons or a
// column of radio-style check buttons. The user's choice is reported as the chosen index; choices
// the backend makes itself from the element's props are not.

#include <cstdint>

#include "qel_core/tree/any_value.hpp"

typedef struct _GtkWidget GtkWidget;

namespace qel_toolkit_gtk {

// A view for props of the pieces' picker record; any other props give the placeholder label.
GtkWidget* build_picker(const qel_core::AnyValue& props, std::uint64_t node);

// Applies one picker update (new labels, a selection, enablement) to a view `build_picker` made.
void apply_picker_update(GtkWidget* view, const qel_core::AnyValue& update);

}  // namespace qel_toolkit_gtk
