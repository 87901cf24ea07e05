// The list piece on the recording tree: cells that follow their rows, local deletes and drags
// that the app's answer does not repeat, swipes, and the selection in both directions.

#include "qel_piece_settings/list_piece.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "qel_core/list/actions.hpp"
#include "qel_core/tree/mount.hpp"
#include "qel_reactive/runtime.hpp"
#include "qel_test/recording_tree.hpp"
#include "qel_test/with_tree.hpp"

namespace qel_pieces::structure {
namespace {

using qel_test::RecordingTree;
namespace list = qel_core::list;

// What the cells a test list mounted hold: the row signal of each cell node.
struct ListCells {
    std::map<NodeId, qel_reactive::Signal<std::string>> rows;
};

struct StringList {
    qel_reactive::Signal<std::vector<std::string>> data;
    std::shared_ptr<ListCells> cells = std::make_shared<ListCells>();

    explicit StringList(std::vector<std::string> rows) : data(std::move(rows)) {}

    List<std::string, std::string> value() const {
        auto source = data;
        auto cells_seen = cells;
        return List<std::string, std::string>(
            share<std::vector<std::string>()>([source] { return source.get(); }),
            share<std::string(const std::string&)>([](const std::string& row) { return "k:" + row; }),
            share<BoxedPiece(qel_reactive::Signal<std::string>, qel_reactive::Signal<std::string>)>(
                [cells_seen](qel_reactive::Signal<std::string> row, qel_reactive::Signal<std::string>) {
                    return make_piece([cells_seen, row](const NodeId& parent) {
                        NodeId node = qel_core::tree::mount_element(parent, "test.cell", {}, {});
                        cells_seen->rows.emplace(parent, row);
                        return node;
                    });
                }));
    }
    void set(std::vector<std::string> rows) const {
        data.set(std::move(rows));
        qel_reactive::flush_now();
    }
};

std::uint64_t id(const std::string& row) { return row_id_of_key(std::string_view("k:" + row)); }
std::vector<std::uint64_t> ids(const std::vector<std::string>& rows) {
    std::vector<std::uint64_t> out;
    for (const std::string& row : rows) out.push_back(id(row));
    return out;
}

TEST(ListPiece, CellsShowTheirRowAndFollowItWhenTheListReusesThem) {
    qel_test::with_tree([](RecordingTree& tree, NodeId root) {
        StringList rows({"a", "b", "c"});
        NodeId node = mount_list(rows.value(), root);
        const RecordingTree::RecordedList* record = tree.list_record(node);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->rows, ids({"a", "b", "c"}));
        ASSERT_NE(tree.props_as<ListProps>(node), nullptr);
        EXPECT_FALSE(tree.props_as<ListProps>(node)->selectable);

        (*record->binding->mount_cell)(0, 11);
        (*record->binding->mount_cell)(3, 12);  // past the end: nothing is built
        ASSERT_EQ(rows.cells->rows.size(), 1u);
        qel_reactive::Signal<std::string> shown = rows.cells->rows.begin()->second;
        EXPECT_EQ(shown.get_untracked(), "a");

        const RecordingTree::RecordedListCell& cell = record->cells.at(id("a"));
        (*cell.rebind)(2);
        EXPECT_EQ(shown.get_untracked(), "c");
        (*cell.rebind)(3);
        EXPECT_EQ(shown.get_untracked(), "c");
        EXPECT_EQ(rows.cells->rows.size(), 1u);
    });
}

TEST(ListPiece, SourceChangesReachTheNativeListAsEdits) {
    qel_test::with_tree([](RecordingTree& tree, NodeId root) {
        StringList rows({"a", "b"});
        NodeId node = mount_list(rows.value(), root);
        rows.set({"a", "b", "c"});
        const RecordingTree::RecordedList* record = tree.list_record(node);
        EXPECT_EQ(record->rows, ids({"a", "b", "c"}));
        EXPECT_EQ(record->refreshes, 0u);
        EXPECT_FALSE(record->bad_edit);
        rows.set({"c", "a"});
        EXPECT_EQ(record->rows, ids({"c", "a"}));
    });
}

TEST(ListPiece, ALocalDeleteIsNotRepeatedWhenTheAppRemovesTheSameRow) {
    qel_test::with_tree([](RecordingTree& tree, NodeId root) {
        StringList rows({"a", "b", "c"});
        std::vector<std::uint64_t> deleted;
        List<std::string, std::string> value = rows.value();
        value.deletion =
            DeleteConfig{Text("Remove"), share<void(std::uint64_t)>([&](std::uint64_t row) { deleted.push_back(row); }),
                         share<bool(std::uint64_t)>([](std::uint64_t row) { return row != 0; })};
        NodeId node = mount_list(std::move(value), root);
        EXPECT_EQ(tree.props_as<ListProps>(node)->delete_label, "Remove");
        EXPECT_TRUE(tree.props_as<ListProps>(node)->deletable);
        const RecordingTree::RecordedList* record = tree.list_record(node);

        EXPECT_FALSE(list::delete_row(node, 0).has_value());  // the guard keeps the first row
        ASSERT_TRUE(list::delete_row(node, 2).has_value());
        EXPECT_EQ(deleted, std::vector<std::uint64_t>{2});
        EXPECT_EQ(record->rows, ids({"a", "b"}));
        const std::size_t updates = record->updates.size();
        const std::size_t refreshes = record->refreshes;
        rows.set({"a", "b"});  // the app applies the same delete
        EXPECT_EQ(record->updates.size(), updates);
        EXPECT_EQ(record->refreshes, refreshes);

        // A delete the app answers with other rows: the native list is refreshed from them.
        ASSERT_TRUE(list::delete_row(node, 1).has_value());
        rows.set({"a", "b", "d"});
        EXPECT_EQ(record->refreshes, refreshes + 2);
        EXPECT_EQ(record->rows, ids({"a", "b", "d"}));
    });
}

TEST(ListPiece, ADragMovesTheRowLocallyAndFollowsTheGuard) {
    qel_test::with_tree([](RecordingTree& tree, NodeId root) {
        StringList rows({"a", "b", "c"});
        std::vector<std::pair<std::uint64_t, std::uint64_t>> moves;
        auto enabled = std::make_shared<bool>(true);
        List<std::string, std::string> value = rows.value();
        value.reorder =
            ReorderConfig{share<void(std::uint64_t, std::uint64_t)>(
                              [&](std::uint64_t from, std::uint64_t to) { moves.emplace_back(from, to); }),
                          share<ReorderVerdict(std::uint64_t, std::uint64_t)>([](std::uint64_t from, std::uint64_t to) {
                              if (from == 1) return ReorderVerdict(Deny{});
                              if (to == 1) return ReorderVerdict(Retarget{0});
                              return ReorderVerdict(Allow{});
                          }),
                          MaybeDynamic{share<bool()>([enabled] { return *enabled; })}};
        NodeId node = mount_list(std::move(value), root);
        const RecordingTree::RecordedList* record = tree.list_record(node);

        EXPECT_EQ(list::reorder_row(node, 2, 0), std::uint64_t{0});
        EXPECT_EQ(record->rows, ids({"c", "a", "b"}));
        const std::size_t refreshes = record->refreshes;
        rows.set({"c", "a", "b"});
        EXPECT_EQ(record->refreshes, refreshes);
        EXPECT_TRUE(record->updates.empty());

        EXPECT_EQ(list::reorder_row(node, 2, 1), std::uint64_t{0});  // retargeted to the top
        EXPECT_EQ(record->rows, ids({"b", "c", "a"}));
        EXPECT_FALSE(list::reorder_row(node, 1, 2).has_value());
        *enabled = false;
        EXPECT_FALSE(list::reorder_row(node, 0, 2).has_value());
        EXPECT_EQ(moves, (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{2, 0}, {2, 0}}));
    });
}

TEST(ListPiece, SwipeOffersAreAskedAgainWhenAnActionIsChosen) {
    qel_test::with_tree([](RecordingTree&, NodeId root) {
        StringList rows({"a", "b"});
        std::vector<std::string> done;
        auto offer_count = std::make_shared<std::size_t>(2);
        List<std::string, std::string> value = rows.value();
        value.trailing_swipe = share<std::vector<SwipeAction>(std::uint64_t)>([&, offer_count](std::uint64_t row) {
            std::vector<SwipeAction> actions;
            for (std::size_t i = 0; i < *offer_count; ++i) {
                std::string name = "act" + std::to_string(i) + "@" + std::to_string(row);
                actions.push_back(
                    SwipeAction{Text(name), {}, {}, share<void()>([&done, name] { done.push_back(name); })});
            }
            return actions;
        });
        NodeId node = mount_list(std::move(value), root);
        EXPECT_EQ(list::swipe_row(node, 1, list::SwipeEdge::Trailing, 1, std::string("act1@1")), "act1@1");
        EXPECT_EQ(done, std::vector<std::string>{"act1@1"});
        EXPECT_FALSE(list::swipe_row(node, 1, list::SwipeEdge::Leading, 0, std::nullopt).has_value());

        // The offer shrank between showing it and choosing from it: nothing runs.
        const list::ListSpec& spec = **list::model_of(node);
        *offer_count = 1;
        spec.swipe->swipe_perform(0, list::SwipeEdge::Trailing, 1);
        spec.swipe->swipe_perform(5, list::SwipeEdge::Trailing, 0);
        EXPECT_EQ(done, std::vector<std::string>{"act1@1"});
    });
}

TEST(ListPiece, SelectionTravelsBothWaysAndOnlyAProgrammaticChangeScrolls) {
    qel_test::with_tree([](RecordingTree& tree, NodeId root) {
        StringList rows({"a", "b", "c"});
        qel_reactive::Signal<std::optional<std::uint64_t>> bound(std::optional<std::uint64_t>(id("a")));
        std::vector<std::string> selected;
        std::vector<std::vector<std::string>> changed;
        List<std::string, std::string> value = rows.value();
        value.on_select = share<void(const std::string&)>([&](const std::string& key) { selected.push_back(key); });
        value.on_selection_changed = share<void(const std::vector<std::string>&)>(
            [&](const std::vector<std::string>& keys) { changed.push_back(keys); });
        value.selection = SelectionBinding<std::string>{
            share<std::optional<std::uint64_t>()>([bound] { return bound.get(); }),
            share<void(std::optional<std::uint64_t>)>([bound](std::optional<std::uint64_t> v) { bound.set(v); }),
            share<std::uint64_t(const std::string&)>(
                [](const std::string& key) { return row_id_of_key(std::string_view(key)); })};
        NodeId node = mount_list(std::move(value), root);
        const RecordingTree::RecordedList* record = tree.list_record(node);
        EXPECT_TRUE(tree.props_as<ListProps>(node)->selectable);
        ASSERT_FALSE(record->selections.empty());
        EXPECT_EQ(record->selections.back(), std::vector<std::uint64_t>{0});
        EXPECT_TRUE(record->scrolls.empty());  // the selection present at build does not scroll

        tree.dispatch(node, {qel_core::EventKind::SelectionChanged, std::uint64_t{1}});
        qel_reactive::flush_now();
        EXPECT_EQ(selected, std::vector<std::string>{"k:b"});
        EXPECT_EQ(bound.get_untracked(), id("b"));
        EXPECT_EQ(record->selections.back(), std::vector<std::uint64_t>{1});
        EXPECT_TRUE(record->scrolls.empty());  // a user selection does not scroll

        bound.set(id("c"));
        qel_reactive::flush_now();
        EXPECT_EQ(record->selections.back(), std::vector<std::uint64_t>{2});
        ASSERT_EQ(record->scrolls.size(), 1u);
        EXPECT_EQ(record->scrolls[0].item, std::uint64_t{2});

        // An id that names no row clears the native selection; the scroll waits for the row.
        bound.set(id("z"));
        qel_reactive::flush_now();
        EXPECT_TRUE(record->selections.back().empty());
        rows.set({"a", "b", "c", "z"});
        EXPECT_EQ(record->selections.back(), std::vector<std::uint64_t>{3});
        EXPECT_EQ(record->scrolls.size(), 2u);

        tree.dispatch(node, {qel_core::EventKind::MultiSelection, qel_core::AnyValue(std::vector<std::int64_t>{})});
        qel_reactive::flush_now();
        EXPECT_EQ(changed.back(), std::vector<std::string>{});
        EXPECT_EQ(bound.get_untracked(), std::nullopt);
        EXPECT_EQ(selected.size(), 1u);
    });
}

TEST(ListPiece, ScrollRequestsAndTheEndTriggerScrollOnlyAfterTheBuild) {
    qel_test::with_tree([](RecordingTree& tree, NodeId root) {
        StringList rows({"a", "b", "c"});
        qel_reactive::Signal<std::optional<ScrollRequest>> request(
            std::optional<ScrollRequest>(ScrollRequest{1, list::ScrollAlignment::IfNeeded, false}));
        qel_reactive::Signal<bool> flag(false);
        qel_reactive::Trigger to_end = qel_reactive::create_trigger();
        List<std::string, std::string> value = rows.value();
        value.scroll_request = share<std::optional<ScrollRequest>()>([request] { return request.get(); });
        value.scroll_acknowledge = share<void()>([request] { request.set(std::nullopt); });
        value.scroll_to_end_trigger = to_end;
        value.dynamic_flag = MaybeDynamic{share<bool()>([flag] { return flag.get(); })};
        NodeId node = mount_list(std::move(value), root);
        const RecordingTree::RecordedList* record = tree.list_record(node);
        qel_reactive::flush_now();
        EXPECT_TRUE(record->scrolls.empty());
        EXPECT_TRUE(record->options.empty());

        request.set(ScrollRequest{2, list::ScrollAlignment::Start, true});
        qel_reactive::flush_now();
        ASSERT_EQ(record->scrolls.size(), 1u);
        EXPECT_EQ(record->scrolls[0].item, std::uint64_t{2});
        EXPECT_EQ(request.get_untracked(), std::nullopt);  // acknowledged

        to_end.notify();
        qel_reactive::flush_now();
        ASSERT_EQ(record->scrolls.size(), 2u);
        EXPECT_EQ(record->scrolls[1].item, std::uint64_t{2});

        flag.set(true);
        qel_reactive::flush_now();
        EXPECT_EQ(record->options, std::vector<bool>{true});
    });
}

// The viewport report the core's list driver sends when the native list shows rows first..end
// with `below` pixels of the list under the view.
void show_rows(RecordingTree& tree, NodeId node, std::uint64_t first, std::uint64_t end, double below) {
    tree.dispatch(node,
                  {qel_core::EventKind::ListViewport, qel_core::AnyValue(list::ViewportReport{1, below, first, end})});
}

TEST(ListPiece, TheEndIsReportedOncePerApproachByDistanceAndNeverForAnEmptyList) {
    qel_test::with_tree([](RecordingTree& tree, NodeId root) {
        StringList rows({"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"});
        List<std::string, std::string> value = rows.value();
        std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges;
        std::vector<double> reached;
        qel_reactive::Signal<ScrollPosition> position(ScrollPosition{});
        value.on_visible_range = share<void(std::uint64_t, std::uint64_t)>(
            [&](std::uint64_t first, std::uint64_t end) { ranges.emplace_back(first, end); });
        value.on_end_reached = share<void(double)>([&](double distance) { reached.push_back(distance); });
        value.end_threshold = 100;
        value.scroll_position = position;
        NodeId node = mount_list(std::move(value), root);
        ASSERT_TRUE(tree.list_record(node)->spec->reports_viewport);

        // Pixels below: 500, 80, 60, 300, 90 -> reached at 80 and again after going back up.
        const double below[] = {500, 80, 60, 300, 90};
        for (std::uint64_t i = 0; i < 5; ++i) show_rows(tree, node, i, i + 4, below[i]);
        EXPECT_EQ(reached, (std::vector<double>{80, 90}));
        EXPECT_EQ(ranges.size(), 5u);
        EXPECT_EQ(position.get_untracked(), (ScrollPosition{4, 8}));

        // A first-row report says nothing about the distance.
        tree.dispatch(node, {qel_core::EventKind::ListViewport, qel_core::AnyValue(list::ViewportReport{0, 0, 0, 1})});
        EXPECT_EQ(reached.size(), 2u);

        rows.set({});
        show_rows(tree, node, 0, 0, 0);
        EXPECT_EQ(reached.size(), 2u);
        // The empty list did not use up the next approach; the new row count armed it.
        rows.set({"a", "b"});
        show_rows(tree, node, 0, 2, 0);
        EXPECT_EQ(reached, (std::vector<double>{80, 90, 0}));
    });
}

TEST(ListPiece, AppendedRowsKeepTheViewAtTheEndOnlyWhileItIsNearIt) {
    qel_test::with_tree([](RecordingTree& tree, NodeId root) {
        StringList rows({"a", "b", "c"});
        List<std::string, std::string> value = rows.value();
        value.follow_end = 50.0;
        NodeId node = mount_list(std::move(value), root);
        const RecordingTree::RecordedList* record = tree.list_record(node);
        ASSERT_TRUE(record->spec->reports_viewport);

        // Nothing reported yet: the view counts as at the end.
        rows.set({"a", "b", "c", "d"});
        ASSERT_EQ(record->scrolls.size(), 1u);
        EXPECT_EQ(record->scrolls[0].item, std::uint64_t{3});

        // Scrolled itself to the end: a report from farther away while pinned does not unpin it.
        show_rows(tree, node, 0, 2, 400);
        rows.set({"a", "b", "c", "d", "e"});
        ASSERT_EQ(record->scrolls.size(), 2u);
        EXPECT_EQ(record->scrolls[1].item, std::uint64_t{4});

        // Near the end by the view's own report, then farther away: the first follows, the second not.
        show_rows(tree, node, 3, 5, 20);
        rows.set({"a", "b", "c", "d", "e", "f"});
        EXPECT_EQ(record->scrolls.size(), 3u);
        show_rows(tree, node, 3, 5, 20);
        show_rows(tree, node, 0, 2, 300);
        rows.set({"a", "b", "c", "d", "e", "f", "g"});
        EXPECT_EQ(record->scrolls.size(), 3u);

        // Near the end, appending follows and holds the view there; a refresh lets go, and rows
        // appended before the view reports again do not pull it to the end.
        show_rows(tree, node, 4, 7, 0);
        rows.set({"a", "b", "c", "d", "e", "f", "g", "h"});
        ASSERT_EQ(record->scrolls.size(), 4u);
        tree.dispatch(node, qel_core::NativeEvent::simple(qel_core::EventKind::ListRefresh));
        rows.set({"a", "b", "c", "d", "e", "f", "g", "h", "i"});
        EXPECT_EQ(record->scrolls.size(), 4u);
        // Once the view says it is near the end, appending follows again.
        show_rows(tree, node, 5, 9, 10);
        rows.set({"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"});
        EXPECT_EQ(record->scrolls.size(), 5u);
    });
}

}  // namespace
}  // namespace qel_pieces::structure
