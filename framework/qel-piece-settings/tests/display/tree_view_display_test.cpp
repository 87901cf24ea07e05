// The tree piece on GTK's native tree view through the bound tree: the view shows the rows the app
// expanded, the user's expansions and selections reach the app's signals and callbacks, and the
// app's changes of rows, expansion and selection reach the view.

#include <adwaita.h>
#include <gtk/gtk.h>

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "qel_bound_tree/bound_tree.hpp"
#include "qel_core/input/events.hpp"
#include "qel_core/tree/mount.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_core/tree/tree.hpp"
#include "qel_piece_settings/tree_piece.hpp"
#include "qel_reactive/runtime.hpp"
#include "qel_test/main_loop.hpp"
#include "qel_toolkit_gtk/events.hpp"
#include "qel_toolkit_gtk/registries.hpp"
#include "qel_toolkit_gtk/toolkit.hpp"
#include "qel_toolkit_gtk/tree_view.hpp"
#include "qel_toolkit_gtk/widgets.hpp"

namespace qel_pieces::structure {
namespace {

// A row is (key, parent key).
using KeyedRow = std::pair<std::string, std::optional<std::string>>;

using qel_test::wait_until;

std::vector<std::uint64_t> ids_of(std::initializer_list<const char*> keys) {
    std::vector<std::uint64_t> ids;
    for (const char* key : keys) ids.push_back(row_id_of_key(std::string_view(key)));
    return ids;
}

TEST(TreeViewOnTheBoundTree, ExpansionAndSelectionGoBothWaysAndNewRowsKeepTheirExpansion) {
    ASSERT_TRUE(gtk_init_check());
    adw_init();
    qel::ObjectRef root_view = qel::ObjectRef::retain(qel_toolkit_gtk::new_qel_fixed());
    qel_core::tree::BoundTree& bound =
        qel_core::tree::BoundTree::install(qel_toolkit_gtk::build_renderer_registry(), root_view, 400, 300);
    NodeId root = *bound.root_node();
    qel_toolkit_gtk::set_event_sink([](std::uint64_t target, qel_core::NativeEvent event) {
        qel_core::tree::dispatch_event(target, std::move(event));
    });
    GtkWidget* window = gtk_window_new();
    gtk_window_set_default_size(GTK_WINDOW(window), 400, 300);
    gtk_window_set_child(GTK_WINDOW(window), root_view.as<GtkWidget>());
    gtk_window_present(GTK_WINDOW(window));

    qel_reactive::Signal<std::vector<KeyedRow>> rows(std::vector<KeyedRow>{
        {"a", std::nullopt}, {"a1", "a"}, {"x", "a1"}, {"a2", "a"}, {"b", std::nullopt}, {"b1", "b"}});
    qel_reactive::Signal<std::set<std::string>> expanded(std::set<std::string>{"a"});
    qel_reactive::Signal<std::vector<std::string>> selected(std::vector<std::string>{});
    std::vector<std::pair<std::string, bool>> expansions;
    std::vector<std::vector<std::string>> selections;

    TreePiece<KeyedRow> piece;
    piece.rows_source = std::make_shared<const std::function<std::vector<KeyedRow>()>>([rows] { return rows.get(); });
    piece.row_key = std::make_shared<const std::function<std::string(const KeyedRow&)>>(
        [](const KeyedRow& row) { return row.first; });
    piece.parent_key = std::make_shared<const std::function<std::optional<std::string>(const KeyedRow&)>>(
        [](const KeyedRow& row) { return row.second; });
    piece.cell_builder = std::make_shared<const std::function<BoxedPiece(const KeyedRow&, const std::string&)>>(
        [](const KeyedRow&, const std::string& key) {
            return make_piece([key](const NodeId& parent) {
                NodeId label = qel_core::tree::mount_element(parent, "qel.container", {}, {});
                qel_core::tree::set_element_id(label, "row:" + key);
                return label;
            });
        });
    piece.options.expanded_keys = expanded;
    piece.options.on_expand = std::make_shared<const std::function<void(const std::string&, bool)>>(
        [&](const std::string& key, bool open) { expansions.emplace_back(key, open); });
    piece.options.selected_keys =
        std::make_shared<const std::function<std::vector<std::string>()>>([selected] { return selected.get(); });
    piece.options.on_select = std::make_shared<const std::function<void(const std::vector<std::string>&)>>(
        [&](const std::vector<std::string>& keys) { selections.push_back(keys); });

    NodeId node = mount_tree(std::move(piece), root);
    bound.run_layout();
    ASSERT_EQ(bound.kind_of(node), "qel.tree");
    auto* view = static_cast<GtkWidget*>(bound.view_of(node));
    ASSERT_NE(view, nullptr);
    auto shows = [&](std::vector<std::uint64_t> keys) {
        return wait_until("the tree to show its rows", [&] {
            return !qel_toolkit_gtk::tree_rebuild_pending(view) && qel_toolkit_gtk::tree_row_keys(view) == keys;
        });
    };
    // The row the app expanded shows its children; a row's cell carries the app's content.
    ASSERT_TRUE(shows(ids_of({"a", "a1", "a2", "b"})));
    EXPECT_TRUE(wait_until("the second child's cell built", [&] { return bound.find_by_id("row:a2").has_value(); }));
    EXPECT_TRUE(expansions.empty()) << "the app's own expansion was reported back";

    // The user opens "b": the app's expanded keys and its callback hear of it.
    // A rebuild of the rows replaces the view's model: asked for afresh each time.
    auto model_now = [&] {
        return G_LIST_MODEL(gtk_list_view_get_model(GTK_LIST_VIEW(qel_toolkit_gtk::tree_list_view(view))));
    };
    auto row_at = [&](const char* key) -> qel::ObjectRef {
        GListModel* model = model_now();
        std::vector<std::uint64_t> keys = qel_toolkit_gtk::tree_row_keys(view);
        for (guint i = 0; i < keys.size(); ++i) {
            if (keys[i] == row_id_of_key(std::string_view(key)))
                return qel::ObjectRef::adopt(g_list_model_get_item(model, i));
        }
        return {};
    };
    qel::ObjectRef b = row_at("b");
    ASSERT_TRUE(b);
    gtk_tree_list_row_set_expanded(b.as<GtkTreeListRow>(), TRUE);
    ASSERT_TRUE(shows(ids_of({"a", "a1", "a2", "b", "b1"})));
    EXPECT_EQ(expanded.get_untracked(), (std::set<std::string>{"a", "b"}));
    EXPECT_EQ(expansions, (std::vector<std::pair<std::string, bool>>{{"b", true}}));

    // The app closes "a"; then a new row arrives and the open rows stay open.
    expanded.set({"b"});
    qel_reactive::flush_now();
    ASSERT_TRUE(shows(ids_of({"a", "b", "b1"})));
    std::vector<KeyedRow> more = rows.get_untracked();
    more.emplace_back("b2", "b");
    rows.set(std::move(more));
    qel_reactive::flush_now();
    ASSERT_TRUE(shows(ids_of({"a", "b", "b1", "b2"})));
    EXPECT_EQ(expansions.size(), 1u) << "the app's own changes were reported back";

    // The user selects "b1"; the app selecting "b2" moves the view's selection.
    gtk_selection_model_select_item(GTK_SELECTION_MODEL(model_now()), 2, TRUE);
    ASSERT_TRUE(wait_until("the user's selection reported", [&] { return !selections.empty(); }));
    EXPECT_EQ(selections.back(), (std::vector<std::string>{"b1"}));
    selected.set({"b2"});
    qel_reactive::flush_now();
    EXPECT_TRUE(wait_until("the app's selection shown", [&] {
        GtkSelectionModel* selection = GTK_SELECTION_MODEL(model_now());
        return gtk_selection_model_is_selected(selection, 3) && !gtk_selection_model_is_selected(selection, 2);
    }));

    gtk_window_destroy(GTK_WINDOW(window));
    qel_toolkit_gtk::set_event_sink(nullptr);
}

}  // namespace
}  // namespace qel_pieces::structure
