// The text area on a real display: the placeholder follows the text, only the user's edits are
// reported, Enter submits when asked, and turning selection off collapses a selection.

#include <gtk/gtk.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qel_test/main_loop.hpp"
#include "qel_core/tree/functions.hpp"
#include "qel_spec/hooks.hpp"
#include "qel_toolkit_gtk/events.hpp"
#include "qel_toolkit_gtk/object_ref.hpp"
#include "qel_toolkit_gtk/textarea.hpp"

namespace qel_toolkit_gtk {
namespace {

using qel_core::AnyValue;
using qel_test::wait_until;

GtkWidget* text_view_of(GtkWidget* overlay) {
    GtkWidget* scrolled = gtk_overlay_get_child(GTK_OVERLAY(overlay));
    return gtk_scrolled_window_get_child(GTK_SCROLLED_WINDOW(scrolled));
}

GtkWidget* placeholder_of(GtkWidget* overlay) {
    for (GtkWidget* child = gtk_widget_get_first_child(overlay); child != nullptr;
         child = gtk_widget_get_next_sibling(child))
        if (GTK_IS_LABEL(child)) return child;
    return nullptr;
}

gboolean press(GtkWidget* view, guint keyval, GdkModifierType state, guint keycode = 0) {
    gboolean handled = FALSE;
    ObjectRef observed = ObjectRef::adopt(gtk_widget_observe_controllers(view));
    auto* controllers = observed.as<GListModel>();
    for (guint i = 0; i < g_list_model_get_n_items(controllers) && !handled; ++i) {
        ObjectRef controller = ObjectRef::adopt(g_list_model_get_item(controllers, i));
        if (GTK_IS_EVENT_CONTROLLER_KEY(controller.get()))
            g_signal_emit_by_name(controller.get(), "key-pressed", keyval, keycode, state, &handled);
    }
    return handled;
}

void release(GtkWidget* view, guint keyval, guint keycode) {
    ObjectRef observed = ObjectRef::adopt(gtk_widget_observe_controllers(view));
    auto* controllers = observed.as<GListModel>();
    for (guint i = 0; i < g_list_model_get_n_items(controllers); ++i) {
        ObjectRef controller = ObjectRef::adopt(g_list_model_get_item(controllers, i));
        if (GTK_IS_EVENT_CONTROLLER_KEY(controller.get()))
            g_signal_emit_by_name(controller.get(), "key-released", keyval, keycode, GdkModifierType(0));
    }
}

class TextAreaOnDisplay : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check()); }
    void SetUp() override {
        set_event_sink([this](std::uint64_t, qel_core::NativeEvent event) {
            if (const auto* text = event.as<std::string>()) {
                events_.push_back("text:" + *text);
            } else if (event.kind == qel_core::EventKind::TextCommitted) {
                events_.push_back("submit");
            } else if (const auto* key = event.as<qel_core::event::Key>()) {
                events_.push_back("key:" + key->name + "/" + std::to_string(key->modifiers) + "/" +
                                  std::to_string(static_cast<int>(key->phase)));
            } else if (std::optional<bool> gained = event.focus_gained()) {
                events_.push_back(*gained ? "focus:in" : "focus:out");
            }
        });
    }
    void TearDown() override { set_event_sink(nullptr); }
    std::vector<std::string> events_;
};

TEST_F(TextAreaOnDisplay, PlaceholderFollowsTheTextAndOnlyTheUsersEditsAreReported) {
    textarea::TextAreaProps props;
    props.text = "hello";
    props.placeholder = "Say something";
    ObjectRef area = ObjectRef::retain(textarea::build_text_area(props, 4));
    GtkWidget* placeholder = placeholder_of(area.as<GtkWidget>());
    ASSERT_NE(placeholder, nullptr);
    EXPECT_FALSE(gtk_widget_get_visible(placeholder));
    EXPECT_TRUE(events_.empty());

    GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(text_view_of(area.as<GtkWidget>())));
    gtk_text_buffer_set_text(buffer, "", -1);
    EXPECT_TRUE(gtk_widget_get_visible(placeholder));
    EXPECT_EQ(events_, (std::vector<std::string>{"text:"}));

    EXPECT_TRUE(textarea::update_text_area(area.as<GtkWidget>(), AnyValue(qel_core::tree::TextAreaTextUpdate{""})));
    EXPECT_TRUE(textarea::update_text_area(area.as<GtkWidget>(), AnyValue(qel_core::tree::TextAreaTextUpdate{"new"})));
    EXPECT_FALSE(gtk_widget_get_visible(placeholder));
    EXPECT_EQ(textarea::text_area_text(area.as<GtkWidget>()), "new");
    EXPECT_EQ(events_.size(), 1u) << "the backend's own text came back as the user's";

    // At least the minimum rows high; no record measures 44 high.
    auto [width, height] = textarea::measure_text_area(area.as<GtkWidget>(), 80.0);
    EXPECT_EQ(width, 120);
    EXPECT_GE(height, 1 * 10 + 8);
    ObjectRef label = ObjectRef::retain(gtk_label_new("x"));
    EXPECT_EQ(textarea::measure_text_area(label.as<GtkWidget>(), 200.0), (std::pair<double, double>{200, 44}));
    EXPECT_FALSE(textarea::update_text_area(label.as<GtkWidget>(), AnyValue(qel_core::tree::TextAreaTextUpdate{"x"})));
}

TEST_F(TextAreaOnDisplay, EnterSubmitsWhenAskedAndSelectionCanBeTurnedOff) {
    textarea::TextAreaProps props;
    props.text = "some words";
    props.submit_on_enter = true;
    ObjectRef area = ObjectRef::retain(textarea::build_text_area(props, 4));
    GtkWidget* view = text_view_of(area.as<GtkWidget>());
    EXPECT_TRUE(press(view, GDK_KEY_Return, GdkModifierType(0)));
    EXPECT_EQ(events_, (std::vector<std::string>{"submit"})) << "Enter inserted a line break";
    // Shift+Enter goes on to the text view, which breaks the line.
    press(view, GDK_KEY_Return, GDK_SHIFT_MASK);
    EXPECT_EQ(events_, (std::vector<std::string>{"submit", "text:some words\n"}));

    GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(view));
    GtkTextIter start;
    GtkTextIter end;
    gtk_text_buffer_get_bounds(buffer, &start, &end);
    gtk_text_buffer_select_range(buffer, &start, &end);
    ASSERT_TRUE(gtk_text_buffer_get_has_selection(buffer));
    textarea::update_text_area(area.as<GtkWidget>(), AnyValue(textarea::SelectableUpdate{false}));
    EXPECT_FALSE(gtk_text_buffer_get_has_selection(buffer));
    gtk_text_buffer_get_bounds(buffer, &start, &end);
    gtk_text_buffer_select_range(buffer, &start, &end);
    EXPECT_FALSE(gtk_text_buffer_get_has_selection(buffer)) << "a selection was made while selection is off";
    textarea::update_text_area(area.as<GtkWidget>(), AnyValue(textarea::SelectableUpdate{true}));
    gtk_text_buffer_select_range(buffer, &start, &end);
    EXPECT_TRUE(gtk_text_buffer_get_has_selection(buffer));
}

// A focused text area whose element handles input hears the keys the text view leaves (the
// arrows and digits of a handler element), paired press to release with repeats between; Enter
// with submit stays a submit, Escape goes on to the window, and focus moves are reported.
TEST_F(TextAreaOnDisplay, FocusedAreaReportsTheHandlerKeysAndItsFocus) {
    constexpr std::uint64_t kNode = 0x51;
    qel_spec::mark_handler_node(kNode);
    textarea::TextAreaProps props;
    props.submit_on_enter = true;
    props.editable = false;
    GtkWidget* area = textarea::build_text_area(props, kNode);
    GtkWidget* other = gtk_button_new();
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_box_append(GTK_BOX(box), area);
    gtk_box_append(GTK_BOX(box), other);
    GtkWidget* window = gtk_window_new();
    gtk_window_set_child(GTK_WINDOW(window), box);
    gtk_window_present(GTK_WINDOW(window));
    GtkWidget* view = text_view_of(area);
    gtk_widget_grab_focus(view);
    ASSERT_TRUE(wait_until("the text view focused", [&] { return gtk_widget_has_focus(view); }));
    EXPECT_EQ(events_, (std::vector<std::string>{"focus:in"}));
    events_.clear();

    EXPECT_TRUE(press(view, GDK_KEY_Left, GDK_CONTROL_MASK, 113));
    EXPECT_TRUE(press(view, GDK_KEY_Left, GDK_CONTROL_MASK, 113));
    release(view, GDK_KEY_Left, 113);
    release(view, GDK_KEY_Left, 113);
    EXPECT_TRUE(press(view, GDK_KEY_5, GdkModifierType(0), 14));
    EXPECT_FALSE(press(view, GDK_KEY_Escape, GdkModifierType(0), 9));
    EXPECT_TRUE(press(view, GDK_KEY_Return, GdkModifierType(0), 36));
    EXPECT_EQ(events_, (std::vector<std::string>{"key:ArrowLeft/10/0", "key:ArrowLeft/10/1", "key:ArrowLeft/0/2",
                                                 "key:5/0/0", "submit"}));
    events_.clear();

    // Focus elsewhere forgets the held "5": its late release reports nothing.
    gtk_widget_grab_focus(other);
    ASSERT_TRUE(wait_until("the text view's focus gone", [&] { return !gtk_widget_has_focus(view); }));
    release(view, GDK_KEY_5, 14);
    EXPECT_EQ(events_, (std::vector<std::string>{"focus:out"}));
    gtk_window_destroy(GTK_WINDOW(window));
    qel_spec::forget_node(kNode);
}

}  // namespace
}  // namespace qel_toolkit_gtk
