// The label construction and the selection reporting of selectable labels.

#include <algorithm>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "qel_toolkit_gtk/a11y.hpp"
#include "qel_toolkit_gtk/builder.hpp"
#include "qel_toolkit_gtk/ffi_guard.hpp"
#include "qel_toolkit_gtk/label_style.hpp"
#include "qel_toolkit_gtk/state.hpp"
#include "qel_toolkit_gtk/view_records.hpp"
#include "builder_private.hpp"

namespace qel_toolkit_gtk {

namespace leaves = qel_pieces::leaves;

namespace {

struct Alignment {
    float xalign = 0;
    GtkJustification justify = GTK_JUSTIFY_LEFT;
};

// 0 leading, 1 centre, 2 trailing, 3 justified (filled lines, ragged last line at the leading edge).
Alignment alignment_of(std::uint8_t code) {
    switch (code) {
        case 1:
            return {0.5F, GTK_JUSTIFY_CENTER};
        case 2:
            return {1.0F, GTK_JUSTIFY_RIGHT};
        case 3:
            return {0.0F, GTK_JUSTIFY_FILL};
        default:
            return {0.0F, GTK_JUSTIFY_LEFT};
    }
}

std::shared_ptr<LabelState> label_state_from(const leaves::LabelProps& props, GtkWidget* label) {
    auto state = std::make_shared<LabelState>();
    state->style = props.style;
    if (!props.runs.empty()) state->runs = StyledText{props.text, props.runs};
    state->letter_spacing = props.letter_spacing;
    state->line_height = props.line_height;
    state->line_limit = props.max_lines;
    state->truncation = props.truncation;
    state->colour = props.colour;
    state->widget.set(label);
    state->wraps = props.wrap;
    return state;
}

void store_label_state(GtkWidget* label, std::shared_ptr<LabelState> state) {
    // The replaced record is released here, after the table's borrow has ended.
    (void)toolkit_state().label_styles.insert(label, std::move(state));
}

// The UTF-8 byte offset of character `position` in `text`; a position past the end gives the
// text's length.
std::uint64_t byte_offset(std::string_view text, int position) {
    std::size_t offset = 0;
    for (int i = 0; i < position && offset < text.size(); ++i) {
        offset += static_cast<std::size_t>(g_utf8_skip[static_cast<unsigned char>(text[offset])]);
    }
    return std::min(offset, text.size());
}

void check_label_selection(GtkWidget* label) {
    std::optional<TrackedLabel> tracked = toolkit_state().tracked_labels.get(label);
    if (!tracked || !tracked->last_selection) return;
    std::optional<std::pair<std::uint64_t, std::uint64_t>>& last = *tracked->last_selection;

    int start = 0;
    int end = 0;
    std::optional<std::pair<std::uint64_t, std::uint64_t>> now;
    if (gtk_label_get_selection_bounds(GTK_LABEL(label), &start, &end)) {
        const std::string_view text = gtk_label_get_text(GTK_LABEL(label));
        std::uint64_t first = byte_offset(text, std::min(start, end));
        std::uint64_t second = byte_offset(text, std::max(start, end));
        if (first < second) now.emplace(first, second);
    }
    if (now) {
        if (now == last) return;
        last = now;
        emit_event(tracked->node, native_event::text_selection(now->first, now->second));
    } else if (last) {
        last.reset();
        emit_event(tracked->node, native_event::text_selection(0, 0));
    }
}

void schedule_selection_check(GtkWidget* label) {
    if (!toolkit_state().tracked_labels.contains(label)) return;
    (void)add_idle(G_PRIORITY_DEFAULT_IDLE, [weak = WeakRef(label)] {
        ObjectRef live = weak.lock();
        if (live) check_label_selection(live.as<GtkWidget>());
    });
}

bool is_selection_input(GdkEventType type) {
    switch (type) {
        case GDK_MOTION_NOTIFY:
        case GDK_BUTTON_PRESS:
        case GDK_BUTTON_RELEASE:
        case GDK_KEY_PRESS:
        case GDK_KEY_RELEASE:
        case GDK_TOUCH_BEGIN:
        case GDK_TOUCH_UPDATE:
        case GDK_TOUCH_END:
            return true;
        default:
            return false;
    }
}

}  // namespace

void track_label_selection(GtkWidget* label, std::uint64_t node) {
    TrackedLabel tracked{node, std::make_shared<std::optional<std::pair<std::uint64_t, std::uint64_t>>>()};
    (void)toolkit_state().tracked_labels.insert(label, std::move(tracked));

    GtkEventController* input = gtk_event_controller_legacy_new();
    gtk_event_controller_set_propagation_phase(input, GTK_PHASE_CAPTURE);
    // Only watches: the event always goes on to the label.
    connect_guarded<gboolean(GtkEventControllerLegacy*, GdkEvent*)>(
        input, "event",
        [](GtkEventControllerLegacy* controller, GdkEvent* event) -> gboolean {
            if (is_selection_input(gdk_event_get_event_type(event))) {
                if (GtkWidget* watched = gtk_event_controller_get_widget(GTK_EVENT_CONTROLLER(controller)))
                    schedule_selection_check(watched);
            }
            return FALSE;
        },
        FALSE);
    gtk_widget_add_controller(label, input);

    connect_guarded<void(GObject*, GParamSpec*)>(
        label, "notify::has-focus", [](GObject* object, GParamSpec*) { schedule_selection_check(GTK_WIDGET(object)); });
    connect_guarded<void(GObject*, GParamSpec*)>(
        label, "notify::label", [](GObject* object, GParamSpec*) { schedule_selection_check(GTK_WIDGET(object)); });
    connect_guarded<void(GtkLabel*, GtkMovementStep, int, gboolean)>(
        label, "move-cursor",
        [](GtkLabel* moved, GtkMovementStep, int, gboolean) { schedule_selection_check(GTK_WIDGET(moved)); });
}

namespace detail {

GtkWidget* build_label(const leaves::LabelProps& props, std::uint64_t node) {
    GtkWidget* label = gtk_label_new(props.text.c_str());
    // Labels never take pointer input themselves, so picking passes through them.
    gtk_widget_set_can_target(label, FALSE);
    const Alignment alignment = alignment_of(static_cast<std::uint8_t>(props.alignment));
    gtk_label_set_xalign(GTK_LABEL(label), alignment.xalign);
    gtk_label_set_justify(GTK_LABEL(label), alignment.justify);
    gtk_label_set_yalign(GTK_LABEL(label), 0.0F);
    gtk_label_set_wrap_mode(GTK_LABEL(label), PANGO_WRAP_WORD_CHAR);

    std::shared_ptr<LabelState> state = label_state_from(props, label);
    const LabelState snapshot = *state;
    store_label_state(label, std::move(state));
    apply_label_state(label, snapshot);
    name_plainly(label);
    if (props.dim) gtk_widget_add_css_class(label, "dim-label");
    // Runs with a link must take presses, though a label otherwise never does.
    if (std::any_of(props.runs.begin(), props.runs.end(),
                    [](const qel_spec::TextRun& run) { return run.link.has_value(); }))
        gtk_widget_set_can_target(label, TRUE);

    // The element decides what a link does; GTK must not open it.
    connect_guarded<gboolean(GtkLabel*, const char*)>(
        label, "activate-link",
        [node](GtkLabel*, const char* uri) -> gboolean {
            emit_event(node, native_event::link_activate(uri != nullptr ? uri : ""));
            return TRUE;
        },
        TRUE);

    if (props.reports_selection) track_label_selection(label, node);
    return label;
}

}  // namespace detail

}  // namespace qel_toolkit_gtk
