// The constructions of buttons, switches, sliders, dividers, pictures and progress views, and the
// focus reporting they share.

#include <cmath>
#include <cstdlib>
#include <memory>

#include "qel_toolkit_gtk/a11y.hpp"
#include "qel_toolkit_gtk/builder.hpp"
#include "qel_toolkit_gtk/ffi_guard.hpp"
#include "qel_toolkit_gtk/menus.hpp"
#include "qel_toolkit_gtk/registries.hpp"
#include "qel_toolkit_gtk/state.hpp"
#include "qel_toolkit_gtk/style.hpp"
#include "qel_toolkit_gtk/updates.hpp"
#include "qel_toolkit_gtk/view_records.hpp"
#include "builder_private.hpp"

namespace qel_toolkit_gtk {

namespace leaves = qel_pieces::leaves;

namespace detail {

void add_focus_reporting(GtkWidget* widget, std::uint64_t node) {
    GtkEventController* focus = gtk_event_controller_focus_new();
    connect_guarded<void(GtkEventControllerFocus*)>(
        focus, "enter", [node](GtkEventControllerFocus*) { emit_event(node, native_event::focus(true)); });
    connect_guarded<void(GtkEventControllerFocus*)>(
        focus, "leave", [node](GtkEventControllerFocus*) { emit_event(node, native_event::focus(false)); });
    gtk_widget_add_controller(widget, focus);
}

// Buttons -----------------------------------------------------------------------------------------

void set_button_selected(GtkWidget* button, bool selected) {
    const bool was_checked = (gtk_widget_get_state_flags(button) & GTK_STATE_FLAG_CHECKED) != 0;
    if (selected) {
        gtk_widget_set_state_flags(button, GTK_STATE_FLAG_CHECKED, FALSE);
    } else {
        gtk_widget_unset_state_flags(button, GTK_STATE_FLAG_CHECKED);
    }
    // An unselected button that never was selected gets no pressed state at all, so assistive
    // technology does not announce every plain button as a toggle.
    if (selected || was_checked) {
        gtk_accessible_update_state(GTK_ACCESSIBLE(button), GTK_ACCESSIBLE_STATE_PRESSED,
                                    selected ? GTK_ACCESSIBLE_TRISTATE_TRUE : GTK_ACCESSIBLE_TRISTATE_FALSE, -1);
    }
}

namespace {

void on_button_clicked(GtkButton* button, std::uint64_t node) {
    // A button that carries a menu or a bound action opens or runs it instead; the element hears
    // nothing of the click.
    if (toolkit_state().button_menus.contains(button) || has_button_click_action(GTK_WIDGET(button))) return;
    emit_event(node, native_event::click());
}

}  // namespace

GtkWidget* build_button(const leaves::ButtonProps& props, std::uint64_t node) {
    GtkWidget* button = gtk_button_new_with_label(props.title.c_str());
    name_plainly(button);
    (void)apply_button_style(button, props.look);
    gtk_widget_set_sensitive(button, props.enabled);

    set_button_selected(button, props.selected);

    connect_guarded<void(GtkButton*)>(button, "clicked",
                                      [node](GtkButton* clicked) { on_button_clicked(clicked, node); });
    add_focus_reporting(button, node);
    return button;
}

// Switches ----------------------------------------------------------------------------------------

GtkWidget* build_toggle(const leaves::ToggleProps& props, std::uint64_t node) {
    GtkWidget* toggle = gtk_switch_new();
    gtk_switch_set_active(GTK_SWITCH(toggle), props.on);
    gtk_widget_set_sensitive(toggle, props.enabled);
    // Only the user's flips are reported: an update sets the switch with the toggle flag raised.
    connect_guarded<void(GObject*, GParamSpec*)>(toggle, "notify::active", [node](GObject* object, GParamSpec*) {
        if (toggle_update_flag().raised()) return;
        emit_event(node, native_event::toggle(gtk_switch_get_active(GTK_SWITCH(object)) != FALSE));
    });
    add_focus_reporting(toggle, node);
    return toggle;
}

// Sliders -----------------------------------------------------------------------------------------

namespace {

// The decimals a scale rounds user moves to for `step`, as GTK's own range constructor picks them.
int step_digits(double step) {
    if (std::fabs(step) >= 1.0 || step == 0.0) return 0;
    return std::min(std::abs(static_cast<int>(std::floor(std::log10(std::fabs(step))))), 5);
}

double scale_value(GtkEventController* controller) {
    GtkWidget* scale = gtk_event_controller_get_widget(controller);
    return scale != nullptr ? gtk_range_get_value(GTK_RANGE(scale)) : 0.0;
}

}  // namespace

GtkWidget* build_slider(const leaves::SliderProps& props, std::uint64_t node) {
    const double step = slider_step(props.minimum, props.maximum, props.step);
    // Made from an adjustment rather than GTK's range constructor, which refuses (and answers
    // null for) a range whose ends are equal.
    GtkAdjustment* adjustment = gtk_adjustment_new(props.minimum, props.minimum, props.maximum, step, 10 * step, 0);
    GtkWidget* scale = gtk_scale_new(GTK_ORIENTATION_HORIZONTAL, adjustment);
    gtk_scale_set_digits(GTK_SCALE(scale), step_digits(step));
    gtk_range_set_value(GTK_RANGE(scale), props.value);
    gtk_scale_set_draw_value(GTK_SCALE(scale), FALSE);
    gtk_widget_set_sensitive(scale, props.enabled);

    connect_guarded<void(GtkRange*)>(scale, "value-changed", [node](GtkRange* range) {
        if (slider_update_flag().raised()) return;
        emit_event(node, native_event::value_changed(gtk_range_get_value(range)));
    });

    // A drag or a key press ends with one committed value. The handlers find the scale through
    // their controller: a reference of their own would keep the scale alive from inside itself.
    GtkGesture* release = gtk_gesture_click_new();
    gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(release), GTK_PHASE_CAPTURE);
    connect_guarded<void(GtkGestureClick*, int, double, double)>(
        release, "released", [node](GtkGestureClick* gesture, int, double, double) {
            emit_event(node, native_event::value_committed(scale_value(GTK_EVENT_CONTROLLER(gesture))));
        });
    gtk_widget_add_controller(scale, GTK_EVENT_CONTROLLER(release));

    GtkEventController* keys = gtk_event_controller_key_new();
    gtk_event_controller_set_propagation_phase(keys, GTK_PHASE_CAPTURE);
    connect_guarded<void(GtkEventControllerKey*, guint, guint, GdkModifierType)>(
        keys, "key-released", [node](GtkEventControllerKey* controller, guint, guint, GdkModifierType) {
            emit_event(node, native_event::value_committed(scale_value(GTK_EVENT_CONTROLLER(controller))));
        });
    gtk_widget_add_controller(scale, keys);

    add_focus_reporting(scale, node);
    return scale;
}

// Dividers, pictures, progress ----------------------------------------------------------------------

GtkWidget* build_divider(bool vertical) {
    GtkWidget* separator = gtk_separator_new(vertical ? GTK_ORIENTATION_VERTICAL : GTK_ORIENTATION_HORIZONTAL);
    gtk_widget_set_can_target(separator, FALSE);
    return separator;
}

GtkWidget* build_image(const qel_pieces::image::ImageProps& props) {
    GtkWidget* picture = gtk_picture_new();
    gtk_widget_set_can_target(picture, FALSE);
    GtkContentFit fit = GTK_CONTENT_FIT_CONTAIN;
    if (props.flags[0] == 1) fit = GTK_CONTENT_FIT_COVER;
    if (props.flags[0] == 2) fit = GTK_CONTENT_FIT_FILL;
    gtk_picture_set_content_fit(GTK_PICTURE(picture), fit);

    auto state = std::make_shared<ImageState>();
    state->source = props.source;
    state->encoded = props.encoded;
    state->tint = props.color;
    state->picture.set(picture);
    state->template_image = props.flags[1] != 0;
    state->adaptive = props.flags[2] != 0;
    // A record this replaces is released as the statement ends, after the table's borrow.
    const ImageState snapshot = *state;
    (void)toolkit_state().image_tints.insert(picture, std::move(state));
    load_picture(picture, snapshot);
    return picture;
}

GtkWidget* build_progress(const leaves::ProgressProps& props) {
    if (!props.has_value) return build_spinner(props);
    GtkWidget* bar = gtk_progress_bar_new();
    gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(bar), props.value);
    return bar;
}

}  // namespace detail

GtkWidget* build_spinner(const leaves::ProgressProps& props) {
    GtkWidget* spinner = gtk_spinner_new();
    const int size = props.large ? 48 : 24;
    gtk_widget_set_size_request(spinner, size, size);
    (void)spinner_sizes().insert(spinner, size);
    if (props.spinning) {
        gtk_spinner_start(GTK_SPINNER(spinner));
    } else {
        gtk_spinner_stop(GTK_SPINNER(spinner));
    }
    return spinner;
}

}  // namespace qel_toolkit_gtk
