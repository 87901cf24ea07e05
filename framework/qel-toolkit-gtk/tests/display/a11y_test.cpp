// Focus, accessibility and view reports on a real display.

#include <adwaita.h>
#include <gtk/gtk.h>

#include <gtest/gtest.h>

#include <vector>

#include "qel_toolkit_gtk/a11y.hpp"
#include "qel_toolkit_gtk/events.hpp"
#include "qel_pieces/picker.hpp"
#include "qel_toolkit_gtk/object_ref.hpp"
#include "qel_toolkit_gtk/picker.hpp"
#include "qel_toolkit_gtk/textarea.hpp"
#include "qel_toolkit_gtk/widgets.hpp"
#include "qel_test/main_loop.hpp"

namespace qel_toolkit_gtk {
namespace {

using qel_core::NativeEvent;
using qel_test::wait_until;

class FocusOnDisplay : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(gtk_init_check());
        adw_init();
    }
    void SetUp() override {
        set_event_sink([this](std::uint64_t target, NativeEvent e) { events_.emplace_back(target, std::move(e)); });
        window_ = gtk_window_new();
        box_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
        gtk_window_set_child(GTK_WINDOW(window_), box_);
    }
    void TearDown() override {
        gtk_window_destroy(GTK_WINDOW(window_));
        replace_event_sink(nullptr);
    }
    void show() {
        gtk_window_present(GTK_WINDOW(window_));
        ASSERT_TRUE(wait_until("the window mapped", [&] { return gtk_widget_get_mapped(box_); }));
    }
    std::vector<bool> focus_reports(std::uint64_t node) const {
        std::vector<bool> out;
        for (const auto& [target, e] : events_) {
            if (target != node) continue;
            if (std::optional<bool> gained = e.focus_gained()) out.push_back(*gained);
        }
        return out;
    }

    std::vector<std::pair<std::uint64_t, NativeEvent>> events_;
    GtkWidget* window_ = nullptr;
    GtkWidget* box_ = nullptr;
};

TEST_F(FocusOnDisplay, AViewAskedForFocusBeforeItIsMappedTakesItOnceShown) {
    GtkWidget* first = new_qel_fixed();
    GtkWidget* second = new_qel_fixed();
    gtk_box_append(GTK_BOX(box_), first);
    gtk_box_append(GTK_BOX(box_), second);
    set_focusable(first, 5, true);
    set_focusable(first, 5, true);  // equipped once: one report per change
    set_focusable(second, 6, true);
    EXPECT_TRUE(gtk_widget_has_css_class(first, "qel-focusable"));

    focus_view(second, true);
    EXPECT_FALSE(gtk_widget_has_focus(second));
    show();
    ASSERT_TRUE(wait_until("the view asked for focus to take it", [&] { return gtk_widget_has_focus(second); }));
    EXPECT_EQ(focus_reports(6), std::vector<bool>{true});

    // Taking focus away from a view that does not hold it leaves the window's focus alone.
    focus_view(first, false);
    EXPECT_TRUE(gtk_widget_has_focus(second));
    focus_view(second, false);
    EXPECT_FALSE(gtk_widget_has_focus(second));
    EXPECT_EQ(focus_reports(6), (std::vector<bool>{true, false}));
    EXPECT_TRUE(focus_reports(5).empty());
}

TEST_F(FocusOnDisplay, AViewMadeUnfocusableRefusesFocus) {
    GtkWidget* view = new_qel_fixed();
    gtk_box_append(GTK_BOX(box_), view);
    set_focusable(view, 7, true);
    set_focusable(view, 7, false);
    show();
    focus_view(view, true);
    EXPECT_FALSE(gtk_widget_has_focus(view));
}

// The key controller `set_modal_focus` put on a view, fed a key as GTK would feed it a key that the
// focused control left alone; whether it took the key.
bool press_on(GtkWidget* view, guint keyval, GdkModifierType state = GdkModifierType(0)) {
    GListModel* controllers = gtk_widget_observe_controllers(view);
    gboolean taken = FALSE;
    for (guint i = 0; i < g_list_model_get_n_items(controllers); ++i) {
        auto* controller = static_cast<GtkEventController*>(g_list_model_get_item(controllers, i));
        if (GTK_IS_EVENT_CONTROLLER_KEY(controller) && !taken) {
            g_signal_emit_by_name(controller, "key-pressed", keyval, 0u, state, &taken);
        }
        g_object_unref(controller);
    }
    g_object_unref(controllers);
    return taken != FALSE;
}

TEST_F(FocusOnDisplay, ACardTakesTheFocusToItsFirstControlAndKeepsItAmongItsControls) {
    GtkWidget* behind = gtk_button_new_with_label("behind");
    GtkWidget* card = new_qel_fixed();
    GtkWidget* first = gtk_button_new_with_label("first");
    GtkWidget* second = gtk_button_new_with_label("second");
    gtk_fixed_put(GTK_FIXED(card), first, 0, 0);
    gtk_fixed_put(GTK_FIXED(card), second, 0, 40);
    gtk_box_append(GTK_BOX(box_), behind);
    gtk_box_append(GTK_BOX(box_), card);
    show();
    gtk_widget_grab_focus(behind);

    // The card takes no focus itself: its first control does.
    focus_view(card, true);
    EXPECT_TRUE(gtk_widget_has_focus(first));
    // Asked again, the focus stays on the control that holds it.
    gtk_widget_grab_focus(second);
    focus_view(card, true);
    EXPECT_TRUE(gtk_widget_has_focus(second));

    set_modal_focus(card, 9, true);
    // Tab goes round the card's controls and never to the button behind it, either way.
    ASSERT_TRUE(press_on(card, GDK_KEY_Tab));
    EXPECT_TRUE(gtk_widget_has_focus(first)) << "past the last control Tab comes round to the first";
    ASSERT_TRUE(press_on(card, GDK_KEY_ISO_Left_Tab, GDK_SHIFT_MASK));
    EXPECT_TRUE(gtk_widget_has_focus(second)) << "before the first control Shift+Tab comes round to the last";
    ASSERT_TRUE(press_on(card, GDK_KEY_Tab));
    EXPECT_TRUE(gtk_widget_has_focus(first));
    EXPECT_FALSE(gtk_widget_has_focus(behind));
    EXPECT_TRUE(gtk_window_get_focus_visible(GTK_WINDOW(window_))) << "the keyboard moved the focus: it shows";

    // An Escape no control took goes to the card's element; a shortcut and other keys go on.
    events_.clear();
    ASSERT_TRUE(press_on(card, GDK_KEY_Escape));
    ASSERT_EQ(events_.size(), 1u);
    EXPECT_EQ(events_.front().first, 9u);
    const auto* key = events_.front().second.as<qel_core::event::Key>();
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->name, "Escape");
    EXPECT_FALSE(press_on(card, GDK_KEY_Tab, GDK_CONTROL_MASK));
    EXPECT_FALSE(press_on(card, GDK_KEY_a));

    // Let go, the card hands Tab back to the window.
    set_modal_focus(card, 9, false);
    EXPECT_FALSE(press_on(card, GDK_KEY_Tab));
    EXPECT_FALSE(press_on(card, GDK_KEY_Escape));
}

TEST_F(FocusOnDisplay, AccessibilityPropertiesRolesAndStates) {
    struct Case {
        const char* name;
        qel_spec::AccessibleRole role;
        GtkAccessibleRole expected;
    };
    const Case cases[] = {
        {"button", qel_spec::AccessibleRole::Button, GTK_ACCESSIBLE_ROLE_BUTTON},
        {"switch", qel_spec::AccessibleRole::Switch, GTK_ACCESSIBLE_ROLE_SWITCH},
        {"heading", qel_spec::AccessibleRole::Heading, GTK_ACCESSIBLE_ROLE_HEADING},
        {"tab list", qel_spec::AccessibleRole::TabList, GTK_ACCESSIBLE_ROLE_TAB_LIST},
        {"unknown role", static_cast<qel_spec::AccessibleRole>(13), GTK_ACCESSIBLE_ROLE_GENERIC},
        {"unknown role", static_cast<qel_spec::AccessibleRole>(200), GTK_ACCESSIBLE_ROLE_GENERIC},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ObjectRef view = ObjectRef::retain(new_qel_fixed());
        AccessibilityProps props;
        props.role = c.role;
        apply_accessibility(view.as<GtkWidget>(), props);
        EXPECT_EQ(gtk_accessible_get_accessible_role(view.as<GtkAccessible>()), c.expected);
    }

    ObjectRef heading = ObjectRef::retain(new_qel_fixed());
    AccessibilityProps props;
    props.element_id = "score-title";
    props.label = "Score";
    props.description = "Points so far";
    props.value_text = "12";
    props.role = qel_spec::AccessibleRole::Heading;
    props.heading_level = 0;
    props.selected = true;
    props.hidden = true;
    apply_accessibility(heading.as<GtkWidget>(), props);
    auto* accessible = heading.as<GtkAccessible>();
    EXPECT_STREQ(gtk_widget_get_name(heading.as<GtkWidget>()), "score-title");
    EXPECT_EQ(gtk_test_accessible_check_property(accessible, GTK_ACCESSIBLE_PROPERTY_LEVEL, 1), nullptr);
    // GTK reads no value text out for a view of this kind: the value is read in the name.
    EXPECT_EQ(gtk_test_accessible_check_property(accessible, GTK_ACCESSIBLE_PROPERTY_LABEL, "Score 12"), nullptr);
    EXPECT_FALSE(gtk_test_accessible_has_property(accessible, GTK_ACCESSIBLE_PROPERTY_VALUE_TEXT));
    EXPECT_EQ(gtk_test_accessible_check_property(accessible, GTK_ACCESSIBLE_PROPERTY_DESCRIPTION, "Points so far"),
              nullptr);
    EXPECT_EQ(gtk_test_accessible_check_state(accessible, GTK_ACCESSIBLE_STATE_SELECTED, TRUE), nullptr);
    EXPECT_EQ(gtk_test_accessible_check_state(accessible, GTK_ACCESSIBLE_STATE_HIDDEN, TRUE), nullptr);

    // Once the view is in a window its role stays.
    GtkWidget* placed = new_qel_fixed();
    gtk_box_append(GTK_BOX(box_), placed);
    show();
    const GtkAccessibleRole before = gtk_accessible_get_accessible_role(GTK_ACCESSIBLE(placed));
    AccessibilityProps late;
    late.role = qel_spec::AccessibleRole::Button;
    apply_accessibility(placed, late);
    EXPECT_EQ(gtk_accessible_get_accessible_role(GTK_ACCESSIBLE(placed)), before);
}

// A value is read in the name after the label, unless the view shows a value of its own (a scale's
// number), which keeps the label as its name; a hint is the description, a tooltip given later
// included. What GTK holds reads back as what a screen reader is told.
TEST_F(FocusOnDisplay, AValueIsReadInTheNameUnlessTheViewShowsItsOwn) {
    ObjectRef cell = ObjectRef::retain(new_qel_fixed());
    AccessibilityProps props;
    props.label = "Score";
    props.value_text = "2048";
    props.description = "Points so far";
    apply_accessibility(cell.as<GtkWidget>(), props);
    qel_core::tree::AccessibleFacts facts = exposed_accessibility(cell.as<GtkWidget>());
    EXPECT_EQ(facts.label, std::optional<std::string>("Score 2048"));
    EXPECT_EQ(facts.hint, std::optional<std::string>("Points so far"));
    EXPECT_FALSE(facts.own_value);
    EXPECT_EQ(facts.value, std::nullopt);

    // A value given later renames it; a label alone is the whole name.
    props.value_text = "2052";
    apply_accessibility(cell.as<GtkWidget>(), props);
    EXPECT_EQ(exposed_accessibility(cell.as<GtkWidget>()).label, std::optional<std::string>("Score 2052"));
    ObjectRef plain = ObjectRef::retain(new_qel_fixed());
    AccessibilityProps named;
    named.label = "Pause";
    apply_accessibility(plain.as<GtkWidget>(), named);
    EXPECT_EQ(exposed_accessibility(plain.as<GtkWidget>()).label, std::optional<std::string>("Pause"));

    GtkWidget* scale = gtk_scale_new_with_range(GTK_ORIENTATION_HORIZONTAL, 0, 100, 1);
    gtk_range_set_value(GTK_RANGE(scale), 40);
    ObjectRef held = ObjectRef::retain(scale);
    AccessibilityProps volume;
    volume.label = "Volume";
    volume.value_text = "40";
    apply_accessibility(scale, volume);
    facts = exposed_accessibility(scale);
    EXPECT_EQ(facts.label, std::optional<std::string>("Volume"));
    EXPECT_TRUE(facts.own_value);
    EXPECT_EQ(facts.value, std::optional<std::string>("40"));
}

TEST_F(FocusOnDisplay, TheViewReportReadsTextStateAndVisibility) {
    GtkWidget* entry = gtk_entry_new();
    GtkWidget* password = gtk_entry_new();
    GtkWidget* toggle = gtk_toggle_button_new_with_label("Sound");
    GtkWidget* scale = gtk_scale_new_with_range(GTK_ORIENTATION_HORIZONTAL, 0, 10, 1);
    GtkWidget* button = gtk_button_new();
    GtkWidget* button_box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    gtk_box_append(GTK_BOX(button_box), gtk_image_new());
    gtk_box_append(GTK_BOX(button_box), gtk_label_new("Play"));
    gtk_button_set_child(GTK_BUTTON(button), button_box);
    GtkWidget* hidden_parent = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    GtkWidget* inside_hidden = gtk_label_new("inside");
    gtk_box_append(GTK_BOX(hidden_parent), inside_hidden);
    gtk_widget_set_visible(hidden_parent, FALSE);
    for (GtkWidget* child : {entry, password, toggle, scale, button, hidden_parent})
        gtk_box_append(GTK_BOX(box_), child);

    gtk_editable_set_text(GTK_EDITABLE(entry), "Ada");
    gtk_editable_set_text(GTK_EDITABLE(password), "secret");
    gtk_entry_set_visibility(GTK_ENTRY(password), FALSE);
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(toggle), TRUE);
    gtk_range_set_value(GTK_RANGE(scale), 4);
    gtk_widget_set_sensitive(scale, FALSE);

    // Before the window is shown: in a window not yet on screen, or inside a hidden parent.
    EXPECT_EQ(view_visibility(entry).visibility, qel_core::tree::Visibility::Detached);
    EXPECT_EQ(view_visibility(inside_hidden).visibility, qel_core::tree::Visibility::Hidden);
    show();
    EXPECT_EQ(view_visibility(entry).visibility, qel_core::tree::Visibility::Drawn);
    EXPECT_EQ(view_visibility(inside_hidden).visibility, qel_core::tree::Visibility::Hidden);

    EXPECT_EQ(view_visibility(entry).text, "Ada");
    EXPECT_EQ(view_visibility(password).text, std::nullopt);
    EXPECT_EQ(view_visibility(toggle).checked, true);
    EXPECT_EQ(view_visibility(toggle).text, "Sound");
    EXPECT_EQ(view_visibility(button).text, "Play");
    const ViewReport slider = view_visibility(scale);
    EXPECT_EQ(slider.value, 4.0);
    EXPECT_FALSE(slider.enabled);
    EXPECT_FALSE(view_visibility(entry).bounds.has_value());  // no content area in a plain window
}

// A picker reports the label of its chosen option, in each of its three forms, and follows a new
// choice; one that shows no chosen option reports no text. A text area reports its whole text.
TEST_F(FocusOnDisplay, TheViewReportReadsAPickersChoiceAndATextAreasText) {
    using qel_pieces::inputs::PickerProps;
    using qel_pieces::inputs::PickerStyle;
    using qel_pieces::inputs::PickerUpdate;
    auto picker = [](PickerStyle style, std::int64_t selected) {
        PickerProps props;
        props.labels = {"Easy", "Normal", "Hard"};
        props.selected = selected;
        props.style = style;
        return ObjectRef::retain(build_picker(qel_core::AnyValue(props), 1));
    };
    for (PickerStyle style : {PickerStyle::DropDown, PickerStyle::Linked, PickerStyle::Checks}) {
        ObjectRef view = picker(style, 1);
        gtk_box_append(GTK_BOX(box_), view.as<GtkWidget>());
        EXPECT_EQ(view_visibility(view.as<GtkWidget>()).text, "Normal") << static_cast<int>(style);
        apply_picker_update(view.as<GtkWidget>(), qel_core::AnyValue(PickerUpdate{PickerUpdate::Selected{2}}));
        EXPECT_EQ(view_visibility(view.as<GtkWidget>()).text, "Hard") << static_cast<int>(style);
        apply_picker_update(view.as<GtkWidget>(), qel_core::AnyValue(PickerUpdate{PickerUpdate::Selected{-1}}));
        EXPECT_EQ(view_visibility(view.as<GtkWidget>()).text, std::nullopt) << static_cast<int>(style);
    }
    EXPECT_EQ(picker_selection_text(box_), std::nullopt);  // not a picker

    textarea::TextAreaProps props;
    props.text = "two\nlines";
    ObjectRef area = ObjectRef::retain(textarea::build_text_area(props, 2));
    gtk_box_append(GTK_BOX(box_), area.as<GtkWidget>());
    EXPECT_EQ(view_visibility(area.as<GtkWidget>()).text, "two\nlines");
}

TEST_F(FocusOnDisplay, BoundsAreInTheWindowContentSpace) {
    GtkWidget* overlay = adw_toast_overlay_new();
    GtkWidget* root = new_qel_fixed();
    GtkWidget* child = new_qel_fixed();
    gtk_widget_set_margin_top(overlay, 30);  // where a header would sit
    gtk_widget_set_vexpand(overlay, TRUE);
    adw_toast_overlay_set_child(ADW_TOAST_OVERLAY(overlay), root);
    gtk_fixed_put(GTK_FIXED(root), child, 0, 0);
    set_view_frame(child, {10, 20, 50, 40});
    gtk_widget_set_opacity(child, 0.5);
    gtk_box_append(GTK_BOX(box_), overlay);
    EXPECT_FALSE(view_bounds(child).has_value());  // not mapped yet
    show();
    ASSERT_TRUE(wait_until("the child given its width", [&] { return gtk_widget_get_width(child) == 50; }));

    std::optional<qel_core::tree::ViewBounds> bounds = view_bounds(child);
    ASSERT_TRUE(bounds.has_value());
    EXPECT_EQ(bounds->rect.x, 10);
    EXPECT_EQ(bounds->rect.y, 20);
    EXPECT_EQ(bounds->rect.width, 50);
    EXPECT_EQ(bounds->rect.height, 40);
    EXPECT_NEAR(bounds->opacity, 0.5, 1.0 / 255);  // GTK keeps opacity in 8 bits
    ASSERT_TRUE(view_visibility(child).bounds.has_value());
    EXPECT_EQ(view_visibility(child).bounds->y, 20);
    EXPECT_FALSE(view_bounds(root).has_value());  // no fixed container above it
}

TEST_F(FocusOnDisplay, CapabilityAnswers) {
    struct Case {
        std::uint8_t code;
        std::uint8_t answer;
    };
    for (const Case& c : {Case{0, 0}, Case{3, 1}, Case{90, 1}, Case{14, 2}, Case{97, 2}, Case{103, 0}, Case{104, 2},
                          Case{200, 2}, Case{255, 2}}) {
        EXPECT_EQ(support(c.code), c.answer) << int(c.code);
    }
    // This toolkit has no announcements: the code says so and announcing does nothing.
    EXPECT_EQ(support(64), announcements_available() ? 0 : 2);
    ObjectRef view = ObjectRef::retain(new_qel_fixed());
    announce(view.as<GtkWidget>(), "Game over", 1);

    EXPECT_EQ(support(85), 2);
    set_status_host_probe([] { return true; });
    EXPECT_EQ(support(85), 0);
    set_status_host_probe(nullptr);
    EXPECT_EQ(support(82), transparency_available() ? 0 : 2);
}

}  // namespace
}  // namespace qel_toolkit_gtk
