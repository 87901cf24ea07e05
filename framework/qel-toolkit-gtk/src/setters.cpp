// Simple view setters.

#include "qel_toolkit_gtk/setters.hpp"

#include <algorithm>
#include <string>

#include "qel_toolkit_gtk/borrow.hpp"
#include "qel_toolkit_gtk/state.hpp"
#include "qel_toolkit_gtk/widget_map.hpp"

namespace qel_toolkit_gtk {

namespace {

struct PanAxes {
    qel_spec::WidgetMap<std::uint8_t> axes;
};

constexpr GtkInputHints hints(unsigned bits) { return static_cast<GtkInputHints>(bits); }

// By content kind, in the order of its numbers.
constexpr InputKind kKeyboardKinds[] = {
    {GTK_INPUT_PURPOSE_FREE_FORM, hints(0)},    {GTK_INPUT_PURPOSE_NAME, hints(34)},
    {GTK_INPUT_PURPOSE_EMAIL, hints(1034)},     {GTK_INPUT_PURPOSE_URL, hints(1034)},
    {GTK_INPUT_PURPOSE_PHONE, hints(1026)},     {GTK_INPUT_PURPOSE_DIGITS, hints(1026)},
    {GTK_INPUT_PURPOSE_NUMBER, hints(1026)},    {GTK_INPUT_PURPOSE_FREE_FORM, hints(1026)},
    {GTK_INPUT_PURPOSE_PASSWORD, hints(3074)},  {GTK_INPUT_PURPOSE_PASSWORD, hints(3074)},
    {GTK_INPUT_PURPOSE_FREE_FORM, hints(1026)}, {GTK_INPUT_PURPOSE_FREE_FORM, hints(0)},
};
constexpr GtkInputHints kSecureHints = hints(3074);

}  // namespace

void set_tooltip(GtkWidget* view, std::string_view text) {
    if (text.empty()) {
        gtk_widget_set_tooltip_text(view, nullptr);
        return;
    }
    gtk_widget_set_tooltip_text(view, std::string(text).c_str());
}

void set_visible(GtkWidget* view, bool visible) { gtk_widget_set_visible(view, visible); }

void set_sensitive(GtkWidget* view, bool sensitive) { gtk_widget_set_sensitive(view, sensitive); }

void set_label_selectable(GtkWidget* view, bool selectable) {
    if (view == nullptr || !GTK_IS_LABEL(view)) return;
    gtk_label_set_selectable(GTK_LABEL(view), selectable);
    if (selectable) gtk_widget_set_can_target(view, TRUE);
}

InputKind input_kind_of(const EntryOptions& options) {
    if (options.secure) {
        return {options.keyboard == qel_core::tree::ContentKind::Digits ? GTK_INPUT_PURPOSE_PIN
                                                                        : GTK_INPUT_PURPOSE_PASSWORD,
                kSecureHints};
    }
    return kKeyboardKinds[std::min<std::size_t>(static_cast<std::size_t>(options.keyboard),
                                                std::size(kKeyboardKinds) - 1)];
}

void configure_entry(GtkWidget* view, const EntryOptions& options) {
    if (view == nullptr || !GTK_IS_ENTRY(view)) return;
    GtkEntry* entry = GTK_ENTRY(view);
    const InputKind kind = input_kind_of(options);
    gtk_entry_set_visibility(entry, !options.secure);
    gtk_entry_set_input_purpose(entry, kind.purpose);
    gtk_entry_set_input_hints(entry, kind.hints);
    gtk_editable_set_editable(GTK_EDITABLE(view), !options.read_only);
    gtk_entry_set_max_length(
        entry, options.has_maximum ? static_cast<int>(std::min<std::uint32_t>(options.maximum, 65535)) : 0);
}

void set_view_int_option(GtkWidget* view, std::uint8_t axis) {
    (void)PerThread<PanAxes>::get().axes.insert(view, axis);
}

std::optional<std::uint8_t> pan_axis_of(GtkWidget* view) { return PerThread<PanAxes>::get().axes.get(view); }

void ref_sink(GtkWidget* view) { g_object_ref_sink(view); }

std::array<std::uint8_t, 4> size_classes() { return {0, 4, 5, 4}; }

void cancel_presentation(std::uint64_t presentation_id) { cancel_timer(presentation_id); }

}  // namespace qel_toolkit_gtk
