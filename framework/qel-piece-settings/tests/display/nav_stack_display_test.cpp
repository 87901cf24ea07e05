// A settings navigation stack on GTK through the bound tree: its element is the backend's page
// stack, the pages of its path are pushed there with their titles (a changed title follows), and
// the user's back pops the path. The sidebar's list column opens at the sidebar's width.

#include <adwaita.h>
#include <gtk/gtk.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "qel_bound_tree/bound_tree.hpp"
#include "qel_core/input/events.hpp"
#include "qel_core/tree/mount.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_core/tree/tree.hpp"
#include "qel_piece_settings/nav_stack.hpp"
#include "qel_piece_settings/sidebar.hpp"
#include "qel_reactive/runtime.hpp"
#include "qel_test/main_loop.hpp"
#include "qel_toolkit_gtk/events.hpp"
#include "qel_toolkit_gtk/navigation.hpp"
#include "qel_toolkit_gtk/registries.hpp"
#include "qel_toolkit_gtk/toolkit.hpp"
#include "qel_toolkit_gtk/widgets.hpp"

namespace qel_pieces::nav {
namespace {

using qel_test::wait_until;

BoxedPiece stack_display_page(const std::string& id) {
    return make_piece([id](const NodeId& parent) {
        NodeId page = qel_core::tree::mount_element(parent, "qel.container", {}, {});
        qel_core::tree::set_element_id(page, id);
        return page;
    });
}

// A bound tree on a shown window, its events dispatched to the core.
class StackOnTheBoundTree : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(gtk_init_check());
        adw_init();
        root_view_ = qel::ObjectRef::retain(qel_toolkit_gtk::new_qel_fixed());
        bound_ = &qel_core::tree::BoundTree::install(qel_toolkit_gtk::build_renderer_registry(), root_view_, 800, 500);
        root_ = *bound_->root_node();
        qel_toolkit_gtk::set_event_sink([](std::uint64_t target, qel_core::NativeEvent event) {
            qel_core::tree::dispatch_event(target, std::move(event));
        });
        window_ = gtk_window_new();
        gtk_window_set_default_size(GTK_WINDOW(window_), 800, 500);
        gtk_window_set_child(GTK_WINDOW(window_), root_view_.as<GtkWidget>());
        gtk_window_present(GTK_WINDOW(window_));
    }
    void TearDown() override {
        if (window_ != nullptr) gtk_window_destroy(GTK_WINDOW(window_));
        qel_toolkit_gtk::set_event_sink(nullptr);
    }
    GtkWidget* view(const NodeId& node) const { return static_cast<GtkWidget*>(bound_->view_of(node)); }
    GtkWidget* view(const char* id) const {
        std::optional<NodeId> node = bound_->find_by_id(id);
        return node ? view(*node) : nullptr;
    }
    void settle() {
        qel_reactive::flush_now();
        bound_->run_layout();
    }

    qel::ObjectRef root_view_;
    qel_core::tree::BoundTree* bound_ = nullptr;
    NodeId root_;
    GtkWidget* window_ = nullptr;
};

TEST_F(StackOnTheBoundTree, PathPagesArePushedWithTheirTitlesAndTheUsersBackPopsThePath) {
    qel_reactive::Signal<std::vector<PageKey>> path(std::vector<PageKey>{});
    qel_reactive::Signal<std::string> root_title(std::string("Settings"));
    NavStackSpec spec(
        path, std::make_shared<const std::function<BoxedPiece()>>([] { return stack_display_page("stack:root"); }));
    spec = std::move(spec).with_title(Text::dynamic([root_title] { return root_title.get(); }));
    spec.page_content = std::make_shared<const std::function<BoxedPiece(const PageKey&)>>(
        [](const PageKey& key) { return stack_display_page("stack:" + page_segment(key)); });
    spec.page_title = std::make_shared<const std::function<std::string(const PageKey&)>>(
        [](const PageKey& key) { return "Page " + page_segment(key); });
    const NodeId nav = build_nav_stack(std::move(spec), root_);
    settle();

    ASSERT_EQ(bound_->kind_of(nav), "qel.nav");
    GtkWidget* nav_view = view(nav);
    ASSERT_NE(nav_view, nullptr);
    // A page stack, not the sidebar layout: the root page is its only page and its title shows.
    EXPECT_EQ(qel_toolkit_gtk::navigation_depth(nav_view), 1u);
    EXPECT_EQ(qel_toolkit_gtk::navigation_title(nav_view), "Settings");
    EXPECT_FALSE(qel_toolkit_gtk::navigation_can_go_back(nav_view));
    ASSERT_NE(view("stack:root"), nullptr);
    EXPECT_TRUE(gtk_widget_is_ancestor(view("stack:root"), nav_view));

    // Two pages come with the path: both are pushed, the top one shows with its title.
    path.set({PageKey("a"), PageKey("b")});
    settle();
    EXPECT_EQ(qel_toolkit_gtk::navigation_depth(nav_view), 3u);
    EXPECT_EQ(qel_toolkit_gtk::navigation_title(nav_view), "Page b");
    ASSERT_NE(view("stack:b"), nullptr);
    EXPECT_TRUE(gtk_widget_is_ancestor(view("stack:b"), qel_toolkit_gtk::navigation_visible_page(nav_view)));
    EXPECT_TRUE(qel_toolkit_gtk::navigation_can_go_back(nav_view));

    // The user goes back: the view shows the page below and the path loses its top page once.
    ASSERT_TRUE(qel_toolkit_gtk::navigation_go_back(nav_view));
    settle();
    EXPECT_EQ(path.get_untracked(), (std::vector<PageKey>{PageKey("a")}));
    EXPECT_EQ(qel_toolkit_gtk::navigation_depth(nav_view), 2u);
    EXPECT_EQ(qel_toolkit_gtk::navigation_title(nav_view), "Page a");
    EXPECT_EQ(view("stack:b"), nullptr) << "the page left stays mounted";
    ASSERT_NE(view("stack:a"), nullptr);
    EXPECT_TRUE(gtk_widget_is_ancestor(view("stack:a"), qel_toolkit_gtk::navigation_visible_page(nav_view)));

    // The app empties the path: the root page is back on top, with nothing to go back to.
    path.set({});
    settle();
    EXPECT_EQ(qel_toolkit_gtk::navigation_depth(nav_view), 1u);
    EXPECT_EQ(qel_toolkit_gtk::navigation_title(nav_view), "Settings");
    EXPECT_FALSE(qel_toolkit_gtk::navigation_can_go_back(nav_view));
    EXPECT_TRUE(gtk_widget_is_ancestor(view("stack:root"), qel_toolkit_gtk::navigation_visible_page(nav_view)));

    // The root page's title changes (as with the language): the view shows the new one.
    root_title.set("Preferences");
    settle();
    EXPECT_EQ(qel_toolkit_gtk::navigation_title(nav_view), "Preferences");

    // Back again on the root page is the window's: the path stays empty.
    EXPECT_FALSE(qel_toolkit_gtk::navigation_go_back(nav_view));
    settle();
    EXPECT_TRUE(path.get_untracked().empty());
}

TEST_F(StackOnTheBoundTree, TheSidebarsListColumnOpensAtTheSidebarsWidth) {
    NavSidebar sidebar{qel_reactive::Signal<std::string>(std::string())};
    sidebar.sidebar_width = 310;
    const NodeId nav =
        build_nav_sidebar(std::move(sidebar).row(NavItem::make("a", Text(std::string("Alpha")))
                                                     .with_page(std::make_shared<const std::function<BoxedPiece()>>(
                                                         [] { return stack_display_page("side:a"); }))),
                          root_);
    settle();
    GtkWidget* nav_view = view(nav);
    ASSERT_NE(nav_view, nullptr);
    // The layout's outer divider stands between the list column and the rest.
    GtkWidget* outer = gtk_widget_get_first_child(nav_view);
    ASSERT_TRUE(outer != nullptr && GTK_IS_PANED(outer));
    EXPECT_TRUE(wait_until("the list column at the sidebar's width", [&] {
        return gtk_paned_get_position(GTK_PANED(outer)) == 310;
    })) << gtk_paned_get_position(GTK_PANED(outer));
}

}  // namespace
}  // namespace qel_pieces::nav
