// The navigation sidebar on GTK through the bound tree: its menu is a native list with one row per
// destination, a row the user selects shows its page in the content column, and the menu follows
// the app's selection and a row's changed title.

#include <adwaita.h>
#include <gtk/gtk.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "qel_bound_tree/bound_tree.hpp"
#include "qel_core/input/events.hpp"
#include "qel_core/tree/mount.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_core/tree/tree.hpp"
#include "qel_piece_settings/sidebar.hpp"
#include "qel_reactive/runtime.hpp"
#include "qel_test/main_loop.hpp"
#include "qel_toolkit_gtk/events.hpp"
#include "qel_toolkit_gtk/registries.hpp"
#include "qel_toolkit_gtk/structure.hpp"
#include "qel_toolkit_gtk/widgets.hpp"

namespace qel_pieces::nav {
namespace {

using qel_test::wait_until;

NavItem sidebar_destination(const std::string& id, Text title) {
    return NavItem::make(id, std::move(title)).with_page(std::make_shared<const std::function<BoxedPiece()>>([id] {
        return make_piece([id](const NodeId& parent) {
            NodeId page = qel_core::tree::mount_element(parent, "qel.container", {}, {});
            qel_core::tree::set_element_id(page, "page:" + id);
            return page;
        });
    }));
}

// The text of the menu's row at `index`: a row without icons or trailing text is a label.
std::string sidebar_row_text(GtkListBox* box, int index) {
    GtkListBoxRow* row = gtk_list_box_get_row_at_index(box, index);
    if (row == nullptr) return {};
    GtkWidget* child = gtk_list_box_row_get_child(row);
    return GTK_IS_LABEL(child) ? gtk_label_get_text(GTK_LABEL(child)) : std::string();
}

// Whether the widget stands in the sidebar layout's leading (list) column.
bool sidebar_in_sidebar_pane(GtkWidget* widget) {
    for (GtkWidget* at = widget; at != nullptr; at = gtk_widget_get_parent(at)) {
        if (gtk_widget_has_css_class(at, "sidebar-pane")) return true;
    }
    return false;
}

TEST(SidebarOnTheBoundTree, ThreeDestinationsShowThreeRowsAndTheChosenRowsPageBesideThem) {
    ASSERT_TRUE(gtk_init_check());
    adw_init();
    qel::ObjectRef root_view = qel::ObjectRef::retain(qel_toolkit_gtk::new_qel_fixed());
    qel_core::tree::BoundTree& bound =
        qel_core::tree::BoundTree::install(qel_toolkit_gtk::build_renderer_registry(), root_view, 800, 500);
    NodeId root = *bound.root_node();
    qel_toolkit_gtk::set_event_sink([](std::uint64_t target, qel_core::NativeEvent event) {
        qel_core::tree::dispatch_event(target, std::move(event));
    });
    GtkWidget* window = gtk_window_new();
    gtk_window_set_default_size(GTK_WINDOW(window), 800, 500);
    gtk_window_set_child(GTK_WINDOW(window), root_view.as<GtkWidget>());
    gtk_window_present(GTK_WINDOW(window));

    qel_reactive::Signal<std::string> word(std::string("Gamma"));
    NavSidebar sidebar{qel_reactive::Signal<std::string>(std::string())};
    auto selection = sidebar.selection;
    const NodeId nav =
        build_nav_sidebar(std::move(sidebar)
                              .row(sidebar_destination("a", Text(std::string("Alpha"))))
                              .row(sidebar_destination("b", Text(std::string("Beta"))))
                              .row(sidebar_destination("c", Text::dynamic([word] { return word.get(); }))),
                          root);
    qel_reactive::flush_now();
    bound.run_layout();

    ASSERT_EQ(bound.kind_of(nav), "qel.nav");
    const std::optional<NodeId> menu = bound.find_by_id("nav_menu");
    ASSERT_TRUE(menu);
    auto* menu_view = static_cast<GtkWidget*>(bound.view_of(*menu));
    ASSERT_NE(menu_view, nullptr);
    GtkListBox* box = qel_toolkit_gtk::nav_menu_list_box(menu_view);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(qel_toolkit_gtk::nav_menu_row_count(menu_view), 3u);
    EXPECT_EQ(sidebar_row_text(box, 0), "Alpha");
    EXPECT_EQ(sidebar_row_text(box, 2), "Gamma");
    EXPECT_EQ(gtk_list_box_get_row_at_index(box, 3), nullptr);

    // Side by side, the first destination is chosen at once and its page stands in another column
    // than the list.
    EXPECT_EQ(selection.get_untracked(), "a");
    auto page_view = [&](const char* id) -> GtkWidget* {
        std::optional<NodeId> page = bound.find_by_id(id);
        return page ? static_cast<GtkWidget*>(bound.view_of(*page)) : nullptr;
    };
    ASSERT_TRUE(wait_until("the first destination's page built", [&] { return page_view("page:a") != nullptr; }));
    EXPECT_TRUE(sidebar_in_sidebar_pane(menu_view));
    EXPECT_TRUE(gtk_widget_is_ancestor(page_view("page:a"), static_cast<GtkWidget*>(bound.view_of(nav))));
    EXPECT_FALSE(sidebar_in_sidebar_pane(page_view("page:a"))) << "the page went into the list's column";

    // The user chooses the third row: its page is shown and the selection follows.
    gtk_list_box_select_row(box, gtk_list_box_get_row_at_index(box, 2));
    qel_reactive::flush_now();
    ASSERT_TRUE(wait_until("the third destination's page built", [&] { return page_view("page:c") != nullptr; }));
    EXPECT_EQ(selection.get_untracked(), "c");
    EXPECT_FALSE(sidebar_in_sidebar_pane(page_view("page:c")));

    // The app chooses the second destination: the menu's selected row follows.
    selection.set("b");
    qel_reactive::flush_now();
    EXPECT_TRUE(wait_until("the second row selected", [&] {
        GtkListBoxRow* selected = gtk_list_box_get_selected_row(box);
        return selected != nullptr && gtk_list_box_row_get_index(selected) == 1;
    }));
    EXPECT_TRUE(wait_until("the second destination's page built", [&] { return page_view("page:b") != nullptr; }));

    // A row's title changes: the row shows it, and the selected row stays selected.
    word.set("Delta");
    qel_reactive::flush_now();
    EXPECT_TRUE(wait_until("the third row retitled", [&] { return sidebar_row_text(box, 2) == "Delta"; }));
    GtkListBoxRow* selected = gtk_list_box_get_selected_row(box);
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(gtk_list_box_row_get_index(selected), 1);

    gtk_window_destroy(GTK_WINDOW(window));
    qel_toolkit_gtk::set_event_sink(nullptr);
}

}  // namespace
}  // namespace qel_pieces::nav
