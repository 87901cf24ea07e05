// The registered controls on a real display: values set by the backend are never reported back,
// the user's changes are, in the text forms the core reads, and measurements keep their minimums.

#include <gtk/gtk.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qel_pieces/search.hpp"
#include "qel_spec/dates.hpp"
#include "qel_toolkit_gtk/controls.hpp"
#include "qel_toolkit_gtk/events.hpp"
#include "qel_toolkit_gtk/object_ref.hpp"

namespace qel_toolkit_gtk {
namespace {

using qel_core::AnyValue;
namespace controls_ns = controls;

class ControlsOnDisplay : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check()); }
    void SetUp() override {
        set_event_sink([this](std::uint64_t, qel_core::NativeEvent event) {
            if (const auto* named = event.as<qel_core::event::TextInput>()) {
                events_.push_back(named->origin + "=" + named->text);
            } else if (const auto* text = event.as<std::string>()) {
                events_.push_back("text=" + *text);
            }
        });
    }
    void TearDown() override { set_event_sink(nullptr); }

    ObjectRef create(const qel_spec::RendererEntry& entry, AnyValue props) {
        return ObjectRef::retain(entry.create(toolkit_, props, 3));
    }

    GtkToolkit toolkit_;
    std::vector<std::string> events_;
};

TEST_F(ControlsOnDisplay, SteppersAndTimePickersReportOnlyTheUsersSteps) {
    const auto stepper = controls_ns::stepper_renderer();
    ObjectRef spin = create(stepper, AnyValue(controls_ns::StepperProps{2.5, 0, 10, 0.5, 1}));
    EXPECT_DOUBLE_EQ(gtk_spin_button_get_value(spin.as<GtkSpinButton>()), 2.5);
    stepper.update(toolkit_, spin.as<GtkWidget>(), AnyValue(7.0));
    stepper.update(toolkit_, spin.as<GtkWidget>(), AnyValue(std::string("ignored")));
    EXPECT_TRUE(events_.empty());
    gtk_spin_button_set_value(spin.as<GtkSpinButton>(), 3.0);
    EXPECT_EQ(events_, (std::vector<std::string>{"stepper:value=3"}));
    auto size = stepper.measure(toolkit_, spin.as<GtkWidget>(), {});
    ASSERT_TRUE(size);
    EXPECT_GE(size->first, 96);
    EXPECT_GE(size->second, 24);
    stepper.unmount(toolkit_, spin.as<GtkWidget>());

    events_.clear();
    const auto time = controls_ns::time_renderer();
    ObjectRef box = create(time, AnyValue(controls_ns::TimeProps{23, 30, 0, false}));
    GtkWidget* hour = gtk_widget_get_first_child(box.as<GtkWidget>());
    gtk_spin_button_spin(GTK_SPIN_BUTTON(hour), GTK_SPIN_STEP_FORWARD, 1);
    time.update(toolkit_, box.as<GtkWidget>(), AnyValue(qel_spec::Time{9, 5, 7}));
    EXPECT_EQ(events_, (std::vector<std::string>{"timepicker:value=00:30"}));
    time.unmount(toolkit_, box.as<GtkWidget>());
}

TEST_F(ControlsOnDisplay, TextControlsTakeUpdatesQuietlyAndKeepTheUsersText) {
    const auto search = controls_ns::searchfield_renderer();
    qel_pieces::nav::SearchProps search_props;
    search_props.text = "abc";
    ObjectRef entry = create(search, AnyValue(search_props));
    search.update(toolkit_, entry.as<GtkWidget>(), AnyValue(std::string("xyz")));
    EXPECT_STREQ(gtk_editable_get_text(entry.as<GtkEditable>()), "xyz");
    auto size = search.measure(toolkit_, entry.as<GtkWidget>(), {std::optional<double>(80.0), std::nullopt});
    ASSERT_TRUE(size);
    EXPECT_EQ(size->first, 120);
    size = search.measure(toolkit_, entry.as<GtkWidget>(), {std::optional<double>(300.0), std::nullopt});
    EXPECT_EQ(size->first, 300);
    search.unmount(toolkit_, entry.as<GtkWidget>());
    search.unmount(toolkit_, entry.as<GtkWidget>());
    search.update(toolkit_, entry.as<GtkWidget>(), AnyValue(std::string("after")));
    EXPECT_STREQ(gtk_editable_get_text(entry.as<GtkEditable>()), "xyz");

    const auto combo = controls_ns::combobox_renderer();
    ObjectRef box = create(combo, AnyValue(controls_ns::ComboProps{{"one", "two"}, "", ""}));
    GtkWidget* field = gtk_combo_box_get_child(GTK_COMBO_BOX(box.as<GtkWidget>()));
    gtk_editable_set_text(GTK_EDITABLE(field), "custom");
    combo.update(toolkit_, box.as<GtkWidget>(), AnyValue(controls_ns::ComboOptions{{"three"}}));
    EXPECT_STREQ(gtk_editable_get_text(GTK_EDITABLE(field)), "custom");
    EXPECT_EQ(events_, (std::vector<std::string>{"text=custom"}));
    combo.unmount(toolkit_, box.as<GtkWidget>());
}

TEST_F(ControlsOnDisplay, DateAndColourPickersReportTheirTextForms) {
    const auto date = controls_ns::date_renderer();
    ObjectRef button = create(date, AnyValue(controls_ns::DateProps{2025, 3, 1, controls_ns::DateStyle::Compact}));
    ASSERT_TRUE(GTK_IS_MENU_BUTTON(button.get()));
    const std::string before = gtk_menu_button_get_label(button.as<GtkMenuButton>());
    GtkWidget* calendar = gtk_popover_get_child(gtk_menu_button_get_popover(button.as<GtkMenuButton>()));
    qel::GDateTimeHandle seventh(g_date_time_new_local(2025, 3, 7, 0, 0, 0));
    gtk_calendar_select_day(GTK_CALENDAR(calendar), seventh.get());
    EXPECT_EQ(events_, (std::vector<std::string>{"datepicker:value=2025-03-07"}));
    EXPECT_NE(gtk_menu_button_get_label(button.as<GtkMenuButton>()), before);
    date.update(toolkit_, button.as<GtkWidget>(), AnyValue(*qel_spec::Date::new_date(2025, 3, 1)));
    EXPECT_EQ(gtk_menu_button_get_label(button.as<GtkMenuButton>()), before);
    EXPECT_EQ(events_.size(), 1u);
    date.unmount(toolkit_, button.as<GtkWidget>());

    events_.clear();
    const auto color = controls_ns::colorpicker_renderer();
    ObjectRef picker = create(color, AnyValue(controls_ns::ColorProps{"", 0, 0, 1, 1, false}));
    EXPECT_TRUE(events_.empty());
    const GdkRGBA red{1, 0, 0, 1};
    gtk_color_chooser_set_rgba(GTK_COLOR_CHOOSER(picker.as<GtkWidget>()), &red);
    EXPECT_EQ(events_, (std::vector<std::string>{"colorpicker:value=1 0 0 1"}));
    auto size = color.measure(toolkit_, picker.as<GtkWidget>(), {});
    ASSERT_TRUE(size);
    EXPECT_GE(size->first, 44);
    EXPECT_GE(size->second, 24);
    color.unmount(toolkit_, picker.as<GtkWidget>());
}

}  // namespace
}  // namespace qel_toolkit_gtk
