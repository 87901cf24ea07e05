// The text area on a real display: the placeholder follows the text, only the user's edits are
// reported, Enter submits when asked, and turning selection off collapses a selection.

#include <gtk/gtk.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qel_core/tree/functions.hpp"
#include "qel_toolkit_gtk/events.hpp"
#include "qel_toolkit_gtk/object_ref.hpp"
#include "qel_toolkit_gtk/textarea.hpp"

namespace qel_toolkit_gtk {
namespace {

using qel_core::AnyValue;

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

gboolean press(GtkWidget* view, guint keyval, GdkModifierType state) {
    gboolean handled = FALSE;
    GListModel* controllers = gtk_widget_observe_controllers(view);
    for (guint i = 0; i < g_list_model_get_n_items(controllers) && !handled; ++i) {
        ObjectRef controller = ObjectRef::adopt(g_list_model_get_item(controllers, i));
        if (GTK_IS_EVENT_CONTROLLER_KEY(controller.get()))
            g_signal_emit_by_name(controller.get(), "key-pressed", keyval, 0u, state, &handled);
    }
    g_object_unref(controllers);
    return handled;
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

}  // namespace
}  // namespace qel_toolkit_gtk
