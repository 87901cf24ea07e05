// The slot host widget on a real display: what it asks of its parent, what it gives its child, and
// the widths it reports.

#include <adwaita.h>
#include <gtk/gtk.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "qel/gobject_ref.hpp"
#include "qel_piece_settings/gtk.hpp"
#include "qel_piece_settings/panel.hpp"
#include "qel_piece_settings/slots.hpp"
#include "qel_test/main_loop.hpp"
#include "qel_toolkit_gtk/events.hpp"
#include "qel_toolkit_gtk/toolkit.hpp"

namespace qel_piece_settings {
namespace {

class SlotHostDisplay : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(gtk_init_check());
        adw_init();
    }
};

// A child with a fixed minimum size.
GtkWidget* sized_child(int width, int height) {
    GtkWidget* child = gtk_fixed_new();
    gtk_widget_set_size_request(child, width, height);
    return child;
}

std::pair<int, int> measured(GtkWidget* widget) {
    int width = -1;
    int height = -1;
    gtk_widget_measure(widget, GTK_ORIENTATION_HORIZONTAL, -1, nullptr, &width, nullptr, nullptr);
    gtk_widget_measure(widget, GTK_ORIENTATION_VERTICAL, -1, nullptr, &height, nullptr, nullptr);
    return {width, height};
}

TEST_F(SlotHostDisplay, AsksNoWidthTakesItsChildsHeightOnlyWhenToldAndNeverSqueezesTheChild) {
    qel::ObjectRef plain = qel::ObjectRef::retain(gtk::slot_host_new(false));
    qel::ObjectRef following = qel::ObjectRef::retain(gtk::slot_host_new(true));
    gtk_widget_set_parent(sized_child(120, 20), plain.as<GtkWidget>());
    gtk_widget_set_parent(sized_child(120, 20), following.as<GtkWidget>());
    EXPECT_EQ(measured(plain.as<GtkWidget>()), (std::pair<int, int>(0, 0)));
    EXPECT_EQ(measured(following.as<GtkWidget>()), (std::pair<int, int>(0, 20)));
    EXPECT_TRUE(gtk_widget_get_hexpand(following.as<GtkWidget>()));
    EXPECT_TRUE(gtk::is_slot_host(plain.as<GtkWidget>()));

    // Allocation: wider and taller than the child's minimum, the child gets the host's size; narrower,
    // the child keeps its minimum and overflows. The callback hears the host's width either way.
    struct Case {
        int width;
        int height;
        int child_width;
        int child_height;
    };
    std::vector<int> heard;
    gtk::slot_host_set_fill_callback(following.as<GtkWidget>(), std::make_shared<const std::function<void(int)>>(
                                                                    [&heard](int width) { heard.push_back(width); }));
    GtkWidget* child = gtk_widget_get_first_child(following.as<GtkWidget>());
    for (Case each : {Case{300, 40, 300, 40}, Case{100, 10, 120, 20}, Case{130, 30, 130, 30}}) {
        gtk_widget_allocate(following.as<GtkWidget>(), each.width, each.height, -1, nullptr);
        EXPECT_EQ(gtk_widget_get_width(child), each.child_width) << each.width;
        EXPECT_EQ(gtk_widget_get_height(child), each.child_height) << each.width;
    }
    EXPECT_EQ(heard, (std::vector<int>{300, 100, 130}));
}

TEST_F(SlotHostDisplay, ReportsWithoutAChildLetsItsCallbackReplaceItselfAndReleasesItsChildOnDispose) {
    qel::ObjectRef host = qel::ObjectRef::retain(gtk::slot_host_new(true));
    auto calls = std::make_shared<int>(0);
    auto second_calls = std::make_shared<int>(0);
    GtkWidget* widget = host.as<GtkWidget>();
    // The first callback replaces itself while it runs.
    gtk::slot_host_set_fill_callback(
        widget, std::make_shared<const std::function<void(int)>>([widget, calls, second_calls](int) {
            ++*calls;
            gtk::slot_host_set_fill_callback(
                widget, std::make_shared<const std::function<void(int)>>([second_calls](int) { ++*second_calls; }));
        }));
    gtk_widget_allocate(widget, 50, 10, -1, nullptr);
    gtk_widget_allocate(widget, 60, 10, -1, nullptr);
    EXPECT_EQ(*calls, 1);
    EXPECT_EQ(*second_calls, 1);

    // A host without a callback allocates its child and calls nothing.
    qel::ObjectRef quiet = qel::ObjectRef::retain(gtk::slot_host_new(false));
    qel::ObjectRef child = qel::ObjectRef::retain(sized_child(10, 10));
    gtk_widget_set_parent(child.as<GtkWidget>(), quiet.as<GtkWidget>());
    gtk_widget_allocate(quiet.as<GtkWidget>(), 80, 30, -1, nullptr);
    EXPECT_EQ(gtk_widget_get_width(child.as<GtkWidget>()), 80);

    // Disposing the host leaves its former child alive and without a parent.
    g_object_run_dispose(G_OBJECT(quiet.get()));
    EXPECT_EQ(gtk_widget_get_parent(child.as<GtkWidget>()), nullptr);
    EXPECT_TRUE(GTK_IS_WIDGET(child.get()));
}

TEST_F(SlotHostDisplay, ASlotsHostTellsThePanelOfEachNewWidthOnceAfterTheAllocation) {
    std::vector<std::string> fills;
    qel_toolkit_gtk::set_event_sink([&fills](std::uint64_t target, qel_core::NativeEvent event) {
        std::optional<CustomEvent> custom = custom_event_of(event);
        if (custom && custom->name == kFillEvent && target == 77) fills.push_back(custom->payload);
    });
    const std::uint64_t slot = next_settings_id();
    qel::ObjectRef host = qel::ObjectRef::retain(gtk::slot_host_new(true));
    gtk::set_slot_fill_callback(host.as<GtkWidget>(), slot, 77);
    // The report waits for an idle after the allocation.
    auto drain = [] { EXPECT_TRUE(qel_test::wait_for_idle()); };
    gtk_widget_allocate(host.as<GtkWidget>(), 200, 30, -1, nullptr);
    EXPECT_TRUE(fills.empty());  // not during the allocation
    drain();
    gtk_widget_allocate(host.as<GtkWidget>(), 200, 30, -1, nullptr);
    drain();
    EXPECT_EQ(fills, std::vector<std::string>{std::to_string(slot)});
    EXPECT_EQ(gtk::reported_slot_fill(slot), std::optional<double>(200));
    gtk_widget_allocate(host.as<GtkWidget>(), 240, 30, -1, nullptr);
    drain();
    EXPECT_EQ(fills.size(), 2u);
    EXPECT_EQ(gtk::reported_slot_fill(slot), std::optional<double>(240));
    forget_slot_width(slot);
    EXPECT_EQ(gtk::reported_slot_fill(slot), std::nullopt);
    qel_toolkit_gtk::set_event_sink(nullptr);
}

TEST_F(SlotHostDisplay, ASlotElementTakesTheProposedBoxAndAnIdOnlySlotIsNeverSeen) {
    qel_toolkit_gtk::GtkToolkit toolkit;
    const std::uint64_t id_only = next_settings_id();
    const std::uint64_t row = next_settings_id();
    qel::ObjectRef hidden = qel::ObjectRef::adopt(
        gtk::slot_create(toolkit, qel_core::AnyValue(SlotProps{id_only, SlotMode::WithoutContent}), 5));
    qel::ObjectRef shown =
        qel::ObjectRef::adopt(gtk::slot_create(toolkit, qel_core::AnyValue(SlotProps{row, SlotMode::Row}), 6));
    EXPECT_FALSE(gtk_widget_get_visible(hidden.as<GtkWidget>()));
    EXPECT_FALSE(gtk_widget_get_can_target(hidden.as<GtkWidget>()));
    EXPECT_FALSE(gtk_widget_get_focusable(hidden.as<GtkWidget>()));
    EXPECT_TRUE(gtk_widget_get_visible(shown.as<GtkWidget>()));
    using Answer = std::optional<std::pair<double, double>>;
    EXPECT_EQ(gtk::slot_measure(toolkit, shown.as<GtkWidget>(), {}), (Answer(std::pair<double, double>(0, 0))));
    EXPECT_EQ(gtk::slot_measure(toolkit, shown.as<GtkWidget>(), {320.0, 40.0}),
              (Answer(std::pair<double, double>(320, 40))));
    gtk::slot_unmount(toolkit, hidden.as<GtkWidget>());
    gtk::slot_unmount(toolkit, shown.as<GtkWidget>());
    gtk::slot_unmount(toolkit, shown.as<GtkWidget>());  // unknown by now: nothing happens
}

TEST_F(SlotHostDisplay, APendingSlotMovesOnlyFromThePanelsOwnWidgetAndOnlyOnce) {
    qel_toolkit_gtk::GtkToolkit toolkit;
    ShellProps props;
    PanelPage page;
    page.name = "general";
    page.title = "General";
    PanelGroup group;
    group.group_id = next_settings_id();
    PanelRow control_row;
    control_row.kind = PanelRowKind::ActionWithSlot;
    control_row.row_id = next_settings_id();
    control_row.slot_id = next_settings_id();
    control_row.title = "Hints";
    PanelRow body_row;
    body_row.kind = PanelRowKind::SlotRow;
    body_row.row_id = next_settings_id();
    body_row.slot_id = next_settings_id();
    group.rows = {control_row, body_row};
    page.groups.push_back(group);
    props.pages.push_back(page);
    props.visible_page = "general";
    qel::ObjectRef panel = qel::ObjectRef::adopt(gtk::panel_create(toolkit, qel_core::AnyValue(props), 21));
    GtkWidget* fixed = panel.as<GtkWidget>();

    // No widget yet: nothing moves, however often the panel is measured.
    for (int i = 0; i < 3; ++i) gtk::panel_measure(toolkit, fixed, {});
    qel::ObjectRef control = qel::ObjectRef::adopt(
        gtk::slot_create(toolkit, qel_core::AnyValue(SlotProps{control_row.slot_id, SlotMode::Row}), 22));
    qel::ObjectRef body = qel::ObjectRef::adopt(
        gtk::slot_create(toolkit, qel_core::AnyValue(SlotProps{body_row.slot_id, SlotMode::Page}), 23));
    gtk_widget_set_valign(control.as<GtkWidget>(), GTK_ALIGN_END);

    // A widget someone else placed is left where it is.
    qel::ObjectRef elsewhere_box = qel::ObjectRef::retain(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0));
    GtkWidget* elsewhere = elsewhere_box.as<GtkWidget>();
    gtk_box_append(GTK_BOX(elsewhere), control.as<GtkWidget>());
    gtk_fixed_put(GTK_FIXED(fixed), body.as<GtkWidget>(), 0, 0);
    gtk::panel_measure(toolkit, fixed, {});
    EXPECT_EQ(gtk_widget_get_parent(control.as<GtkWidget>()), elsewhere);
    EXPECT_TRUE(gtk::is_slot_host(gtk_widget_get_parent(body.as<GtkWidget>())));

    // Back in the panel's widget, the control moves to its row's end, centred, at the next update.
    gtk_box_remove(GTK_BOX(elsewhere), control.as<GtkWidget>());
    gtk_fixed_put(GTK_FIXED(fixed), control.as<GtkWidget>(), 0, 0);
    PanelMessage nothing;
    nothing.kind = PanelMessage::Kind::SelectPage;
    nothing.page = "general";
    gtk::panel_update(toolkit, fixed, qel_core::AnyValue(nothing));
    GtkWidget* row = gtk::panel_row_widget(fixed, control_row.row_id);
    EXPECT_EQ(gtk_widget_get_ancestor(control.as<GtkWidget>(), ADW_TYPE_ACTION_ROW), row);
    EXPECT_EQ(gtk_widget_get_valign(control.as<GtkWidget>()), GTK_ALIGN_CENTER);

    // Unmounting a slot takes its widget out of the row or host it was moved into.
    gtk::slot_unmount(toolkit, control.as<GtkWidget>());
    gtk::slot_unmount(toolkit, body.as<GtkWidget>());
    EXPECT_EQ(gtk_widget_get_parent(control.as<GtkWidget>()), nullptr);
    EXPECT_EQ(gtk_widget_get_parent(body.as<GtkWidget>()), nullptr);
    gtk::panel_unmount(toolkit, fixed);
}

}  // namespace
}  // namespace qel_piece_settings

namespace qel_piece_settings {
namespace {

// The host declares no properties: one reaching its own property functions ends the program, while
// the properties it inherits from GtkWidget work as on any widget.
TEST_F(SlotHostDisplay, AnOwnPropertyOfTheHostIsFatalAndInheritedOnesStillWork) {
    // GTK runs threads of its own: the dying child starts afresh instead of forking this process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    qel::ObjectRef host = qel::ObjectRef::retain(gtk::slot_host_new(false));
    g_object_set(host.as<GObject>(), "hexpand", TRUE, "name", "slot-host", nullptr);
    gboolean hexpand = FALSE;
    g_object_get(host.as<GObject>(), "hexpand", &hexpand, nullptr);
    EXPECT_TRUE(hexpand);
    EXPECT_STREQ(gtk_widget_get_name(host.as<GtkWidget>()), "slot-host");

    GParamSpec* phantom =
        g_param_spec_ref_sink(g_param_spec_int("phantom", nullptr, nullptr, 0, 10, 0, G_PARAM_READWRITE));
    GObjectClass* klass = G_OBJECT_GET_CLASS(host.as<GObject>());
    GValue value = G_VALUE_INIT;
    g_value_init(&value, G_TYPE_INT);
    EXPECT_DEATH(klass->set_property(host.as<GObject>(), 1, &value, phantom),
                 "QelSettingsSlotHost has no properties; cannot set property \"phantom\"");
    EXPECT_DEATH(klass->get_property(host.as<GObject>(), 1, &value, phantom),
                 "QelSettingsSlotHost has no properties; cannot get property \"phantom\"");
    g_value_unset(&value);
    g_param_spec_unref(phantom);
}

}  // namespace
}  // namespace qel_piece_settings
