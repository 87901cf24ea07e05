// Splits, inspectors, sidebar layouts, view stacks, tabs, navigation menus and covers on a real
// display: what they build from their props, what the user's actions report, and what the app's
// own changes leave unreported.

#include <adwaita.h>
#include <gtk/gtk.h>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "qel_core/windows/windows.hpp"
#include "qel_toolkit_gtk/children.hpp"
#include "qel_toolkit_gtk/events.hpp"
#include "qel_toolkit_gtk/menus.hpp"
#include "qel_toolkit_gtk/navigation.hpp"
#include "qel_toolkit_gtk/object_ref.hpp"
#include "qel_toolkit_gtk/state.hpp"
#include "qel_toolkit_gtk/structure.hpp"
#include "qel_toolkit_gtk/updates.hpp"
#include "qel_toolkit_gtk/widgets.hpp"
#include "qel_test/main_loop.hpp"

namespace qel_toolkit_gtk {
namespace {

using qel_test::wait_for_frame;
using qel_test::wait_for_idle;
using qel_test::wait_until;

struct SeenEvent {
    std::uint64_t target = 0;
    qel_core::NativeEvent event;
};

class StructureOnDisplay : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(gtk_init_check());
        adw_init();
    }
    void SetUp() override {
        set_event_sink([this](std::uint64_t target, qel_core::NativeEvent event) {
            events_.push_back({target, std::move(event)});
        });
    }
    void TearDown() override {
        if (window_ != nullptr) gtk_window_destroy(GTK_WINDOW(window_));
        held_ = ObjectRef();
        set_event_sink(nullptr);
    }
    // Shows `view` alone in a window of `width` by `height` and waits for its first allocation.
    GtkWidget* show(GtkWidget* view, int width, int height) {
        held_ = ObjectRef::retain(view);
        window_ = gtk_window_new();
        gtk_window_set_default_size(GTK_WINDOW(window_), width, height);
        gtk_window_set_child(GTK_WINDOW(window_), view);
        gtk_window_present(GTK_WINDOW(window_));
        EXPECT_TRUE(wait_until("the view given a width", [&] { return gtk_widget_get_width(view) > 0; }));
        settle();
        return view;
    }
    // Waits for a frame to end and for the idles queued until then to run: what a change sets off
    // (a relayout, a report from an idle) has then happened.
    void settle() {
        EXPECT_TRUE(wait_for_frame(window_));
        EXPECT_TRUE(wait_for_idle());
    }
    std::vector<SeenEvent> take(qel_core::EventKind kind) {
        std::vector<SeenEvent> found;
        for (SeenEvent& seen : events_) {
            if (seen.event.kind == kind) found.push_back(seen);
        }
        events_.clear();
        return found;
    }
    static GtkWidget* paned_of(GtkWidget* wrapper) { return gtk_widget_get_first_child(wrapper); }
    static std::pair<int, int> size_request(GtkWidget* widget) {
        int width = 0;
        int height = 0;
        gtk_widget_get_size_request(widget, &width, &height);
        return {width, height};
    }

    std::vector<SeenEvent> events_;
    ObjectRef held_;
    GtkWidget* window_ = nullptr;
    GtkToolkit toolkit_;
};

TEST_F(StructureOnDisplay, SplitPlacesItsDividerOnceAndReportsOnlyTheUsersMoves) {
    GtkWidget* split = show(build_split(SplitProps{0.25, 50, SplitOrientation::Horizontal}, 9), 401, 300);
    GtkPaned* paned = GTK_PANED(paned_of(split));
    EXPECT_TRUE(wait_until("the divider placed at a quarter", [&] { return gtk_paned_get_position(paned) == 100; }))
        << gtk_paned_get_position(paned);
    EXPECT_TRUE(take(qel_core::EventKind::ValueChanged).empty()) << "the first placement is the backend's own";

    gtk_paned_set_position(paned, 200);
    std::vector<SeenEvent> moved = take(qel_core::EventKind::ValueChanged);
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0].target, 9u);
    EXPECT_DOUBLE_EQ(*moved[0].event.as<double>(), 0.5);

    // The app's fraction is clamped and placed without a report.
    update_arranged_view(
        toolkit_, split, "qel.split",
        qel_core::AnyValue(SplitUpdate{SplitUpdate::Field::Fraction, SplitOrientation::Horizontal, 1.7}));
    EXPECT_EQ(gtk_paned_get_position(paned), 400);
    EXPECT_TRUE(take(qel_core::EventKind::ValueChanged).empty());
}

TEST_F(StructureOnDisplay, SplitBeforeItsFirstLayoutOnlyStoresTheFractionAndKeepsPaneMinimums) {
    GtkWidget* split = build_split(SplitProps{0.5, 79.5, SplitOrientation::Vertical}, 3);
    ObjectRef held = ObjectRef::retain(split);
    GtkPaned* paned = GTK_PANED(paned_of(split));
    EXPECT_EQ(size_request(gtk_paned_get_start_child(paned)), (std::pair{-1, 80}));
    EXPECT_EQ(size_request(gtk_paned_get_end_child(paned)), (std::pair{-1, 80}));
    const int before = gtk_paned_get_position(paned);
    update_arranged_view(
        toolkit_, split, "qel.split",
        qel_core::AnyValue(SplitUpdate{SplitUpdate::Field::Fraction, SplitOrientation::Horizontal, 0.9}));
    EXPECT_EQ(gtk_paned_get_position(paned), before);

    update_arranged_view(
        toolkit_, split, "qel.split",
        qel_core::AnyValue(SplitUpdate{SplitUpdate::Field::Orientation, SplitOrientation::Horizontal, 0}));
    EXPECT_EQ(size_request(gtk_paned_get_start_child(paned)), (std::pair{80, -1}));

    // Shown now, the first allocation places the stored fraction.
    show(split, 1001, 100);
    EXPECT_TRUE(wait_until("the stored fraction placed", [&] { return gtk_paned_get_position(paned) == 900; }))
        << gtk_paned_get_position(paned);
}

TEST_F(StructureOnDisplay, InspectorPanelWidthsAndShowing) {
    GtkWidget* leading = build_inspector(InspectorProps{300.4, true, true}, 4);
    ObjectRef held = ObjectRef::retain(leading);
    GtkPaned* leading_paned = GTK_PANED(paned_of(leading));
    EXPECT_EQ(gtk_paned_get_position(leading_paned), 300);
    EXPECT_EQ(size_request(gtk_paned_get_start_child(leading_paned)), (std::pair{160, -1}));

    GtkWidget* trailing = show(build_inspector(InspectorProps{200, false, false}, 5), 801, 400);
    GtkPaned* paned = GTK_PANED(paned_of(trailing));
    GtkWidget* panel = gtk_paned_get_end_child(paned);
    EXPECT_FALSE(gtk_widget_get_visible(panel));
    update_arranged_view(toolkit_, trailing, "qel.inspector", qel_core::AnyValue(InspectorUpdate{true}));
    EXPECT_TRUE(gtk_widget_get_visible(panel));
    EXPECT_EQ(gtk_paned_get_position(paned), 600);
    EXPECT_TRUE(wait_until("the inspector's size reported", [&] {
        for (const SeenEvent& seen : events_) {
            if (seen.target == 5 && seen.event.kind == qel_core::EventKind::SizeChanged) return true;
        }
        return false;
    })) << "showing the panel reports the inspector's size again";
}

TEST_F(StructureOnDisplay, PanesGoToTheCellTheirSlotNamesAndHearTheirSizes) {
    GtkWidget* split = build_split(SplitProps{0.5, 10, SplitOrientation::Horizontal}, 1);
    ObjectRef held = ObjectRef::retain(split);
    GtkPaned* paned = GTK_PANED(paned_of(split));
    GtkWidget* end_pane = build_pane(PaneProps{PaneSlot::Second}, false, 21);
    GtkWidget* automatic = build_pane(PaneProps{PaneSlot::Automatic}, false, 22);
    ObjectRef held_end = ObjectRef::retain(end_pane);
    attach_child(split, end_pane, 0);
    attach_child(split, automatic, 0);
    EXPECT_EQ(gtk_widget_get_parent(end_pane), gtk_paned_get_end_child(paned));
    EXPECT_EQ(gtk_widget_get_parent(automatic), gtk_paned_get_start_child(paned));

    show(split, 301, 200);
    EXPECT_TRUE(wait_until("the second pane's size reported", [&] {
        for (const SeenEvent& seen : events_) {
            if (seen.target == 21 && seen.event.kind == qel_core::EventKind::SizeChanged) return true;
        }
        return false;
    }));
    detach_child(split, end_pane);
    EXPECT_EQ(gtk_widget_get_parent(end_pane), nullptr);
}

struct SidebarCase {
    std::optional<double> middle_width;
    bool middle_visible;
    int middle_request;
    int inner_position;
};

TEST_F(StructureOnDisplay, SidebarColumnsFromTheMiddleWidth) {
    const SidebarCase cases[] = {
        {180.0, true, 180, 180},
        {400.0, true, 220, 400},
        {std::nullopt, false, 220, 300},
    };
    for (const SidebarCase& c : cases) {
        GtkWidget* nav = build_nav(NavProps{NavStyle::Sidebar, std::nullopt, c.middle_width, true}, 2);
        ObjectRef held = ObjectRef::retain(nav);
        GtkPaned* outer = GTK_PANED(paned_of(nav));
        GtkPaned* inner = GTK_PANED(gtk_paned_get_end_child(outer));
        GtkWidget* middle = gtk_paned_get_start_child(inner);
        EXPECT_EQ(gtk_paned_get_position(outer), 240);
        EXPECT_EQ(size_request(gtk_paned_get_start_child(outer)), (std::pair{160, -1}));
        EXPECT_EQ(gtk_widget_get_visible(middle) != FALSE, c.middle_visible);
        EXPECT_EQ(size_request(middle).first, c.middle_request);
        EXPECT_EQ(gtk_paned_get_position(inner), c.inner_position);
    }
}

TEST_F(StructureOnDisplay, SidebarToggleAndTheCollapseRule) {
    GtkWidget* nav = show(build_nav(NavProps{}, 2), 900, 400);
    GtkPaned* outer = GTK_PANED(paned_of(nav));
    EXPECT_EQ(sidebar_shown(nav), true);
    gtk_paned_set_position(outer, 300);
    settle();

    ASSERT_TRUE(toggle_sidebar(nav));
    EXPECT_EQ(sidebar_shown(nav), false);
    ASSERT_TRUE(toggle_sidebar(nav));
    EXPECT_EQ(sidebar_shown(nav), true);
    EXPECT_EQ(gtk_paned_get_position(outer), 300) << "back at the width the user gave it";
    EXPECT_FALSE(toggle_sidebar(gtk_label_new("no sidebar")));

    // Too narrow for sidebar and content: the sidebar folds away, and comes back with room.
    gtk_window_set_default_size(GTK_WINDOW(window_), 300, 400);
    EXPECT_TRUE(wait_until("the sidebar folded away", [&] { return sidebar_shown(nav) == false; }));
    gtk_window_set_default_size(GTK_WINDOW(window_), 900, 400);
    EXPECT_TRUE(wait_until("the sidebar back", [&] { return sidebar_shown(nav) == true; }));
}

TEST_F(StructureOnDisplay, ViewStackNamesPagesAndReportsThemToTheMenusElement) {
    GtkWidget* nav = show(build_nav(NavProps{NavStyle::ViewStack, std::nullopt, std::nullopt, true}, 6), 600, 400);
    std::vector<GtkWidget*> pages;
    for (int i = 0; i < 3; ++i) {
        pages.push_back(build_nav_page("page", 2, std::nullopt, 30 + i));
        attach_child(nav, pages.back(), i);
    }
    GtkWidget* stack = gtk_widget_get_last_child(nav);
    ASSERT_TRUE(ADW_IS_VIEW_STACK(stack));
    adw_view_stack_set_visible_child_name(ADW_VIEW_STACK(stack), "p2");
    EXPECT_TRUE(take(qel_core::EventKind::SelectionChanged).empty()) << "no menu has named the stack's owner yet";

    // A menu attached inside the stack's container names the pages and becomes the owner.
    NavMenuProps menu_props;
    menu_props.rows = {{"One", {}, {}, {}, {}, "a"}, {"Two", {}, {}, {}, {}, "b"}, {"Three", {}, {}, {}, {}, "c"}};
    GtkWidget* menu = build_nav_menu(menu_props, 40);
    GtkWidget* holder = gtk_fixed_new();
    gtk_box_append(GTK_BOX(nav), holder);
    attach_child(holder, menu, 0);
    EXPECT_STREQ(adw_view_stack_page_get_title(adw_view_stack_get_page(ADW_VIEW_STACK(stack), pages[2])), "Three");

    adw_view_stack_set_visible_child_name(ADW_VIEW_STACK(stack), "p3");
    std::vector<SeenEvent> selected = take(qel_core::EventKind::SelectionChanged);
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(selected[0].target, 40u);
    EXPECT_EQ(*selected[0].event.as<std::uint64_t>(), 2u);

    // The app's choice is shown, not reported.
    update_arranged_view(toolkit_, nav, "qel.nav", qel_core::AnyValue(NavSelectUpdate{0}));
    EXPECT_EQ(adw_view_stack_get_visible_child(ADW_VIEW_STACK(stack)), pages[0]);
    EXPECT_TRUE(take(qel_core::EventKind::SelectionChanged).empty());
}

TEST_F(StructureOnDisplay, TabsAskTheCoreBeforeClosingAndReportMoves) {
    GtkWidget* nav = show(build_nav(NavProps{NavStyle::Sidebar, TabsSpec{"New tab"}, std::nullopt, true}, 7), 600, 400);
    update_tabs(nav, 7, {"a", "b"}, {"Alpha", "Beta"});
    GtkWidget* first = build_nav_page("x", 2, 2, 50);
    GtkWidget* second = build_nav_page("y", 2, 2, 51);
    ObjectRef held_first = ObjectRef::retain(first);
    ObjectRef held_second = ObjectRef::retain(second);
    attach_child(nav, first, 0);
    attach_child(nav, second, 1);
    GtkWidget* view_widget = gtk_widget_get_last_child(nav);
    ASSERT_TRUE(ADW_IS_TAB_VIEW(view_widget));
    AdwTabView* view = ADW_TAB_VIEW(view_widget);
    update_tabs(nav, 7, {"a", "b"}, {"Alpha", "Beta"});
    EXPECT_STREQ(adw_tab_page_get_title(adw_tab_view_get_page(view, second)), "Beta");
    events_.clear();

    adw_tab_view_close_page(view, adw_tab_view_get_page(view, first));
    settle();
    EXPECT_EQ(adw_tab_view_get_n_pages(view), 2) << "the page stays until the core removes it";
    std::vector<SeenEvent> named = take(qel_core::EventKind::TextInput);
    ASSERT_EQ(named.size(), 1u);
    EXPECT_EQ(named[0].event.as<qel_core::event::TextInput>()->origin, "qel:tab-close");
    EXPECT_EQ(named[0].event.as<qel_core::event::TextInput>()->text, "a");

    adw_tab_view_reorder_page(view, adw_tab_view_get_page(view, second), 0);
    named = take(qel_core::EventKind::TextInput);
    ASSERT_EQ(named.size(), 1u);
    EXPECT_EQ(named[0].event.as<qel_core::event::TextInput>()->origin, "qel:tab-move");
    EXPECT_EQ(named[0].event.as<qel_core::event::TextInput>()->text, "b");
    EXPECT_EQ(named[0].event.as<qel_core::event::TextInput>()->flag, 0);

    detach_child(nav, first);
    settle();
    EXPECT_EQ(adw_tab_view_get_n_pages(view), 1);
    EXPECT_TRUE(take(qel_core::EventKind::TextInput).empty()) << "the core's own removal is not asked about";
}

TEST_F(StructureOnDisplay, TheAppReordersTabsAndPlacesSidebarDividersWithoutAReport) {
    GtkWidget* tabbed = show(build_nav(NavProps{NavStyle::Sidebar, TabsSpec{}, std::nullopt, true}, 7), 600, 400);
    std::vector<ObjectRef> pages;
    for (std::uint64_t node : {60, 61, 62}) {
        pages.push_back(ObjectRef::retain(build_nav_page("p" + std::to_string(node), 2, 2, node)));
        attach_child(tabbed, pages.back().as<GtkWidget>(), pages.size() - 1);
    }
    auto* view = ADW_TAB_VIEW(gtk_widget_get_last_child(tabbed));
    ASSERT_EQ(adw_tab_view_get_n_pages(view), 3);
    events_.clear();
    // [2, 0, 9]: the third page first, then the first; 9 is past the pages and skipped.
    update_arranged_view(toolkit_, tabbed, "qel.nav", qel_core::AnyValue(NavReorderUpdate{{2, 0, 9}}));
    auto child_at = [&](int position) { return adw_tab_page_get_child(adw_tab_view_get_nth_page(view, position)); };
    EXPECT_EQ(child_at(0), pages[2].as<GtkWidget>());
    EXPECT_EQ(child_at(1), pages[0].as<GtkWidget>());
    EXPECT_EQ(child_at(2), pages[1].as<GtkWidget>());
    EXPECT_TRUE(take(qel_core::EventKind::TextInput).empty()) << "the app's own order is not a user's move";
    gtk_window_destroy(GTK_WINDOW(window_));
    window_ = nullptr;

    GtkWidget* nav = show(build_nav(NavProps{}, 2), 900, 400);
    GtkPaned* outer = GTK_PANED(paned_of(nav));
    update_arranged_view(toolkit_, nav, "qel.nav", qel_core::AnyValue(NavDividerUpdate{NavDivider::Sidebar, 300.4}));
    EXPECT_EQ(gtk_paned_get_position(outer), 300);
    // Kept as the sidebar's width: hiding and showing it again comes back there.
    ASSERT_TRUE(toggle_sidebar(nav));
    ASSERT_TRUE(toggle_sidebar(nav));
    EXPECT_EQ(gtk_paned_get_position(outer), 300);
    // Within the limits the user's dragging has.
    update_arranged_view(toolkit_, nav, "qel.nav", qel_core::AnyValue(NavDividerUpdate{NavDivider::Sidebar, 5000}));
    EXPECT_EQ(gtk_paned_get_position(outer), 400);
    update_arranged_view(toolkit_, nav, "qel.nav",
                         qel_core::AnyValue(NavDividerUpdate{NavDivider::Sidebar, std::nan("")}));
    EXPECT_EQ(gtk_paned_get_position(outer), 400);
}

TEST_F(StructureOnDisplay, NavMenuReportsOnlyNewSelectionsAndDrawsHeadings) {
    NavMenuProps props;
    props.rows = {{"Inbox", {}, {}, {}, std::string("Mail"), "i"},
                  {"Sent", {}, {}, {}, {}, "s"},
                  {"Games", {}, std::string("3"), {}, std::string("Play"), "g"}};
    props.selected = 2;
    GtkWidget* menu = show(build_nav_menu(props, 8), 300, 400);
    GtkListBox* list = nav_menu_list_box(menu);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(gtk_list_box_get_selected_row(list), gtk_list_box_get_row_at_index(list, 2));
    EXPECT_TRUE(take(qel_core::EventKind::SelectionChanged).empty()) << "building never reports";

    gtk_list_box_select_row(list, gtk_list_box_get_row_at_index(list, 2));
    EXPECT_TRUE(take(qel_core::EventKind::SelectionChanged).empty()) << "the same row again says nothing";
    gtk_list_box_select_row(list, gtk_list_box_get_row_at_index(list, 0));
    std::vector<SeenEvent> selected = take(qel_core::EventKind::SelectionChanged);
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(*selected[0].event.as<std::uint64_t>(), 0u);

    GtkWidget* first_header = gtk_list_box_row_get_header(gtk_list_box_get_row_at_index(list, 0));
    GtkWidget* third_header = gtk_list_box_row_get_header(gtk_list_box_get_row_at_index(list, 2));
    ASSERT_NE(first_header, nullptr);
    ASSERT_NE(third_header, nullptr);
    EXPECT_EQ(gtk_list_box_row_get_header(gtk_list_box_get_row_at_index(list, 1)), nullptr);
    EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(first_header)), "Mail");
    EXPECT_EQ(gtk_widget_get_margin_top(first_header), 2);
    EXPECT_EQ(gtk_widget_get_margin_top(third_header), 10);

    // A changed row is rewritten in place: the other rows keep their widgets and the selection.
    GtkListBoxRow* kept = gtk_list_box_get_row_at_index(list, 0);
    NavMenuUpdate update;
    update.rows = props.rows;
    update.rows[1].title = "Outbox";
    update.changed = std::vector<std::uint32_t>{1};
    update.selected = 2;
    update_arranged_view(toolkit_, menu, "qel.nav_menu", qel_core::AnyValue(update));
    EXPECT_EQ(gtk_list_box_get_row_at_index(list, 0), kept);
    EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(gtk_list_box_row_get_child(gtk_list_box_get_row_at_index(list, 1)))),
                 "Outbox");
    EXPECT_EQ(gtk_list_box_get_selected_row(list), kept);

    // A plain row gaining an icon is built again, and the selection applied without a report.
    update.rows[1].leading_icon = "mail-send-symbolic";
    update.selected = 7;
    update_arranged_view(toolkit_, menu, "qel.nav_menu", qel_core::AnyValue(update));
    EXPECT_NE(gtk_list_box_get_row_at_index(list, 0), kept);
    EXPECT_EQ(gtk_list_box_get_selected_row(list), nullptr);
    EXPECT_TRUE(take(qel_core::EventKind::SelectionChanged).empty());
}

TEST_F(StructureOnDisplay, NavMenuRowsCarryTheirOwnMenus) {
    qel_core::menu::MenuAction rename;
    rename.label = "Rename";
    rename.command = 4;
    NavMenuProps props;
    props.rows = {{"Inbox", {}, {}, {}, {}, "i"}, {"Sent", {}, {}, {}, {}, "s"}};
    props.rows[1].menu = {qel_core::menu::MenuItem(rename)};
    GtkWidget* menu = show(build_nav_menu(props, 8), 300, 400);
    GtkListBox* list = nav_menu_list_box(menu);
    auto row = [&](int index) { return GTK_WIDGET(gtk_list_box_get_row_at_index(list, index)); };
    EXPECT_FALSE(has_context_menu(row(0)));
    EXPECT_TRUE(has_context_menu(row(1)));

    // Rewritten in place, the rows swap who has the menu.
    NavMenuUpdate update;
    update.rows = props.rows;
    update.rows[0].menu = props.rows[1].menu;
    update.rows[1].menu.clear();
    update.changed = std::vector<std::uint32_t>{0, 1};
    GtkWidget* first = row(0);
    update_arranged_view(toolkit_, menu, "qel.nav_menu", qel_core::AnyValue(update));
    EXPECT_EQ(row(0), first) << "refilled in place";
    EXPECT_TRUE(has_context_menu(row(0)));
    EXPECT_FALSE(has_context_menu(row(1)));
}

TEST_F(StructureOnDisplay, CoversShowOverTheRootAndAreDismissed) {
    namespace win = qel_core::windows;
    const auto cover_update = [](win::CoverAction action) {
        return qel_core::AnyValue(win::CoverViewProps{action, win::CoverPresentation::Full});
    };
    GtkWidget* root = show(new_qel_fixed(), 800, 601);
    toolkit_.main_root_view = ObjectRef::retain(root);
    GtkWidget* half = build_cover(true, true, 60);
    GtkWidget* full = build_cover(false, true, 61);
    ObjectRef held_half = ObjectRef::retain(half);
    ObjectRef held_full = ObjectRef::retain(full);
    EXPECT_FALSE(gtk_widget_get_visible(half));

    update_arranged_view(toolkit_, half, "qel.cover", cover_update(win::CoverAction::Show));
    EXPECT_TRUE(gtk_widget_get_visible(half));
    EXPECT_EQ(gtk_widget_get_parent(half), root);
    EXPECT_EQ(size_request(half), (std::pair{800, 300}));
    std::vector<SeenEvent> sized = take(qel_core::EventKind::SizeChanged);
    ASSERT_EQ(sized.size(), 1u);
    EXPECT_EQ(sized[0].target, 60u);
    EXPECT_FALSE(dismiss_top_cover_on_escape()) << "a half sheet leaves Escape to the window";

    update_arranged_view(toolkit_, full, "qel.cover", cover_update(win::CoverAction::Show));
    EXPECT_EQ(size_request(full), (std::pair{800, 601}));
    EXPECT_TRUE(dismiss_top_cover_on_escape());
    EXPECT_EQ(take(qel_core::EventKind::BackRequested).back().target, 61u);

    update_arranged_view(toolkit_, full, "qel.cover", cover_update(win::CoverAction::Hide));
    EXPECT_FALSE(gtk_widget_get_visible(full));
    EXPECT_EQ(gtk_widget_get_parent(full), nullptr);
    std::vector<SeenEvent> dismissed = take(qel_core::EventKind::CoverDismissed);
    ASSERT_EQ(dismissed.size(), 1u);
    EXPECT_EQ(dismissed[0].target, 61u);
    EXPECT_EQ(toolkit_state().cover_stack.borrow()->size(), 1u);
    update_arranged_view(toolkit_, half, "qel.cover", cover_update(win::CoverAction::Hide));
    EXPECT_TRUE(toolkit_state().cover_stack.borrow()->empty());
}

TEST(StackPageNames, OnlyPositiveNumbersAfterPSelect) {
    EXPECT_EQ(view_stack_page_index("p1"), std::optional<std::uint64_t>(0));
    EXPECT_EQ(view_stack_page_index("p3"), std::optional<std::uint64_t>(2));
    EXPECT_EQ(view_stack_page_index("p+2"), std::optional<std::uint64_t>(1));
    for (const char* name : {"p0", "p", "page1", "p-1", "p1x", "p99999999999999999999999"})
        EXPECT_EQ(view_stack_page_index(name), std::nullopt) << name;
}

}  // namespace
}  // namespace qel_toolkit_gtk
