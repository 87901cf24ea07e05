// The tree piece shown as a list: the visible rows follow expansion, the glyph toggles a row, the
// app's expanded keys drive it from outside, and a section header cannot be selected.

#include "qel_piece_settings/tree_piece.hpp"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "qel_core/layout/decorators.hpp"
#include "qel_core/menu/menu.hpp"
#include "qel_core/nav/nav.hpp"
#include "qel_core/tree/driver.hpp"
#include "qel_core/tree/mount.hpp"
#include "qel_reactive/runtime.hpp"
#include "qel_test/recording_tree.hpp"
#include "qel_test/with_tree.hpp"

namespace qel_pieces::structure {
namespace {

using qel_test::RecordingTree;

// A row is "key" or "parent/key".
using PathRow = std::pair<std::string, std::optional<std::string>>;

TreePiece<PathRow> path_tree(qel_reactive::Signal<std::vector<PathRow>> rows) {
    TreePiece<PathRow> piece;
    piece.rows_source = std::make_shared<const std::function<std::vector<PathRow>()>>([rows] { return rows.get(); });
    piece.row_key = std::make_shared<const std::function<std::string(const PathRow&)>>(
        [](const PathRow& row) { return row.first; });
    piece.parent_key = std::make_shared<const std::function<std::optional<std::string>(const PathRow&)>>(
        [](const PathRow& row) { return row.second; });
    piece.cell_builder = std::make_shared<const std::function<BoxedPiece(const PathRow&, const std::string&)>>(
        [](const PathRow&, const std::string& key) {
            return make_piece([key](const NodeId& parent) {
                return qel_core::tree::mount_element(parent, "test.row", qel_core::AnyValue(key), {});
            });
        });
    return piece;
}

const std::vector<PathRow> kRows{{"a", std::nullopt}, {"a1", "a"},         {"x", "a1"},
                                 {"a2", "a"},         {"b", std::nullopt}, {"b1", "b"}};

// The list keys its rows by the tree row id, so what the native list shows is that id's own id.
std::uint64_t list_id(const char* key) { return row_id_of_key(row_id_of_key(std::string_view(key))); }
std::vector<std::uint64_t> row_ids(std::initializer_list<const char*> keys) {
    std::vector<std::uint64_t> ids;
    for (const char* key : keys) ids.push_back(list_id(key));
    return ids;
}

// The frame of the glyph label of the cell mounted for a row (its content's sibling, right
// before it).
NodeId glyph_frame_of(RecordingTree& tree, NodeId list, const char* key) {
    const RecordingTree::RecordedList* record = tree.list_record(list);
    const std::uint64_t id = list_id(key);
    auto position = std::ranges::find(record->rows, id) - record->rows.begin();
    (*record->binding->mount_cell)(static_cast<std::uint64_t>(position), 100 + static_cast<std::uint64_t>(position));
    NodeId cell = tree.list_record(list)->cells.at(id).node;
    NodeId run = tree.children_of(cell).at(0);
    return tree.children_of(run).at(1);
}

NodeId glyph_of(RecordingTree& tree, NodeId list, const char* key) {
    return tree.children_of(glyph_frame_of(tree, list, key)).at(0);
}

TEST(TreeAsList, ExpandingAndCollapsingChangesTheVisibleRows) {
    qel_test::with_tree([](RecordingTree& tree, NodeId root) {
        qel_reactive::Signal<std::vector<PathRow>> rows(kRows);
        std::vector<std::pair<std::string, bool>> told;
        TreePiece<PathRow> piece = path_tree(rows);
        piece.options.on_expand = std::make_shared<const std::function<void(const std::string&, bool)>>(
            [&](const std::string& key, bool expanded) { told.emplace_back(key, expanded); });
        NodeId list = mount_tree(std::move(piece), root);
        EXPECT_EQ(tree.list_record(list)->rows, row_ids({"a", "b"}));

        tree.dispatch(glyph_of(tree, list, "a"), qel_core::NativeEvent::tap(1, 1));
        qel_reactive::flush_now();
        EXPECT_EQ(tree.list_record(list)->rows, row_ids({"a", "a1", "a2", "b"}));
        tree.dispatch(glyph_of(tree, list, "a1"), qel_core::NativeEvent::tap(1, 1));
        qel_reactive::flush_now();
        EXPECT_EQ(tree.list_record(list)->rows, row_ids({"a", "a1", "x", "a2", "b"}));

        // Collapsing a hides every row below it; expanding it again brings a1 back expanded.
        tree.dispatch(glyph_of(tree, list, "a"), qel_core::NativeEvent::tap(1, 1));
        qel_reactive::flush_now();
        EXPECT_EQ(tree.list_record(list)->rows, row_ids({"a", "b"}));
        tree.dispatch(glyph_of(tree, list, "a"), qel_core::NativeEvent::tap(1, 1));
        qel_reactive::flush_now();
        EXPECT_EQ(tree.list_record(list)->rows, row_ids({"a", "a1", "x", "a2", "b"}));

        // Collapsed, expanded or a leaf: the glyph's column has one fixed width, the height free.
        for (const char* key : {"a", "a1", "x"}) {
            SCOPED_TRACE(key);
            auto* frame =
                dynamic_cast<qel_core::layout::FrameLayout*>(tree.at(glyph_frame_of(tree, list, key)).layout.get());
            ASSERT_NE(frame, nullptr);
            EXPECT_EQ(frame->width, std::optional<double>(18.0));
            EXPECT_EQ(frame->height, std::nullopt);
        }

        // A leaf has no glyph, and tapping it changes nothing.
        NodeId leaf = glyph_of(tree, list, "x");
        tree.dispatch(leaf, qel_core::NativeEvent::tap(1, 1));
        qel_reactive::flush_now();
        EXPECT_EQ(told,
                  (std::vector<std::pair<std::string, bool>>{{"a", true}, {"a1", true}, {"a", false}, {"a", true}}));
    });
}

// The context menu of a row shown by the list is the tree's menu for that row, built when asked for;
// its commands reach the app with the row's key.
TEST(TreeAsList, ARowsCellOffersTheTreesMenuForItsRow) {
    for (bool with_menu : {true, false}) {
        qel_test::with_tree([with_menu](RecordingTree& tree, NodeId root) {
            qel_reactive::Signal<std::vector<PathRow>> rows(kRows);
            std::vector<std::string> asked;
            std::vector<std::string> opened;
            TreePiece<PathRow> piece = path_tree(rows);
            if (with_menu) {
                piece.options.row_menu =
                    std::make_shared<const std::function<std::vector<menus::MenuEntry>(const std::string&)>>(
                        [&](const std::string& key) {
                            asked.push_back(key);
                            menus::MenuEntry open;
                            open.title = Text("Open " + key);
                            open.action = std::make_shared<const std::function<void()>>(
                                [&opened, key] { opened.push_back(key); });
                            return std::vector<menus::MenuEntry>{std::move(open)};
                        });
            }
            NodeId list = mount_tree(std::move(piece), root);
            NodeId a_run = tree.parent_of(glyph_frame_of(tree, list, "a")).value();
            NodeId b_run = tree.parent_of(glyph_frame_of(tree, list, "b")).value();
            EXPECT_TRUE(asked.empty());
            std::optional<qel_core::tree::ContextMenuProvider> a_menu = tree.context_menu_handler_of(a_run);
            ASSERT_EQ(a_menu.has_value(), with_menu);
            if (!with_menu) return;
            std::optional<qel_core::tree::ContextMenuProvider> b_menu = tree.context_menu_handler_of(b_run);
            ASSERT_TRUE(b_menu);
            std::vector<qel_core::menu::MenuItem> items = (**b_menu)(0, 0);
            ASSERT_EQ(items.size(), 1u);
            const auto& open_b = std::get<qel_core::menu::MenuAction>(items[0].value);
            EXPECT_EQ(open_b.label, "Open b");
            qel_core::menu::activate_item(open_b.command);
            items = (**a_menu)(0, 0);
            ASSERT_EQ(items.size(), 1u);
            qel_core::menu::activate_item(std::get<qel_core::menu::MenuAction>(items[0].value).command);
            qel_reactive::flush_now();
            EXPECT_EQ(asked, (std::vector<std::string>{"b", "a"}));
            EXPECT_EQ(opened, (std::vector<std::string>{"b", "a"}));
        });
    }
}

TEST(TreeAsList, TheAppsExpandedKeysDriveTheRowsAndSectionHeadersAreNotSelected) {
    qel_test::with_tree([](RecordingTree& tree, NodeId root) {
        qel_reactive::Signal<std::vector<PathRow>> rows(kRows);
        qel_reactive::Signal<std::set<std::string>> expanded(std::set<std::string>{"b"});
        std::vector<std::vector<std::string>> selected;
        TreePiece<PathRow> piece = path_tree(rows);
        piece.options.expanded_keys = expanded;
        piece.options.sections = true;
        piece.options.on_select = std::make_shared<const std::function<void(const std::vector<std::string>&)>>(
            [&](const std::vector<std::string>& keys) { selected.push_back(keys); });
        NodeId list = mount_tree(std::move(piece), root);
        EXPECT_EQ(tree.list_record(list)->rows, row_ids({"a", "b", "b1"}));
        expanded.set({"a"});
        qel_reactive::flush_now();
        EXPECT_EQ(tree.list_record(list)->rows, row_ids({"a", "a1", "a2", "b"}));

        // Rows: a, a1, a2, b. Selecting a1 is told; selecting it with the header b is refused
        // and the list is shown a1 selected again.
        tree.dispatch(list, {qel_core::EventKind::SelectionChanged, std::uint64_t{1}});
        qel_reactive::flush_now();
        EXPECT_EQ(selected, (std::vector<std::vector<std::string>>{{"a1"}}));
        tree.dispatch(list, {qel_core::EventKind::MultiSelection, qel_core::AnyValue(std::vector<std::int64_t>{1, 3})});
        qel_reactive::flush_now();
        EXPECT_EQ(selected.size(), 1u);
        EXPECT_EQ(tree.list_record(list)->selections.back(), std::vector<std::uint64_t>{1});
    });
}

using KeyFunction = std::shared_ptr<const std::function<std::string(const std::string&)>>;
KeyFunction key_function(std::string prefix) {
    return std::make_shared<const std::function<std::string(const std::string&)>>(
        [prefix](const std::string& key) { return prefix + key; });
}

using MovedTo = std::tuple<std::string, std::optional<std::string>, std::uint64_t>;

// Labels, texts, the move rules and the reveal, on both ways of showing the tree: the moves go
// through the core's move call on the node the tree answers, as automation makes them.
TEST(TreePiece, LabelsTextsMovesAndRevealOnTheNativeViewAndTheList) {
    for (bool native : {true, false}) {
        SCOPED_TRACE(native ? "native view" : "list");
        qel_test::with_tree([native](RecordingTree& tree, NodeId root) {
            if (native) tree.support_table[25] = qel_core::tree::Support::Native;
            qel_reactive::Signal<std::vector<PathRow>> rows(kRows);
            qel_reactive::Signal<std::optional<std::string>> reveal(std::optional<std::string>{});
            std::vector<MovedTo> moved;
            TreePiece<PathRow> piece = path_tree(rows);
            piece.options.row_label = key_function("row-");
            piece.options.row_text = key_function("text of ");
            piece.options.reveal_key = reveal;
            piece.options.movable = true;
            piece.options.move_guard = std::make_shared<const std::function<bool(
                const std::string&, const std::optional<std::string>&, std::uint64_t, std::uint64_t)>>(
                [](const std::string& key, const std::optional<std::string>&, std::uint64_t, std::uint64_t) {
                    return key == "b1";
                });
            piece.options.on_move = std::make_shared<const std::function<void(
                const std::string&, const std::optional<std::string>&, std::uint64_t, std::uint64_t)>>(
                [&](const std::string& key, const std::optional<std::string>& parent, std::uint64_t index,
                    std::uint64_t) { moved.emplace_back(key, parent, index); });
            NodeId node = mount_tree(std::move(piece), root);
            EXPECT_EQ(tree.tree_views.contains(node) && tree.tree_views.at(node).reloads > 0, native);
            auto model = qel_core::tree_driver::model_of(node);
            ASSERT_TRUE(model && *model);
            const RowId a = row_id_of_key(std::string_view("a"));
            const RowId a1 = row_id_of_key(std::string_view("a1"));
            const RowId x = row_id_of_key(std::string_view("x"));
            const RowId b = row_id_of_key(std::string_view("b"));
            const RowId b1 = row_id_of_key(std::string_view("b1"));
            EXPECT_EQ((*model)->find_row_by_label("row-x"), std::optional<RowId>(x));
            EXPECT_EQ((*model)->find_row_by_label("x"), std::nullopt);
            EXPECT_EQ((*model)->row_text(a1), "text of a1");
            EXPECT_EQ((*model)->row_text(12345), "");

            using qel_core::nav::move_node;
            EXPECT_EQ(move_node(node, a, a1, 0), std::optional<std::string>("move denied by the guard"));  // own child
            EXPECT_EQ(move_node(node, a1, a1, 0), std::optional<std::string>("move denied by the guard"));
            EXPECT_EQ(move_node(node, b1, std::nullopt, 0), std::optional<std::string>("move denied by the guard"));
            EXPECT_EQ(move_node(node, x, b, 1), std::nullopt);
            EXPECT_EQ(move_node(node, a1, std::nullopt, std::nullopt), std::nullopt);
            qel_reactive::flush_now();
            EXPECT_EQ(moved, (std::vector<MovedTo>{{"x", "b", 1}, {"a1", std::nullopt, 2}}));

            // Revealing x, two levels down, opens a then a1, selects x and brings it into view.
            reveal.set("x");
            qel_reactive::flush_now();
            if (native) {
                const RecordingTree::RecordedTreeView& view = tree.tree_views.at(node);
                EXPECT_EQ(view.expansions, (std::vector<std::pair<std::uint64_t, bool>>{{a, true}, {a1, true}}));
                EXPECT_EQ(view.selections, std::vector<std::vector<std::uint64_t>>{{x}});
                EXPECT_EQ(view.reveals, std::vector<std::uint64_t>{x});
                // A key that names no row opens nothing; only its selection is asked for.
                reveal.set("nowhere");
                qel_reactive::flush_now();
                EXPECT_EQ(view.expansions.size(), 2u);
                const RowId nowhere = row_id_of_key(std::string_view("nowhere"));
                EXPECT_EQ(view.selections, (std::vector<std::vector<std::uint64_t>>{{x}, {nowhere}}));
            } else {
                const RecordingTree::RecordedList* list = tree.list_record(node);
                EXPECT_EQ(list->rows, row_ids({"a", "a1", "x", "a2", "b"}));
                ASSERT_FALSE(list->scrolls.empty());
                EXPECT_EQ(list->scrolls.back().item, std::uint64_t{2});
                // The cell of a shown row carries the row's element id.
                (*list->binding->mount_cell)(2, 300);
                NodeId cell = tree.children_of(tree.list_record(node)->cells.at(list_id("x")).node).at(0);
                EXPECT_EQ(tree.at(cell).accessibility.identifier, std::optional<std::string>("row-x"));
                EXPECT_EQ(tree.at(cell).element_id, std::optional<std::string>("row-x"));
            }
        });
    }
}

}  // namespace
}  // namespace qel_pieces::structure
