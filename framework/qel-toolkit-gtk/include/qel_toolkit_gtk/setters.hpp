#pragma once
// The tree operations that set one property of an existing view directly.

#include "qel_core/tree/records.hpp"

#include <gtk/gtk.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace qel_toolkit_gtk {

// An empty text clears the tooltip rather than showing an empty one.
void set_tooltip(GtkWidget* view, std::string_view text);
void set_visible(GtkWidget* view, bool visible);
void set_sensitive(GtkWidget* view, bool sensitive);
// Only on a label; a selectable label takes presses even without handlers.
void set_label_selectable(GtkWidget* view, bool selectable);

struct EntryOptions {
    bool has_maximum = false;
    std::uint32_t maximum = 0;
    bool secure = false;
    bool read_only = false;
    // Which on-screen keyboard suits the text.
    qel_core::tree::ContentKind keyboard = qel_core::tree::ContentKind::FreeForm;
};
struct InputKind {
    GtkInputPurpose purpose = GTK_INPUT_PURPOSE_FREE_FORM;
    GtkInputHints hints = GTK_INPUT_HINT_NONE;
    friend bool operator==(const InputKind&, const InputKind&) = default;
};
// The purpose and hints an entry with these options asks the input method for.
InputKind input_kind_of(const EntryOptions& options);
// Only on an entry: visibility, input purpose and hints, editability and maximum length (at most
// 65535).
void configure_entry(GtkWidget* view, const EntryOptions& options);

// The pan axis of a view's pan recogniser: 0 and 1 lock it to one axis each, 2 leaves it free.
void set_view_int_option(GtkWidget* view, std::uint8_t axis);
std::optional<std::uint8_t> pan_axis_of(GtkWidget* view);

// The tree takes ownership of a new view's floating reference.
void ref_sink(GtkWidget* view);
std::array<std::uint8_t, 4> size_classes();
// Answers a presented alert as dismissed (once) and drops a pending file dialog's result.
void cancel_presentation(std::uint64_t presentation_id);

}  // namespace qel_toolkit_gtk
