// The view builder on a real display: each kind's widget and starting state, the events the user's
// activity produces (and that building produces none), the placeholder of kinds nobody renders,
// custom renderers, and views that go away with their one reference.

#include "qel_toolkit_gtk/builder.hpp"

#include <gtk/gtk.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "qel/log.hpp"
#include "qel/testing/capture_logger.hpp"
#include "qel_pieces/image.hpp"
#include "qel_pieces/inputs.hpp"
#include "qel_pieces/containers_scroll.hpp"
#include "qel_pieces/leaves.hpp"
#include "qel_pieces/list_item.hpp"
#include "qel_spec/symbols.hpp"
#include "qel_spec/hooks.hpp"
#include "qel_toolkit_gtk/events.hpp"
#include "qel_toolkit_gtk/list_view.hpp"
#include "qel_toolkit_gtk/registries.hpp"
#include "qel_toolkit_gtk/scroll_input.hpp"
#include "qel_toolkit_gtk/state.hpp"
#include "qel_toolkit_gtk/toolkit.hpp"
#include "qel_toolkit_gtk/tree_view.hpp"
#include "qel_toolkit_gtk/updates.hpp"
#include "qel_toolkit_gtk/view_records.hpp"
#include "qel_toolkit_gtk/widgets.hpp"
#include "qel_test/main_loop.hpp"

namespace qel_toolkit_gtk {
namespace {

namespace leaves = qel_pieces::leaves;
using qel_core::AnyValue;
using qel_core::EventKind;
using qel_core::NativeEvent;
using qel_core::NodeId;

constexpr NodeId kNode{3, 7};
constexpr std::uint64_t kTarget = (std::uint64_t{3} << 32) | 7;

using qel_test::wait_for_frame;
using qel_test::wait_for_idle;
using qel_test::wait_until;

struct Reported {
    std::uint64_t target = 0;
    NativeEvent event;
};

template <class T>
std::vector<T*> controllers_of(GtkWidget* widget, GType type) {
    std::vector<T*> found;
    ObjectRef list = ObjectRef::adopt(gtk_widget_observe_controllers(widget));
    for (guint i = 0; i < g_list_model_get_n_items(list.as<GListModel>()); ++i) {
        ObjectRef controller = ObjectRef::adopt(g_list_model_get_item(list.as<GListModel>(), i));
        if (G_TYPE_CHECK_INSTANCE_TYPE(controller.get(), type)) found.push_back(controller.as<T>());
    }
    return found;
}

class BuilderOnDisplay : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check()); }

    void SetUp() override {
        logger_ = qel::testing::CaptureLogger::install();
        ASSERT_NE(logger_, nullptr);
        logger_->clear();
        set_event_sink([this](std::uint64_t target, NativeEvent event) { reported_.push_back({target, event}); });
    }
    void TearDown() override {
        EXPECT_TRUE(wait_for_idle());
        replace_event_sink(nullptr);
        qel_spec::forget_node(kTarget);
    }

    ObjectRef build(std::string_view kind, AnyValue props) { return build_view(toolkit_, kind, props, kNode); }

    std::vector<EventKind> kinds() const {
        std::vector<EventKind> out;
        for (const Reported& r : reported_) out.push_back(r.event.kind);
        return out;
    }

    GtkToolkit toolkit_;
    std::vector<Reported> reported_;
    qel::testing::CaptureLogger* logger_ = nullptr;
};

std::string label_text(const ObjectRef& view) {
    if (!GTK_IS_LABEL(view.get())) return "<not a label>";
    return gtk_label_get_label(view.as<GtkLabel>());
}

// --- Widgets and their starting state -----------------------------------------------------------

TEST_F(BuilderOnDisplay, LabelsAlignWrapAndKeepTheirStyleRecord) {
    struct Case {
        std::uint8_t alignment;
        float xalign;
        GtkJustification justify;
    };
    const Case cases[] = {{0, 0.0F, GTK_JUSTIFY_LEFT},
                          {1, 0.5F, GTK_JUSTIFY_CENTER},
                          {2, 1.0F, GTK_JUSTIFY_RIGHT},
                          {3, 0.0F, GTK_JUSTIFY_FILL}};
    for (const Case& c : cases) {
        leaves::LabelProps props;
        props.text = "Score";
        props.alignment = static_cast<leaves::TextAlignment>(c.alignment);
        ObjectRef view = build("qel.label", props);
        ASSERT_TRUE(GTK_IS_LABEL(view.get())) << int(c.alignment);
        auto* label = view.as<GtkLabel>();
        EXPECT_FLOAT_EQ(gtk_label_get_xalign(label), c.xalign) << int(c.alignment);
        EXPECT_EQ(gtk_label_get_justify(label), c.justify) << int(c.alignment);
        EXPECT_FLOAT_EQ(gtk_label_get_yalign(label), 0.0F);
        EXPECT_EQ(gtk_label_get_wrap_mode(label), PANGO_WRAP_WORD_CHAR);
        EXPECT_FALSE(gtk_widget_get_can_target(view.as<GtkWidget>()));
        EXPECT_FALSE(gtk_widget_has_css_class(view.as<GtkWidget>(), "dim-label"));
    }

    leaves::LabelProps props;
    props.text = "Best: 2048";
    props.dim = 1;
    props.wrap = 1;
    props.max_lines = 2;
    props.truncation = qel_spec::Truncation::Middle;
    props.letter_spacing = 0.1;
    props.colour = qel_spec::Color::literal({1, 0, 0, 1});
    ObjectRef view = build("qel.label", props);
    EXPECT_EQ(label_text(view), "Best: 2048");
    EXPECT_TRUE(gtk_widget_has_css_class(view.as<GtkWidget>(), "dim-label"));
    std::optional<std::shared_ptr<LabelState>> found = toolkit_state().label_styles.get(view.get());
    ASSERT_TRUE(found && *found);
    const LabelState& state = **found;
    EXPECT_TRUE(state.wraps);
    EXPECT_EQ(state.line_limit, 2u);
    EXPECT_EQ(state.truncation, qel_spec::Truncation::Middle);
    EXPECT_DOUBLE_EQ(state.letter_spacing, 0.1);
    EXPECT_TRUE(state.colour.has_value());
    EXPECT_FALSE(state.runs.has_value());
    EXPECT_EQ(state.widget.lock(), view);
}

TEST_F(BuilderOnDisplay, ButtonsTogglesAndFieldsStartFromTheirProps) {
    leaves::ButtonProps button_props;
    button_props.title = "New game";
    button_props.enabled = 0;
    button_props.selected = 1;
    ObjectRef button = build("qel.button", button_props);
    ASSERT_TRUE(GTK_IS_BUTTON(button.get()));
    EXPECT_STREQ(gtk_button_get_label(button.as<GtkButton>()), "New game");
    EXPECT_FALSE(gtk_widget_get_sensitive(button.as<GtkWidget>()));
    EXPECT_NE(gtk_widget_get_state_flags(button.as<GtkWidget>()) & GTK_STATE_FLAG_CHECKED, 0);

    button_props.selected = 0;
    button_props.enabled = 1;
    ObjectRef plain = build("qel.button", button_props);
    EXPECT_TRUE(gtk_widget_get_sensitive(plain.as<GtkWidget>()));
    EXPECT_EQ(gtk_widget_get_state_flags(plain.as<GtkWidget>()) & GTK_STATE_FLAG_CHECKED, 0);

    ObjectRef toggle = build("qel.toggle", leaves::ToggleProps{1, 0});
    ASSERT_TRUE(GTK_IS_SWITCH(toggle.get()));
    EXPECT_TRUE(gtk_switch_get_active(toggle.as<GtkSwitch>()));
    EXPECT_FALSE(gtk_widget_get_sensitive(toggle.as<GtkWidget>()));

    leaves::TextFieldProps field_props{"Ada", "Player name", 0};
    ObjectRef field = build("qel.text_field", field_props);
    ASSERT_TRUE(GTK_IS_ENTRY(field.get()));
    EXPECT_STREQ(gtk_editable_get_text(field.as<GtkEditable>()), "Ada");
    EXPECT_STREQ(gtk_entry_get_placeholder_text(field.as<GtkEntry>()), "Player name");
    // A field created disabled is not editable until an update enables it.
    EXPECT_FALSE(gtk_widget_get_sensitive(field.as<GtkWidget>()));
}

TEST_F(BuilderOnDisplay, SlidersTakeTheirRangeValueAndStep) {
    struct Case {
        const char* name;
        double minimum, maximum, value;
        std::optional<double> step;
        double expected_step;
    };
    const Case cases[] = {
        {"a thousandth of the range", 0, 50, 20, std::nullopt, 0.05},
        {"a thousandth of a unit range", 0, 1, 0.25, std::nullopt, 0.001},
        {"the given step", 0, 10, 3, 1.0, 1.0},
        {"a zero step is raised", 0, 10, 3, 0.0, 1e-9},
        {"an empty range still builds", 5, 5, 5, std::nullopt, 1e-9},
    };
    for (const Case& c : cases) {
        ObjectRef view = build("qel.slider", leaves::SliderProps{c.minimum, c.maximum, c.value, c.step, 1});
        ASSERT_TRUE(GTK_IS_SCALE(view.get())) << c.name;
        GtkAdjustment* adjustment = gtk_range_get_adjustment(view.as<GtkRange>());
        EXPECT_DOUBLE_EQ(gtk_adjustment_get_lower(adjustment), c.minimum) << c.name;
        EXPECT_DOUBLE_EQ(gtk_adjustment_get_upper(adjustment), c.maximum) << c.name;
        EXPECT_DOUBLE_EQ(gtk_adjustment_get_step_increment(adjustment), c.expected_step) << c.name;
        EXPECT_DOUBLE_EQ(gtk_range_get_value(view.as<GtkRange>()), c.value) << c.name;
        EXPECT_EQ(gtk_orientable_get_orientation(view.as<GtkOrientable>()), GTK_ORIENTATION_HORIZONTAL);
        EXPECT_FALSE(gtk_scale_get_draw_value(view.as<GtkScale>())) << c.name;
    }
    ObjectRef disabled = build("qel.slider", leaves::SliderProps{0, 1, 0.5, std::nullopt, 0});
    EXPECT_FALSE(gtk_widget_get_sensitive(disabled.as<GtkWidget>()));
}

TEST_F(BuilderOnDisplay, DividersPicturesProgressAndCanvases) {
    ObjectRef vertical = build("qel.divider", leaves::DividerProps{1});
    ASSERT_TRUE(GTK_IS_SEPARATOR(vertical.get()));
    EXPECT_EQ(gtk_orientable_get_orientation(vertical.as<GtkOrientable>()), GTK_ORIENTATION_VERTICAL);
    EXPECT_FALSE(gtk_widget_get_can_target(vertical.as<GtkWidget>()));

    qel_pieces::image::ImageProps image_props;
    image_props.source = qel_pieces::image::ImageSource(std::string("cards/back"));
    image_props.flags = {1, 1, 0};
    ObjectRef picture = build("qel.image", image_props);
    ASSERT_TRUE(GTK_IS_PICTURE(picture.get()));
    EXPECT_EQ(gtk_picture_get_content_fit(picture.as<GtkPicture>()), GTK_CONTENT_FIT_COVER);
    EXPECT_FALSE(gtk_widget_get_can_target(picture.as<GtkWidget>()));
    std::optional<std::shared_ptr<ImageState>> image = toolkit_state().image_tints.get(picture.get());
    ASSERT_TRUE(image && *image);
    EXPECT_EQ((*image)->source.name(), "cards/back");
    EXPECT_TRUE((*image)->template_image);
    EXPECT_EQ((*image)->picture.lock(), picture);

    ObjectRef bar = build("qel.progress", leaves::ProgressProps{true, 0.4, false, false});
    ASSERT_TRUE(GTK_IS_PROGRESS_BAR(bar.get()));
    EXPECT_DOUBLE_EQ(gtk_progress_bar_get_fraction(bar.as<GtkProgressBar>()), 0.4);

    struct Spinner {
        bool spinning, large;
        int size;
    };
    for (Spinner s : {Spinner{false, false, 24}, Spinner{true, true, 48}}) {
        ObjectRef spinner = build("qel.progress", leaves::ProgressProps{false, 0, s.spinning, s.large});
        ASSERT_TRUE(GTK_IS_SPINNER(spinner.get()));
        int width = 0, height = 0;
        gtk_widget_get_size_request(spinner.as<GtkWidget>(), &width, &height);
        EXPECT_EQ(width, s.size);
        EXPECT_EQ(height, s.size);
        EXPECT_EQ(gtk_spinner_get_spinning(spinner.as<GtkSpinner>()) != FALSE, s.spinning == 1);
        EXPECT_EQ(spinner_sizes().get(spinner.get()), std::optional<double>(s.size));
    }

    ObjectRef canvas = build("qel.canvas", AnyValue());
    ASSERT_TRUE(is_qel_canvas(canvas.get()));
    EXPECT_TRUE(gtk_widget_get_focusable(canvas.as<GtkWidget>()));
    EXPECT_TRUE(gtk_widget_has_css_class(canvas.as<GtkWidget>(), "qel-focusable"));
    std::optional<HitRecord> hit = hit_record_of(canvas.as<GtkWidget>());
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->node, std::optional<std::uint64_t>(kTarget));
}

// The labels of a list item row: title, subtitle, value; and the slot and check mark.
struct ListItemRowParts {
    GtkWidget* slot;
    GtkWidget* title;
    GtkWidget* subtitle;
    GtkWidget* value;
    GtkWidget* check;
};

ListItemRowParts list_item_row_parts(GtkWidget* row) {
    GtkWidget* slot = gtk_widget_get_first_child(row);
    GtkWidget* column = gtk_widget_get_next_sibling(slot);
    GtkWidget* value = gtk_widget_get_next_sibling(column);
    GtkWidget* title = gtk_widget_get_first_child(column);
    return {slot, title, gtk_widget_get_next_sibling(title), value, gtk_widget_get_next_sibling(value)};
}

TEST_F(BuilderOnDisplay, ListItemRowsShowTheirPartsAndFollowEachUpdate) {
    leaves::ListItemProps props;
    props.title = "Mail";
    props.value = "3";
    ObjectRef row = build("qel.list_item", props);
    ASSERT_TRUE(GTK_IS_BOX(row.get()));
    ListItemRowParts parts = list_item_row_parts(row.as<GtkWidget>());
    ASSERT_TRUE(GTK_IS_LABEL(parts.subtitle) && GTK_IS_LABEL(parts.value) && GTK_IS_IMAGE(parts.check));
    EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(parts.title)), "Mail");
    EXPECT_FALSE(gtk_widget_get_visible(parts.subtitle));
    EXPECT_TRUE(gtk_widget_get_visible(parts.value));
    EXPECT_FALSE(gtk_widget_get_visible(parts.slot));
    EXPECT_FALSE(gtk_widget_get_visible(parts.check));
    EXPECT_EQ(gtk_test_accessible_check_property(row.as<GtkAccessible>(), GTK_ACCESSIBLE_PROPERTY_LABEL, "Mail, 3"),
              nullptr);

    using Update = leaves::ListItemUpdate;
    update_view(toolkit_, row.as<GtkWidget>(), "qel.list_item", Update{Update::Subtitle{"Inbox"}});
    update_view(toolkit_, row.as<GtkWidget>(), "qel.list_item", Update{Update::Value{""}});
    update_view(toolkit_, row.as<GtkWidget>(), "qel.list_item", Update{Update::Selected{1}});
    update_view(toolkit_, row.as<GtkWidget>(), "qel.list_item",
                Update{Update::IconChange{leaves::Icon{static_cast<std::uint8_t>(qel_spec::Symbol::Circle)}}});
    // Another kind's update, and one for a row the backend did not build, change nothing.
    update_view(toolkit_, row.as<GtkWidget>(), "qel.list_item", leaves::ButtonUpdate{leaves::ButtonUpdate::Title{"x"}});
    ObjectRef stranger = ObjectRef::retain(gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0));
    update_view(toolkit_, stranger.as<GtkWidget>(), "qel.list_item", Update{Update::Title{"lost"}});
    EXPECT_EQ(gtk_widget_get_first_child(stranger.as<GtkWidget>()), nullptr);

    parts = list_item_row_parts(row.as<GtkWidget>());
    EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(parts.title)), "Mail");
    EXPECT_TRUE(gtk_widget_get_visible(parts.subtitle));
    EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(parts.subtitle)), "Inbox");
    EXPECT_FALSE(gtk_widget_get_visible(parts.value));
    EXPECT_TRUE(gtk_widget_get_visible(parts.check));
    EXPECT_TRUE(gtk_widget_get_visible(parts.slot));
    GtkWidget* icon = gtk_widget_get_first_child(parts.slot);
    ASSERT_TRUE(GTK_IS_IMAGE(icon));
    EXPECT_EQ(gtk_image_get_pixel_size(GTK_IMAGE(icon)), 16);
    EXPECT_EQ(gtk_test_accessible_check_property(row.as<GtkAccessible>(), GTK_ACCESSIBLE_PROPERTY_LABEL, "Mail, Inbox"),
              nullptr);
    EXPECT_EQ(gtk_test_accessible_check_state(row.as<GtkAccessible>(), GTK_ACCESSIBLE_STATE_SELECTED, TRUE), nullptr);

    // Replacing the icon leaves one icon in the slot; none hides it.
    update_view(toolkit_, row.as<GtkWidget>(), "qel.list_item",
                Update{Update::IconChange{leaves::Icon{static_cast<std::uint8_t>(qel_spec::Symbol::Circle)}}});
    EXPECT_EQ(gtk_widget_get_next_sibling(gtk_widget_get_first_child(parts.slot)), nullptr);
    update_view(toolkit_, row.as<GtkWidget>(), "qel.list_item", Update{Update::IconChange{leaves::Icon{}}});
    EXPECT_FALSE(gtk_widget_get_visible(parts.slot));
    EXPECT_EQ(gtk_widget_get_first_child(parts.slot), nullptr);
    ASSERT_TRUE(wait_for_idle());
    EXPECT_TRUE(reported_.empty());
}

// --- Events ---------------------------------------------------------------------------------------

TEST_F(BuilderOnDisplay, BuildingAndShowingViewsReportsNothing) {
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    std::vector<ObjectRef> views;
    leaves::LabelProps label;
    label.text = "selectable";
    label.reports_selection = 1;
    views.push_back(build("qel.label", label));
    views.push_back(build("qel.button", leaves::ButtonProps{"Go", {}, {}, 0, 1, 1}));
    views.push_back(build("qel.toggle", leaves::ToggleProps{1, 1}));
    views.push_back(build("qel.slider", leaves::SliderProps{0, 100, 42, 2.0, 1}));
    views.push_back(build("qel.text_field", leaves::TextFieldProps{"typed before", "", 1}));
    views.push_back(build("qel.progress", leaves::ProgressProps{0, 0, 1, 0}));
    views.push_back(build("qel.canvas", AnyValue()));
    ASSERT_TRUE(wait_for_idle());
    EXPECT_TRUE(reported_.empty());

    for (const ObjectRef& view : views) gtk_box_append(GTK_BOX(box), view.as<GtkWidget>());
    GtkWidget* window = gtk_window_new();
    gtk_window_set_child(GTK_WINDOW(window), box);
    gtk_window_present(GTK_WINDOW(window));
    ASSERT_TRUE(wait_until("the box mapped", [&] { return gtk_widget_get_mapped(box); }));
    gtk_window_destroy(GTK_WINDOW(window));
    ASSERT_TRUE(wait_for_idle());
    // Focus moving into the window on presentation is the one thing a display may report.
    for (const Reported& r : reported_) EXPECT_EQ(r.event.kind, EventKind::Focus);
}

TEST_F(BuilderOnDisplay, ClicksTogglesAndEditsReachTheSinkForTheElement) {
    ObjectRef button = build("qel.button", leaves::ButtonProps{"Go", {}, {}, 0, 1, 0});
    g_signal_emit_by_name(button.get(), "clicked");

    ObjectRef toggle = build("qel.toggle", leaves::ToggleProps{0, 1});
    gtk_switch_set_active(toggle.as<GtkSwitch>(), TRUE);

    ObjectRef field = build("qel.text_field", leaves::TextFieldProps{"", "", 1});
    gtk_editable_set_text(field.as<GtkEditable>(), "Ada");
    g_signal_emit_by_name(field.get(), "activate");

    ObjectRef slider = build("qel.slider", leaves::SliderProps{0, 10, 0, 1.0, 1});
    gtk_range_set_value(slider.as<GtkRange>(), 4);
    // The scale's own click gesture runs in the bubble phase; ours watches in the capture phase.
    std::vector<GtkGestureClick*> releases;
    for (auto* gesture : controllers_of<GtkGestureClick>(slider.as<GtkWidget>(), GTK_TYPE_GESTURE_CLICK)) {
        if (gtk_event_controller_get_propagation_phase(GTK_EVENT_CONTROLLER(gesture)) == GTK_PHASE_CAPTURE)
            releases.push_back(gesture);
    }
    ASSERT_EQ(releases.size(), 1u);
    g_signal_emit_by_name(releases[0], "released", 1, 5.0, 5.0);

    ASSERT_EQ(reported_.size(), 6u);
    for (const Reported& r : reported_) EXPECT_EQ(r.target, kTarget);
    EXPECT_EQ(reported_[0].event.kind, EventKind::ButtonPressed);
    EXPECT_EQ(reported_[1].event.kind, EventKind::SwitchFlipped);
    EXPECT_EQ(*reported_[1].event.as<bool>(), true);
    EXPECT_EQ(reported_[2].event.kind, EventKind::TextChanged);
    EXPECT_EQ(*reported_[2].event.as<std::string>(), "Ada");
    EXPECT_EQ(reported_[3].event.kind, EventKind::TextCommitted);
    EXPECT_EQ(reported_[4].event.kind, EventKind::ValueChanged);
    EXPECT_DOUBLE_EQ(*reported_[4].event.as<double>(), 4);
    EXPECT_EQ(reported_[5].event.kind, EventKind::ValueReported);
    EXPECT_DOUBLE_EQ(*reported_[5].event.as<double>(), 4);
}

TEST_F(BuilderOnDisplay, ChangesMadeUnderTheUpdateFlagsAreNotReported) {
    ObjectRef field = build("qel.text_field", leaves::TextFieldProps{"", "", 1});
    ObjectRef slider = build("qel.slider", leaves::SliderProps{0, 10, 0, 1.0, 1});
    entry_update_flag().while_raised([&] { gtk_editable_set_text(field.as<GtkEditable>(), "from an update"); });
    slider_update_flag().while_raised([&] { gtk_range_set_value(slider.as<GtkRange>(), 7); });
    EXPECT_TRUE(reported_.empty());
    // Replacing a text is a deletion and an insertion; each reports the whole text after it.
    gtk_editable_set_text(field.as<GtkEditable>(), "typed");
    ASSERT_FALSE(reported_.empty());
    for (EventKind kind : kinds()) EXPECT_EQ(kind, EventKind::TextChanged);
    EXPECT_EQ(*reported_.back().event.as<std::string>(), "typed");
}

TEST_F(BuilderOnDisplay, ALinkInALabelIsReportedAndNotOpened) {
    leaves::LabelProps props;
    props.text = "rules";
    ObjectRef label = build("qel.label", props);
    gboolean handled = FALSE;
    g_signal_emit_by_name(label.get(), "activate-link", "https://example.org/rules", &handled);
    EXPECT_TRUE(handled);
    ASSERT_EQ(reported_.size(), 1u);
    EXPECT_EQ(reported_[0].event.kind, EventKind::LinkActivated);
    EXPECT_EQ(*reported_[0].event.as<std::string>(), "https://example.org/rules");
}

TEST_F(BuilderOnDisplay, FocusEntersAndLeavesAField) {
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    ObjectRef field = build("qel.text_field", leaves::TextFieldProps{"", "", 1});
    GtkWidget* other = gtk_button_new_with_label("elsewhere");
    gtk_box_append(GTK_BOX(box), field.as<GtkWidget>());
    gtk_box_append(GTK_BOX(box), other);
    GtkWidget* window = gtk_window_new();
    gtk_window_set_child(GTK_WINDOW(window), box);
    gtk_window_present(GTK_WINDOW(window));
    ASSERT_TRUE(wait_until("the box mapped", [&] { return gtk_widget_get_mapped(box); }));
    gtk_widget_grab_focus(other);
    ASSERT_TRUE(wait_for_idle());
    reported_.clear();

    gtk_widget_grab_focus(field.as<GtkWidget>());
    ASSERT_TRUE(wait_until("the field's focus reported", [&] { return !reported_.empty(); }));
    EXPECT_EQ(reported_.back().event.focus_gained(), std::optional<bool>(true));
    gtk_widget_grab_focus(other);
    ASSERT_TRUE(wait_until("the field's loss of focus reported",
                           [&] { return reported_.back().event.focus_gained() == std::optional<bool>(false); }));
    gtk_window_destroy(GTK_WINDOW(window));
}

// The text field hands Escape, Up and Down to an element that handles input, pairing each release
// with its reported press.
class FieldKeys : public BuilderOnDisplay {
protected:
    void SetUp() override {
        BuilderOnDisplay::SetUp();
        field_ = build("qel.text_field", leaves::TextFieldProps{"", "", 1});
        auto keys = controllers_of<GtkEventControllerKey>(field_.as<GtkWidget>(), GTK_TYPE_EVENT_CONTROLLER_KEY);
        ASSERT_EQ(keys.size(), 1u);
        keys_ = keys[0];
    }
    bool press(guint keyval, guint keycode, GdkModifierType state = GdkModifierType(0)) {
        gboolean consumed = FALSE;
        g_signal_emit_by_name(keys_, "key-pressed", keyval, keycode, state, &consumed);
        return consumed != FALSE;
    }
    void release(guint keyval, guint keycode, GdkModifierType state = GdkModifierType(0)) {
        g_signal_emit_by_name(keys_, "key-released", keyval, keycode, state);
    }
    std::vector<qel_core::event::Key> keys_reported() const {
        std::vector<qel_core::event::Key> out;
        for (const Reported& r : reported_) {
            if (const auto* key = r.event.as<qel_core::event::Key>()) out.push_back(*key);
        }
        return out;
    }
    void leave_focus() {
        for (auto* focus :
             controllers_of<GtkEventControllerFocus>(field_.as<GtkWidget>(), GTK_TYPE_EVENT_CONTROLLER_FOCUS))
            g_signal_emit_by_name(focus, "leave");
    }

    ObjectRef field_;
    GtkEventControllerKey* keys_ = nullptr;
};

using Key = qel_core::event::Key;

TEST_F(FieldKeys, WithoutInputHandlersEveryKeyEdits) {
    EXPECT_FALSE(press(GDK_KEY_Escape, 9));
    release(GDK_KEY_Escape, 9);
    EXPECT_TRUE(reported_.empty());
}

TEST_F(FieldKeys, NavigationKeysAreReportedOtherKeysAndModifiedOnesEdit) {
    qel_spec::mark_handler_node(kTarget);
    EXPECT_FALSE(press(GDK_KEY_a, 38));
    EXPECT_FALSE(press(GDK_KEY_Return, 36));
    EXPECT_FALSE(press(GDK_KEY_Tab, 23));
    EXPECT_FALSE(press(GDK_KEY_Up, 111, GDK_SHIFT_MASK));
    EXPECT_TRUE(reported_.empty());

    EXPECT_TRUE(press(GDK_KEY_Escape, 9));
    EXPECT_TRUE(press(GDK_KEY_KP_Down, 88));
    EXPECT_TRUE(press(GDK_KEY_KP_Down, 88));  // auto-repeat
    release(GDK_KEY_KP_Down, 88, GDK_SHIFT_MASK);
    release(GDK_KEY_KP_Down, 88);  // its press is no longer held
    release(GDK_KEY_a, 38);        // never reported
    EXPECT_EQ(keys_reported(),
              (std::vector<Key>{{"Escape", 0, qel_core::event::KeyPhase::Pressed},
                                {"ArrowDown", 0, qel_core::event::KeyPhase::Pressed},
                                {"ArrowDown", 0, qel_core::event::KeyPhase::Repeated},
                                {"ArrowDown", qel_core::event::kShift, qel_core::event::KeyPhase::Released}}));
}

TEST_F(FieldKeys, LosingFocusForgetsHeldKeys) {
    qel_spec::mark_handler_node(kTarget);
    EXPECT_TRUE(press(GDK_KEY_Up, 111));
    leave_focus();
    release(GDK_KEY_Up, 111);
    EXPECT_TRUE(press(GDK_KEY_Up, 111));  // a first press again, not a repeat
    EXPECT_EQ(keys_reported(), (std::vector<Key>{{"ArrowUp", 0, qel_core::event::KeyPhase::Pressed},
                                                 {"ArrowUp", 0, qel_core::event::KeyPhase::Pressed}}));
}

TEST_F(BuilderOnDisplay, ASelectableLabelReportsByteRangesOnlyWhenTheSelectionChanges) {
    leaves::LabelProps props;
    props.text = "\u00e9a!";
    props.reports_selection = 1;
    // Wrapping, so the unallocated label is not ellipsized (an ellipsized label drops its selection).
    props.wrap = 1;
    ObjectRef view = build("qel.label", props);
    auto* label = view.as<GtkLabel>();
    gtk_label_set_selectable(label, TRUE);
    auto select = [&](int start, int end) {
        gtk_label_select_region(label, start, end);
        // A cursor move that goes nowhere: it only asks for a check.
        g_signal_emit_by_name(label, "move-cursor", GTK_MOVEMENT_VISUAL_POSITIONS, 0, TRUE);
        // The check runs in an idle.
        EXPECT_TRUE(wait_for_idle());
    };
    select(0, 1);
    select(0, 1);
    select(0, 2);
    select(1, 1);
    select(2, 2);
    std::vector<qel_core::event::Range> ranges;
    for (const Reported& r : reported_) {
        ASSERT_EQ(r.event.kind, EventKind::LabelSelection);
        ranges.push_back(*r.event.as<qel_core::event::Range>());
    }
    EXPECT_EQ(ranges, (std::vector<qel_core::event::Range>{{0, 2}, {0, 3}, {0, 0}}));
}

// --- Placeholders and custom kinds ----------------------------------------------------------------

TEST_F(BuilderOnDisplay, KindsNobodyRendersShowTheirNameAfterOneWarningPerKind) {
    // The warning is once per kind for the whole process, so each run of this test has a kind of
    // its own.
    static int run = 0;
    const std::string gauge = "qel.gauge" + std::to_string(++run);
    EXPECT_EQ(label_text(build(gauge, AnyValue())), placeholder_text(gauge));
    EXPECT_EQ(label_text(build(gauge, leaves::LabelProps{})), placeholder_text(gauge));
    EXPECT_EQ(label_text(build("", AnyValue())), "\u27e8\u27e9");
    EXPECT_EQ(label_text(build("Qel.Label", leaves::LabelProps{})), "\u27e8Qel.Label\u27e9");
    EXPECT_EQ(label_text(build("qel.list_cell", AnyValue())), "\u27e8qel.list_cell\u27e9");
    EXPECT_EQ(logger_->count(qel::log::Level::Warn, "\"" + gauge + "\" on gtk"), 1u);
    const std::vector<std::string> kinds = qel_spec::placeholder_kinds();
    for (const std::string& kind : {gauge, std::string(), std::string("Qel.Label"), std::string("qel.list_cell")})
        EXPECT_NE(std::find(kinds.begin(), kinds.end(), kind), kinds.end()) << kind;
    EXPECT_TRUE(reported_.empty());
}

TEST_F(BuilderOnDisplay, PropsOfAnotherTypeGiveThePlaceholderOrTheKindsFallback) {
    // Each built-in leaf fed a record of another kind, or nothing at all.
    const std::pair<const char*, AnyValue> wrong[] = {
        {"qel.label", leaves::ButtonProps{}},
        {"qel.button", leaves::LabelProps{}},
        {"qel.toggle", AnyValue()},
        {"qel.slider", leaves::ToggleProps{}},
        {"qel.text_field", std::string("Ada")},
        {"qel.image", leaves::DividerProps{}},
        {"qel.progress", leaves::SliderProps{}},
    };
    for (const auto& [kind, props] : wrong) {
        EXPECT_EQ(label_text(build(kind, props)), placeholder_text(kind)) << kind;
        const std::vector<std::string> kinds = qel_spec::placeholder_kinds();
        EXPECT_NE(std::find(kinds.begin(), kinds.end(), kind), kinds.end()) << kind;
    }

    EXPECT_EQ(label_text(build("qel.list_item", leaves::LabelProps{})), "\u27e8qel.list_item\u27e9");
    const std::vector<std::string> kinds = qel_spec::placeholder_kinds();
    EXPECT_EQ(std::find(kinds.begin(), kinds.end(), "qel.list_item"), kinds.end());

    ObjectRef divider = build("qel.divider", leaves::LabelProps{});
    ASSERT_TRUE(GTK_IS_SEPARATOR(divider.get()));
    EXPECT_EQ(gtk_orientable_get_orientation(divider.as<GtkOrientable>()), GTK_ORIENTATION_HORIZONTAL);
    EXPECT_FALSE(gtk_widget_get_can_target(divider.as<GtkWidget>()));

    // A canvas reads no props.
    EXPECT_TRUE(is_qel_canvas(build("qel.canvas", leaves::LabelProps{}).get()));
}

struct CreateCall {
    bool label_props = false;
    std::uint64_t node = 0;
};
std::vector<CreateCall> g_creates;
GtkWidget* g_last_created = nullptr;

GtkWidget* create_level_bar(GtkToolkit&, const AnyValue& props, std::uint64_t node) {
    g_creates.push_back({props.is<leaves::LabelProps>(), node});
    g_last_created = gtk_level_bar_new();
    return g_last_created;
}
void update_nothing(GtkToolkit&, GtkWidget*, const AnyValue&) {}
qel_spec::RendererEntry dial_entry() { return {"tollivar.dial", create_level_bar, update_nothing}; }
qel_spec::RendererEntry cell_entry() { return {"qel.list_cell", create_level_bar, update_nothing}; }

TEST_F(BuilderOnDisplay, ARegisteredRendererBuildsItsKindUntouched) {
    const qel_spec::RendererEntryFn entries[] = {dial_entry, cell_entry};
    toolkit_ = build_renderer_registry_from(entries);
    g_creates.clear();
    for (const char* kind : {"tollivar.dial", "qel.list_cell"}) {
        ObjectRef view = build(kind, leaves::LabelProps{});
        EXPECT_EQ(view.get(), g_last_created) << kind;
        EXPECT_TRUE(GTK_IS_LEVEL_BAR(view.get())) << kind;
        EXPECT_FALSE(g_object_is_floating(view.get())) << kind;
    }
    ASSERT_EQ(g_creates.size(), 2u);
    for (const CreateCall& call : g_creates) {
        EXPECT_TRUE(call.label_props);
        EXPECT_EQ(call.node, kTarget);
    }
    // The registry serves only kinds without a construction of their own.
    ObjectRef toggle = build("qel.toggle", leaves::ToggleProps{});
    EXPECT_TRUE(GTK_IS_SWITCH(toggle.get()));
    const std::vector<std::string> kinds = qel_spec::placeholder_kinds();
    EXPECT_EQ(std::find(kinds.begin(), kinds.end(), "tollivar.dial"), kinds.end());
}

// --- Lifetime -------------------------------------------------------------------------------------

TEST_F(BuilderOnDisplay, EveryViewGoesWithItsOneReference) {
    leaves::LabelProps selectable;
    selectable.reports_selection = 1;
    const std::pair<const char*, AnyValue> views[] = {
        {"qel.label", selectable},
        {"qel.button", leaves::ButtonProps{}},
        {"qel.toggle", leaves::ToggleProps{}},
        {"qel.slider", leaves::SliderProps{}},
        {"qel.text_field", leaves::TextFieldProps{}},
        {"qel.divider", leaves::DividerProps{}},
        {"qel.image", qel_pieces::image::ImageProps{}},
        {"qel.list_item", leaves::ListItemProps{"Mail", "Inbox", "3", leaves::Icon{std::uint8_t{0}}, std::nullopt, 1}},
        {"qel.progress", leaves::ProgressProps{1, 0.5, 0, 0}},
        {"qel.progress", leaves::ProgressProps{}},
        {"qel.canvas", AnyValue()},
        {"qel.nobody", AnyValue()},
    };
    for (const auto& [kind, props] : views) {
        ObjectRef view = build(kind, props);
        ASSERT_TRUE(view) << kind;
        EXPECT_FALSE(g_object_is_floating(view.get())) << kind;
        WeakRef weak(view.get());
        view.reset();
        EXPECT_TRUE(wait_until("the view finalised", [&] { return !weak.alive(); })) << kind;
    }

    qel_core::tree::NativeView native =
        toolkit_.create_view("qel.button", leaves::ButtonProps{"x", {}, {}, 0, 1, 0}, kNode);
    ASSERT_TRUE(GTK_IS_BUTTON(native.get()));
    WeakRef weak(native.get());
    native.reset();
    EXPECT_FALSE(weak.alive());
}

// A list or tree view keeps a reference of its own until the views are told the widget goes (as
// destroying a view does); the element's reference then still holds it, and letting that go frees it.
TEST_F(BuilderOnDisplay, ListAndTreeViewsAreHeldByTheElementUntilItLetsGo) {
    const std::pair<const char*, AnyValue> views[] = {
        {"qel.list", ListProps{}},
        {"qel.tree", TreeProps{}},
    };
    for (const auto& [kind, props] : views) {
        ObjectRef view = build(kind, props);
        ASSERT_TRUE(view) << kind;
        EXPECT_FALSE(g_object_is_floating(view.get())) << kind;
        WeakRef weak(view.get());
        qel_spec::notify_thread_listeners(view.get());
        ASSERT_TRUE(wait_for_idle());
        EXPECT_TRUE(weak.alive()) << kind;
        view.reset();
        EXPECT_TRUE(wait_until("the view finalised", [&] { return !weak.alive(); })) << kind;
    }
}

// The scroll views the settled answer waits for, and the reports an element receives, by what
// built the view and what its props ask.
TEST_F(BuilderOnDisplay, ScrollViewsCarryTheWatchesTheirElementAskedFor) {
    using qel_pieces::containers::ScrollProps;
    struct Case {
        const char* name;
        const char* kind;
        AnyValue props;
        bool tracked;
        bool reports_offset;
    };
    const Case cases[] = {
        {"plain scroll", "qel.scroll", ScrollProps{}, false, false},
        {"scroll reporting offsets", "qel.scroll", ScrollProps{false, false, true, false}, false, true},
        {"scroll reporting phases", "qel.scroll", ScrollProps{false, false, false, true}, true, false},
        {"list", "qel.list", ListProps{}, true, false},
        {"tree", "qel.tree", TreeProps{}, true, false},
    };
    for (const Case& c : cases) {
        ObjectRef view = build(c.kind, c.props);
        ASSERT_TRUE(view) << c.name;
        GtkWidget* scrolled =
            GTK_IS_SCROLLED_WINDOW(view.get()) ? view.as<GtkWidget>() : list_scrolled_window(view.as<GtkWidget>());
        ASSERT_NE(scrolled, nullptr) << c.name;
        const std::vector<GtkWidget*> tracked = scroll::tracked_scroll_views();
        EXPECT_EQ(std::ranges::find(tracked, scrolled) != tracked.end(), c.tracked) << c.name;

        GtkWidget* window = gtk_window_new();
        gtk_window_set_default_size(GTK_WINDOW(window), 200, 200);
        gtk_window_set_child(GTK_WINDOW(window), view.as<GtkWidget>());
        gtk_window_present(GTK_WINDOW(window));
        ASSERT_TRUE(wait_until("the scroll view mapped", [&] { return gtk_widget_get_mapped(scrolled); })) << c.name;
        reported_.clear();
        GtkAdjustment* vertical = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(scrolled));
        gtk_adjustment_configure(vertical, 40, 0, 1000, 1, 10, 100);
        const auto offset_reported = [&] {
            return std::ranges::any_of(reported_, [](const Reported& r) {
                return r.target == kTarget && r.event.kind == EventKind::ScrollOffset;
            });
        };
        if (c.reports_offset) {
            EXPECT_TRUE(wait_until("the offset reported", offset_reported)) << c.name;
        } else {
            // Offsets are reported on the frame clock.
            ASSERT_TRUE(wait_for_frame(scrolled)) << c.name;
            EXPECT_FALSE(offset_reported()) << c.name;
        }
        gtk_window_destroy(GTK_WINDOW(window));
        ASSERT_TRUE(wait_for_idle());
    }
}

}  // namespace
}  // namespace qel_toolkit_gtk
