#pragma once
// The multi-line text area ("qel.text_area"): a text view in a scrolled window under an overlay
// that also holds the placeholder. It reports the user's text and, when asked, Enter; its
// "selectable" switch turns selection, the clipboard and the context menu off.

#include "qel_core/tree/any_value.hpp"

#include <gtk/gtk.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace qel_toolkit_gtk::textarea {

struct TextAreaProps {
    std::string text;
    std::string placeholder;
    std::uint32_t minimum_rows = 1;
    // 0: no upper bound.
    std::uint32_t maximum_rows = 0;
    bool editable = true;
    bool selectable = true;
    bool submit_on_enter = false;
    static constexpr auto kLeadingText = &TextAreaProps::text;
};

// The update kinds a text area takes (the text itself arrives as the core's text update).
struct EditableUpdate {
    bool editable = true;
};
struct SelectableUpdate {
    bool selectable = true;
};

// The text area of `node` (the overlay). A new floating widget.
GtkWidget* build_text_area(const TextAreaProps& props, std::uint64_t node);
// Applies an update; false when `view` is not a text area.
bool update_text_area(GtkWidget* view, const qel_core::AnyValue& update);
// Width: the proposal or the natural width, at least 120; height: the natural height for that
// width between the row bounds (each rows × line height + 8). Without a record: (width, 44).
std::pair<double, double> measure_text_area(GtkWidget* view, std::optional<double> proposed_width);
// The text shown, none for a view that is not a text area.
std::optional<std::string> text_area_text(GtkWidget* view);

}  // namespace qel_toolkit_gtk::textarea
