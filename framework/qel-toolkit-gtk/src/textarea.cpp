// The text area's construction, its handlers, updates and measurement.

#include "qel_toolkit_gtk/textarea.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

#include "qel_core/tree/functions.hpp"
#include "qel_toolkit_gtk/borrow.hpp"
#include "qel_toolkit_gtk/events.hpp"
#include "qel_toolkit_gtk/ffi_guard.hpp"
#include "qel_toolkit_gtk/input.hpp"
#include "qel_toolkit_gtk/object_ref.hpp"
#include "qel_toolkit_gtk/widget_map.hpp"
#include "builder_private.hpp"

namespace qel_toolkit_gtk::textarea {

namespace {

struct TextAreaRecord {
    ObjectRef text_view;
    ObjectRef buffer;
    UpdatingFlag guard;
    std::shared_ptr<bool> selectable = std::make_shared<bool>(true);
    double line_height = 17;
    ObjectRef saved_extra_menu;
    std::uint32_t minimum_rows = 1;
    std::uint32_t maximum_rows = 0;
};

struct TextAreaRegistry {
    qel_spec::WidgetMap<std::shared_ptr<TextAreaRecord>> areas;
};

std::shared_ptr<TextAreaRecord> text_area_record(GtkWidget* view) {
    if (view == nullptr || !PerThread<TextAreaRegistry>::alive()) return nullptr;
    return PerThread<TextAreaRegistry>::get().areas.get(view).value_or(nullptr);
}

std::string buffer_text(GtkTextBuffer* buffer) {
    GtkTextIter start;
    GtkTextIter end;
    gtk_text_buffer_get_bounds(buffer, &start, &end);
    qel::GMemory<gchar> text(gtk_text_buffer_get_text(buffer, &start, &end, FALSE));
    return text ? std::string(text.get()) : std::string();
}

void collapse_selection(GtkTextBuffer* buffer) {
    if (!gtk_text_buffer_get_has_selection(buffer)) return;
    GtkTextIter insert;
    gtk_text_buffer_get_iter_at_mark(buffer, &insert, gtk_text_buffer_get_insert(buffer));
    gtk_text_buffer_place_cursor(buffer, &insert);
}

void switch_selectable(TextAreaRecord& record, bool selectable) {
    const bool before = std::exchange(*record.selectable, selectable);
    if (before == selectable) return;
    auto* view = record.text_view.as<GtkWidget>();
    gtk_widget_action_set_enabled(view, "menu.popup", selectable);
    if (selectable) {
        gtk_text_view_set_extra_menu(GTK_TEXT_VIEW(view), record.saved_extra_menu.as<GMenuModel>());
        record.saved_extra_menu = ObjectRef();
    } else {
        GMenuModel* menu = gtk_text_view_get_extra_menu(GTK_TEXT_VIEW(view));
        record.saved_extra_menu = menu != nullptr ? ObjectRef::retain(menu) : ObjectRef();
        gtk_text_view_set_extra_menu(GTK_TEXT_VIEW(view), nullptr);
        collapse_selection(record.buffer.as<GtkTextBuffer>());
    }
}

}  // namespace

GtkWidget* build_text_area(const TextAreaProps& props, std::uint64_t node) {
    auto record = std::make_shared<TextAreaRecord>();
    GtkWidget* view = gtk_text_view_new();
    gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(view), GTK_WRAP_WORD_CHAR);
    gtk_text_view_set_editable(GTK_TEXT_VIEW(view), props.editable);
    gtk_text_view_set_top_margin(GTK_TEXT_VIEW(view), 4);
    gtk_text_view_set_bottom_margin(GTK_TEXT_VIEW(view), 4);
    gtk_text_view_set_left_margin(GTK_TEXT_VIEW(view), 6);
    gtk_text_view_set_right_margin(GTK_TEXT_VIEW(view), 6);
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(view));
    if (!props.text.empty()) gtk_text_buffer_set_text(buffer, props.text.c_str(), -1);
    record->text_view = ObjectRef::retain(view);
    record->buffer = ObjectRef::retain(buffer);
    record->minimum_rows = props.minimum_rows;
    record->maximum_rows = props.maximum_rows;
    {
        ObjectRef layout = ObjectRef::adopt(gtk_widget_create_pango_layout(view, "Ag"));
        int height = 0;
        pango_layout_get_pixel_size(layout.as<PangoLayout>(), nullptr, &height);
        if (height > 0) record->line_height = height;
    }

    if (props.submit_on_enter) {
        GtkEventController* keys = gtk_event_controller_key_new();
        gtk_event_controller_set_propagation_phase(keys, GTK_PHASE_CAPTURE);
        connect_guarded<gboolean(GtkEventControllerKey*, guint, guint, GdkModifierType)>(
            keys, "key-pressed",
            [node](GtkEventControllerKey*, guint keyval, guint, GdkModifierType state) -> gboolean {
                if (keyval != GDK_KEY_Return && keyval != GDK_KEY_KP_Enter) return FALSE;
                if ((state & GDK_SHIFT_MASK) != 0) return FALSE;
                emit_event(node, native_event::submit());
                return TRUE;
            },
            FALSE);
        gtk_widget_add_controller(view, keys);
    }
    // The element hears the keys the text view leaves (its own editing keys come first: the input
    // method's controller is added after the view's), the input method's commits and the focus.
    input::attach_im_context(view, node);
    detail::add_focus_reporting(view, node);

    GtkWidget* scrolled = gtk_scrolled_window_new();
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
    gtk_widget_set_hexpand(scrolled, TRUE);
    gtk_widget_set_vexpand(scrolled, TRUE);
    gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(scrolled), view);
    GtkWidget* overlay = gtk_overlay_new();
    gtk_overlay_set_child(GTK_OVERLAY(overlay), scrolled);

    GtkWidget* placeholder = gtk_label_new(props.placeholder.c_str());
    gtk_widget_add_css_class(placeholder, "dim-label");
    gtk_widget_set_halign(placeholder, GTK_ALIGN_START);
    gtk_widget_set_valign(placeholder, GTK_ALIGN_START);
    gtk_widget_set_margin_start(placeholder, 6);
    gtk_widget_set_margin_top(placeholder, 4);
    gtk_widget_set_can_target(placeholder, FALSE);
    gtk_widget_set_visible(placeholder, props.text.empty());
    gtk_overlay_add_overlay(GTK_OVERLAY(overlay), placeholder);

    connect_guarded<void(GtkTextBuffer*)>(
        buffer, "changed", [weak_label = WeakRef(placeholder), guard = record->guard, node](GtkTextBuffer* changed) {
            if (ObjectRef label = weak_label.lock())
                gtk_widget_set_visible(label.as<GtkWidget>(), gtk_text_buffer_get_char_count(changed) == 0);
            if (guard.raised()) return;
            emit_event(node, native_event::text_changed(buffer_text(changed)));
        });
    auto reentered = std::make_shared<bool>(false);
    connect_guarded<void(GtkTextBuffer*, const GtkTextIter*, GtkTextMark*)>(
        buffer, "mark-set",
        [selectable = record->selectable, reentered](GtkTextBuffer* changed, const GtkTextIter*, GtkTextMark*) {
            if (*selectable || *reentered || !gtk_text_buffer_get_has_selection(changed)) return;
            *reentered = true;
            collapse_selection(changed);
            *reentered = false;
        });
    for (const char* signal : {"copy-clipboard", "cut-clipboard", "select-all"}) {
        const std::string name = signal;
        connect_guarded<void(GtkTextView*)>(view, signal,
                                            [selectable = record->selectable, name](GtkTextView* text_view) {
                                                if (!*selectable)
                                                    g_signal_stop_emission_by_name(text_view, name.c_str());
                                            });
    }
    GtkGesture* secondary = gtk_gesture_click_new();
    gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(secondary), GDK_BUTTON_SECONDARY);
    gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(secondary), GTK_PHASE_CAPTURE);
    connect_guarded<void(GtkGestureClick*, int, double, double)>(
        secondary, "pressed", [selectable = record->selectable](GtkGestureClick* gesture, int, double, double) {
            if (!*selectable) gtk_gesture_set_state(GTK_GESTURE(gesture), GTK_EVENT_SEQUENCE_CLAIMED);
        });
    gtk_widget_add_controller(view, GTK_EVENT_CONTROLLER(secondary));

    switch_selectable(*record, props.selectable);
    PerThread<TextAreaRegistry>::get().areas.insert(overlay, std::move(record));
    return overlay;
}

bool update_text_area(GtkWidget* view, const qel_core::AnyValue& update) {
    std::shared_ptr<TextAreaRecord> record = text_area_record(view);
    if (!record) return false;
    if (const auto* text = update.get_if<qel_core::tree::TextAreaTextUpdate>()) {
        auto* buffer = record->buffer.as<GtkTextBuffer>();
        if (buffer_text(buffer) != text->text)
            record->guard.while_raised([&] { gtk_text_buffer_set_text(buffer, text->text.c_str(), -1); });
    } else if (const auto* editable = update.get_if<EditableUpdate>()) {
        gtk_text_view_set_editable(record->text_view.as<GtkTextView>(), editable->editable);
    } else if (const auto* selectable = update.get_if<SelectableUpdate>()) {
        switch_selectable(*record, selectable->selectable);
    }
    return true;
}

std::pair<double, double> measure_text_area(GtkWidget* view, std::optional<double> proposed_width) {
    std::shared_ptr<TextAreaRecord> record = text_area_record(view);
    if (!record) {
        int natural = 0;
        if (view != nullptr)
            gtk_widget_measure(view, GTK_ORIENTATION_HORIZONTAL, -1, nullptr, &natural, nullptr, nullptr);
        return {std::fmax(proposed_width.value_or(natural), 120.0), 44.0};
    }
    auto* text_view = record->text_view.as<GtkWidget>();
    int natural_width = 0;
    gtk_widget_measure(text_view, GTK_ORIENTATION_HORIZONTAL, -1, nullptr, &natural_width, nullptr, nullptr);
    const double width = std::fmax(proposed_width.value_or(natural_width), 120.0);
    int natural_height = 0;
    gtk_widget_measure(text_view, GTK_ORIENTATION_VERTICAL, static_cast<int>(width), nullptr, &natural_height, nullptr,
                       nullptr);
    const double lower = record->minimum_rows * record->line_height + 8;
    double height = std::fmax(natural_height, lower);
    // Contradictory bounds (more rows at least than at most) keep the lower bound.
    if (record->maximum_rows != 0)
        height = std::fmax(std::fmin(height, record->maximum_rows * record->line_height + 8), lower);
    return {width, height};
}

std::optional<std::string> text_area_text(GtkWidget* view) {
    std::shared_ptr<TextAreaRecord> record = text_area_record(view);
    if (!record) return std::nullopt;
    return buffer_text(record->buffer.as<GtkTextBuffer>());
}

}  // namespace qel_toolkit_gtk::textarea
