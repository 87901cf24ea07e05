#pragma once
// The picker: one choice among labelled options, as a drop-down, a row of linked toggle buttons or a
// column of radio-style check buttons. The user's choice is reported as the chosen index; choices
// the backend makes itself from the element's props are not.

#include "qel_core/tree/any_value.hpp"

#include <cstdint>
#include <optional>
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace qel_toolkit_gtk {

// A view for props of the pieces' picker record; any other props give the placeholder label.
GtkWidget* build_picker(const qel_core::AnyValue& props, std::uint64_t node);

// Applies one picker update (new labels, a selection, enablement) to a view `build_picker` made.
void apply_picker_update(GtkWidget* view, const qel_core::AnyValue& update);

// The label of the option a picker view shows as chosen: none when it shows no labelled option
// (nothing chosen, or a chosen button without a label); the outer none when the view is not a
// picker `build_picker` made.
std::optional<std::optional<std::string>> picker_selection_text(GtkWidget* view);

}  // namespace qel_toolkit_gtk
