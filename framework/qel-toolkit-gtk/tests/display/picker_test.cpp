// Pickers on a real display, in each of their styles: the selection the props give is shown and not
// reported, the user's choice is reported once by index, and later updates from the element move
// the choice quietly.

#include <gtk/gtk.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "qel_pieces/picker.hpp"
#include "qel_toolkit_gtk/events.hpp"
#include "qel_toolkit_gtk/object_ref.hpp"
#include "qel_toolkit_gtk/picker.hpp"
#include "qel_test/main_loop.hpp"

namespace qel_toolkit_gtk {
namespace {

using qel_core::AnyValue;
using qel_pieces::inputs::PickerProps;
using qel_pieces::inputs::PickerStyle;
using qel_pieces::inputs::PickerUpdate;

class PickerOnDisplay : public ::testing::TestWithParam<PickerStyle> {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check()); }
    void SetUp() override {
        set_event_sink([this](std::uint64_t node, qel_core::NativeEvent event) {
            const auto* index = event.as<std::uint64_t>();
            if (event.kind == qel_core::EventKind::SelectionChanged && index != nullptr && node == 7)
                chosen_.push_back(*index);
        });
    }
    void TearDown() override { set_event_sink(nullptr); }

    static ObjectRef build(std::vector<std::string> labels, std::int64_t selected) {
        PickerProps props;
        props.labels = std::move(labels);
        props.selected = selected;
        props.style = GetParam();
        return ObjectRef::retain(build_picker(AnyValue(std::move(props)), 7));
    }

    // The index the picker shows as chosen; -1 for none.
    static std::int64_t shown(GtkWidget* view) {
        if (GTK_IS_DROP_DOWN(view)) {
            const guint position = gtk_drop_down_get_selected(GTK_DROP_DOWN(view));
            return position == GTK_INVALID_LIST_POSITION ? -1 : static_cast<std::int64_t>(position);
        }
        std::int64_t index = 0;
        for (GtkWidget* child = gtk_widget_get_first_child(view); child != nullptr;
             child = gtk_widget_get_next_sibling(child), ++index) {
            const bool active = GTK_IS_TOGGLE_BUTTON(child) ? gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(child))
                                                            : gtk_check_button_get_active(GTK_CHECK_BUTTON(child));
            if (active) return index;
        }
        return -1;
    }

    // What a person's click on option `index` does to the widget, and the idle after it, where a
    // drop-down hands the choice on.
    static void choose(GtkWidget* view, guint index) {
        if (GTK_IS_DROP_DOWN(view)) {
            gtk_drop_down_set_selected(GTK_DROP_DOWN(view), index);
            EXPECT_TRUE(qel_test::wait_for_idle());
            return;
        }
        GtkWidget* child = gtk_widget_get_first_child(view);
        for (guint i = 0; i < index; ++i) child = gtk_widget_get_next_sibling(child);
        if (GTK_IS_TOGGLE_BUTTON(child)) {
            gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(child), TRUE);
        } else {
            gtk_check_button_set_active(GTK_CHECK_BUTTON(child), TRUE);
        }
    }

    std::vector<std::uint64_t> chosen_;
};

TEST_P(PickerOnDisplay, ReportsOnlyTheUsersChoice) {
    ObjectRef picker = build({"Red", "Green", "Blue"}, 1);
    GtkWidget* view = picker.as<GtkWidget>();
    EXPECT_EQ(shown(view), 1);
    EXPECT_TRUE(chosen_.empty());

    choose(view, 2);
    EXPECT_EQ(chosen_, (std::vector<std::uint64_t>{2}));
    EXPECT_EQ(shown(view), 2);

    apply_picker_update(view, AnyValue(PickerUpdate{PickerUpdate::Selected{0}}));
    EXPECT_EQ(shown(view), 0);
    // New labels keep the chosen position; none of it is reported.
    apply_picker_update(view, AnyValue(PickerUpdate{PickerUpdate::Labels{{"Rot", "Grün", "Blau", "Gelb"}}}));
    EXPECT_EQ(shown(view), 0);
    apply_picker_update(view, AnyValue(PickerUpdate{PickerUpdate::Enabled{0}}));
    EXPECT_FALSE(gtk_widget_get_sensitive(view));
    EXPECT_EQ(chosen_, (std::vector<std::uint64_t>{2}));

    choose(view, 3);
    EXPECT_EQ(chosen_, (std::vector<std::uint64_t>{2, 3}));
}

// GLib's warnings and criticals about objects while a test runs: one used after it was freed says
// "invalid ... in cast" or fails an object check.
class ObjectWarnings {
public:
    ObjectWarnings() {
        for (const char* domain : kDomains) {
            handlers_.push_back(g_log_set_handler(
                domain, static_cast<GLogLevelFlags>(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL),
                [](const gchar*, GLogLevelFlags, const gchar* message, gpointer seen) {
                    static_cast<std::vector<std::string>*>(seen)->emplace_back(message);
                },
                &seen_));
        }
    }
    ~ObjectWarnings() {
        for (std::size_t i = 0; i < handlers_.size(); ++i) g_log_remove_handler(kDomains[i], handlers_[i]);
    }
    const std::vector<std::string>& seen() const { return seen_; }

private:
    static constexpr const char* kDomains[] = {"GLib-GObject", "GLib", "Gtk"};
    std::vector<guint> handlers_;
    std::vector<std::string> seen_;
};

// Choosing a language renames every picker's options while the toolkit is still inside the choice
// that caused it: the options change under the user's own click, and the choice stays reported
// once, with nothing of the picker used after it was released.
TEST_P(PickerOnDisplay, OptionsRenamedByTheChoiceItselfLeaveNothingFreedInUse) {
    ObjectRef picker = build({"English", "Deutsch", "Arabic"}, 0);
    GtkWidget* view = picker.as<GtkWidget>();
    set_event_sink([this, view](std::uint64_t node, qel_core::NativeEvent event) {
        const auto* index = event.as<std::uint64_t>();
        if (event.kind != qel_core::EventKind::SelectionChanged || index == nullptr || node != 7) return;
        chosen_.push_back(*index);
        const std::vector<std::string> renamed = *index == 2
                                                     ? std::vector<std::string>{"الإنجليزية", "الألمانية", "العربية"}
                                                     : std::vector<std::string>{"Englisch", "Deutsch", "Arabisch"};
        apply_picker_update(view, AnyValue(PickerUpdate{PickerUpdate::Labels{renamed}}));
    });
    ObjectWarnings warnings;
    choose(view, 2);
    choose(view, 1);
    EXPECT_EQ(warnings.seen(), std::vector<std::string>{});
    EXPECT_EQ(chosen_, (std::vector<std::uint64_t>{2, 1}));
    EXPECT_EQ(shown(view), 1);
    EXPECT_EQ(picker_selection_text(view), std::optional<std::optional<std::string>>(std::string("Deutsch")));
}

TEST_P(PickerOnDisplay, NoOptionsOrASelectionPastThemChoosesNothing) {
    ObjectRef empty = build({}, 0);
    EXPECT_EQ(shown(empty.as<GtkWidget>()), -1);
    if (!GTK_IS_DROP_DOWN(empty.as<GtkWidget>())) {
        // The drop-down clamps a position past its options itself; the button styles leave all
        // buttons released.
        ObjectRef past = build({"One", "Two"}, 5);
        EXPECT_EQ(shown(past.as<GtkWidget>()), -1);
    }
    EXPECT_TRUE(chosen_.empty());
}

INSTANTIATE_TEST_SUITE_P(Styles, PickerOnDisplay,
                         ::testing::Values(PickerStyle::DropDown, PickerStyle::Linked, PickerStyle::Checks),
                         [](const ::testing::TestParamInfo<PickerStyle>& info) -> std::string {
                             switch (info.param) {
                                 case PickerStyle::DropDown:
                                     return "DropDown";
                                 case PickerStyle::Linked:
                                     return "Linked";
                                 default:
                                     return "Checks";
                             }
                         });

TEST(PickerProps, ForeignPropsShowThePlaceholder) {
    ASSERT_TRUE(gtk_init_check());
    ObjectRef view = ObjectRef::retain(build_picker(AnyValue(std::string("not a picker")), 7));
    ASSERT_TRUE(GTK_IS_LABEL(view.as<GtkWidget>()));
    EXPECT_STREQ(gtk_label_get_text(view.as<GtkLabel>()), "\u27E8qel.picker\u27E9");
}

}  // namespace
}  // namespace qel_toolkit_gtk
