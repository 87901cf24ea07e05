// Trees on a real display: expansion follows the core's key set without reporting it back, the
// user's expansion and collapse are reported, and a new source takes over the rows.

#include <gtk/gtk.h>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "qel_spec/hooks.hpp"
#include "qel_toolkit_gtk/events.hpp"
#include "qel_toolkit_gtk/object_ref.hpp"
#include "qel_toolkit_gtk/tree_view.hpp"
#include "qel_test/main_loop.hpp"

namespace qel_toolkit_gtk {
namespace {

using qel_test::wait_for_idle;
using qel_test::wait_until;

// Roots 1 and 2; 1 has children 10 and 11; 10 has child 100.
struct NodeBook {
    std::map<std::uint64_t, std::vector<std::uint64_t>> children = {{0, {1, 2}}, {1, {10, 11}}, {10, {100}}};
    std::unordered_map<GtkWidget*, std::uint64_t> mounted;

    SharedTreeSource source() {
        auto result = std::make_shared<TreeSource>();
        result->child_count = [this](bool has_parent, std::uint64_t parent) {
            auto found = children.find(has_parent ? parent : 0);
            return found == children.end() ? std::uint64_t{0} : found->second.size();
        };
        result->child_key = [this](bool has_parent, std::uint64_t parent, std::uint64_t index) {
            return children.at(has_parent ? parent : 0).at(index);
        };
        result->has_children = [this](std::uint64_t key) { return children.contains(key); };
        result->bind = [this](std::uint64_t key, GtkWidget* cell) { mounted[cell] = key; };
        result->unbind = [this](GtkWidget* cell) { mounted.erase(cell); };
        result->cell_measure =
            std::make_shared<const std::function<double(GtkWidget*)>>([](GtkWidget*) { return 24.0; });
        return result;
    }
};

class TreeOnDisplay : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check()); }
    void SetUp() override {
        set_event_sink([this](std::uint64_t, qel_core::NativeEvent event) {
            if (event.kind != kTreeExpandEvent) return;
            if (const auto* value = event.as<qel_core::AnyValue>())
                if (const auto* expansion = value->get_if<TreeExpansion>()) expansions_.push_back(*expansion);
        });
        tree_ = ObjectRef::retain(build_tree({}, 9));
        window_ = gtk_window_new();
        gtk_window_set_default_size(GTK_WINDOW(window_), 300, 300);
        gtk_window_set_child(GTK_WINDOW(window_), tree_.as<GtkWidget>());
        gtk_window_present(GTK_WINDOW(window_));
        ASSERT_TRUE(wait_until("the tree given a height", [&] { return gtk_widget_get_height(view()) > 0; }));
    }
    void TearDown() override {
        if (window_ != nullptr) gtk_window_destroy(GTK_WINDOW(window_));
        tree_ = ObjectRef();
        EXPECT_TRUE(wait_for_idle());
        set_event_sink(nullptr);
    }
    GtkWidget* view() const { return tree_.as<GtkWidget>(); }
    ::testing::AssertionResult shows(const std::vector<std::uint64_t>& keys) {
        std::string rows;
        for (std::uint64_t key : keys) rows += (rows.empty() ? "" : " ") + std::to_string(key);
        return wait_until("the tree to show the rows " + rows,
                          [&] { return !tree_rebuild_pending(view()) && tree_row_keys(view()) == keys; });
    }
    // The row of `key` in the tree's model.
    GtkTreeListRow* row_of(std::uint64_t key) {
        GtkWidget* list_view = gtk_scrolled_window_get_child(GTK_SCROLLED_WINDOW(view()));
        if (GTK_IS_VIEWPORT(list_view)) list_view = gtk_viewport_get_child(GTK_VIEWPORT(list_view));
        GListModel* model = G_LIST_MODEL(gtk_list_view_get_model(GTK_LIST_VIEW(list_view)));
        std::vector<std::uint64_t> keys = tree_row_keys(view());
        for (guint i = 0; i < keys.size(); ++i) {
            if (keys[i] != key) continue;
            rows_.push_back(ObjectRef::adopt(g_list_model_get_item(model, i)));
            return rows_.back().as<GtkTreeListRow>();
        }
        return nullptr;
    }

    NodeBook first_;
    NodeBook second_;
    std::vector<TreeExpansion> expansions_;
    std::vector<ObjectRef> rows_;
    ObjectRef tree_;
    GtkWidget* window_ = nullptr;
};

TEST_F(TreeOnDisplay, ExpandsFromTheKeySetAndReportsTheUsersExpansion) {
    // A nested key expanded before its parent opens together with it.
    tree_expand(view(), 10, true);
    ASSERT_TRUE(set_tree_model(view(), first_.source()));
    ASSERT_TRUE(shows({1, 2}));
    tree_expand(view(), 1, true);
    ASSERT_TRUE(shows({1, 10, 100, 11, 2}));
    EXPECT_TRUE(expansions_.empty()) << "expansion from the core was reported back";

    // The user collapses 1 and opens it again.
    GtkTreeListRow* row = row_of(1);
    ASSERT_NE(row, nullptr);
    gtk_tree_list_row_set_expanded(row, FALSE);
    ASSERT_TRUE(shows({1, 2}));
    gtk_tree_list_row_set_expanded(row, TRUE);
    ASSERT_TRUE(shows({1, 10, 11, 2}));
    EXPECT_EQ(expansions_, (std::vector<TreeExpansion>{{1, false}, {1, true}}));

    // A new source rebuilds the rows, keeps the expansion, and the old one lets go of its cells.
    ASSERT_FALSE(first_.mounted.empty());
    second_.children = {{0, {1}}, {1, {5}}};
    ASSERT_TRUE(set_tree_model(view(), second_.source()));
    EXPECT_TRUE(first_.mounted.empty()) << "the old source's cells were never let go";
    ASSERT_TRUE(shows({1, 5}));
    EXPECT_EQ(expansions_.size(), 2u) << "the rebuild's own expansion was reported";
}

TEST_F(TreeOnDisplay, ASecondaryPressOpensTheMenuOfTheRowUnderIt) {
    std::vector<std::uint64_t> asked;
    SharedTreeSource base = first_.source();
    auto source = std::make_shared<TreeSource>(*base);
    source->context_menu = [&](std::uint64_t key) {
        asked.push_back(key);
        std::vector<qel_core::menu::MenuItem> items;
        // Only root 2 has a menu.
        if (key == 2) {
            qel_core::menu::MenuAction rename;
            rename.label = "Rename";
            items.emplace_back(rename);
        }
        return items;
    };
    ASSERT_TRUE(set_tree_model(view(), source));
    ASSERT_TRUE(shows({1, 2}));
    GtkWidget* list_view = tree_list_view(view());
    ASSERT_TRUE(wait_until("both roots mounted", [&] { return first_.mounted.size() == 2; }));
    auto popovers = [&] {
        int count = 0;
        for (GtkWidget* child = gtk_widget_get_first_child(list_view); child != nullptr;
             child = gtk_widget_get_next_sibling(child))
            count += GTK_IS_POPOVER(child) ? 1 : 0;
        return count;
    };
    // The centre of each bound cell, in list-view coordinates.
    auto centre_of = [&](std::uint64_t key) {
        for (const auto& [cell, shown] : first_.mounted) {
            graphene_rect_t bounds;
            if (shown == key && gtk_widget_compute_bounds(cell, list_view, &bounds) && bounds.size.height > 0)
                return std::pair<double, double>{bounds.origin.x + bounds.size.width / 2,
                                                 bounds.origin.y + bounds.size.height / 2};
        }
        return std::pair<double, double>{-1, -1};
    };
    ASSERT_TRUE(wait_until("both roots laid out, 2 below 1",
                           [&] { return centre_of(1).second > 0 && centre_of(2).second > centre_of(1).second; }));
    auto [x1, y1] = centre_of(1);
    EXPECT_FALSE(tree_open_context_menu(view(), x1, y1)) << "a row without items opens nothing";
    EXPECT_EQ(popovers(), 0);
    auto [x2, y2] = centre_of(2);
    EXPECT_TRUE(tree_open_context_menu(view(), x2, y2));
    EXPECT_EQ(popovers(), 1);
    EXPECT_EQ(asked, (std::vector<std::uint64_t>{1, 2}));
    EXPECT_FALSE(tree_open_context_menu(view(), 5, 290)) << "below the rows";
    for (GtkWidget* child = gtk_widget_get_first_child(list_view); child != nullptr;
         child = gtk_widget_get_next_sibling(child))
        if (GTK_IS_POPOVER(child)) gtk_popover_popdown(GTK_POPOVER(child));
    EXPECT_TRUE(wait_until("the closed menu to leave the list view", [&] { return popovers() == 0; }));
}

TEST_F(TreeOnDisplay, AnOpenMenuLeavesTheTreeWhenTheTreeIsDestroyed) {
    auto source = std::make_shared<TreeSource>(*first_.source());
    source->context_menu = [](std::uint64_t) {
        qel_core::menu::MenuAction rename;
        rename.label = "Rename";
        return std::vector<qel_core::menu::MenuItem>{rename};
    };
    ASSERT_TRUE(set_tree_model(view(), source));
    ASSERT_TRUE(shows({1, 2}));
    ASSERT_TRUE(wait_until("both roots mounted", [&] { return first_.mounted.size() == 2; }));
    GtkWidget* list_view = tree_list_view(view());
    GtkWidget* cell = first_.mounted.begin()->first;
    graphene_rect_t bounds;
    ASSERT_TRUE(wait_until("the first cell laid out", [&] {
        return gtk_widget_compute_bounds(cell, list_view, &bounds) && bounds.size.height > 0;
    }));
    ASSERT_TRUE(tree_open_context_menu(view(), bounds.origin.x + 2, bounds.origin.y + bounds.size.height / 2));
    ObjectRef popover;
    for (GtkWidget* child = gtk_widget_get_first_child(list_view); child != nullptr;
         child = gtk_widget_get_next_sibling(child))
        if (GTK_IS_POPOVER(child)) popover = ObjectRef::retain(child);
    ASSERT_TRUE(popover);
    WeakRef weak_list(list_view);

    // The tree goes while its menu is open: the menu must have left it before the list view is
    // finalised (else GTK finalises a widget that still has children).
    gtk_window_destroy(GTK_WINDOW(window_));
    window_ = nullptr;
    qel_spec::notify_thread_listeners(view());
    tree_ = ObjectRef();
    ASSERT_TRUE(wait_until("the list view finalised", [&] { return !weak_list.alive(); }));
    EXPECT_EQ(gtk_widget_get_parent(popover.as<GtkWidget>()), nullptr);
}

}  // namespace
}  // namespace qel_toolkit_gtk
