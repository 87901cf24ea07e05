#include "qel_core/list/binding.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "list_fixture.hpp"
#include "qel_core/input/events.hpp"
#include "qel_core/tree/tree.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_test/fresh_thread.hpp"

namespace {

using namespace list_test;
using qel_core::EventKind;
using qel_core::NativeEvent;
namespace tree = qel_core::tree;

using Log = std::vector<std::string>;

std::string present(const list::ListBinding& b) {
    std::string out;
    auto mark = [&](const char* name, bool there) {
        if (there) out += (out.empty() ? "" : " ") + std::string(name);
    };
    mark("viewport", b.first_visible_row && b.visible_rows);
    mark("refresh", b.refresh != nullptr);
    mark("decoration", b.is_decoration_row != nullptr);
    mark("section", b.is_section_header_row != nullptr);
    mark("reorder", b.reorder_target && b.reorder_commit);
    mark("delete", b.can_delete && b.delete_item);
    mark("swipe", b.swipe_offer && b.swipe_perform);
    return out;
}

TEST(ListBinding, OptionalCallbacksFollowTheSpec) {
    qel_test::on_fresh_thread([] {
        auto items = items_of({1, 2});
        auto pairs = [&](Shape shape) {
            list::ListSpec spec = spec_for(items, shape);
            spec.reorder = list::ReorderPair{[](std::uint64_t, std::uint64_t) { return std::int64_t{0}; },
                                             [](std::uint64_t, std::uint64_t) {}};
            spec.deletion = list::DeletePair{[](std::uint64_t) { return true; }, [](std::uint64_t) {}};
            spec.swipe =
                list::SwipePair{[](std::uint64_t, list::SwipeEdge) { return std::vector<list::SwipeAction>{}; },
                                [](std::uint64_t, list::SwipeEdge, std::uint64_t) {}};
            return spec;
        };
        struct Case {
            const char* name;
            list::ListSpec spec;
            std::string present;
        };
        std::vector<Case> cases;
        cases.push_back({"plain", spec_for(items), ""});
        cases.push_back({"viewport and refresh", spec_for(items, {.reports_viewport = true, .refreshable = true}),
                         "viewport refresh"});
        cases.push_back({"decorated", spec_for(items, {.footer = true}), "decoration"});
        cases.push_back({"sectioned", spec_for(items, {.sections = true}), "section"});
        cases.push_back({"pairs", pairs({}), "reorder delete swipe"});
        cases.push_back(
            {"pairs with sections", pairs({.sections = true, .top_inset = 1}), "decoration section reorder swipe"});
        cases.push_back({"broken pair",
                         [&] {
                             list::ListSpec spec = spec_for(items);
                             spec.reorder = list::ReorderPair{};
                             return spec;
                         }(),
                         ""});
        for (Case& c : cases) {
            SCOPED_TRACE(c.name);
            auto spec = std::make_shared<const list::ListSpec>(std::move(c.spec));
            list::ListModelHandle model = list::needs_model(*spec) ? list::new_model(NodeId{1, 1}, spec) : nullptr;
            EXPECT_EQ(present(list::build_list(NodeId{1, 1}, spec, model)), c.present);
        }
    });
}

TEST(ListBinding, RowCountAndKeysOfEachRow) {
    qel_test::on_fresh_thread([] {
        qel_test::RecordingTree& recording = qel_test::RecordingTree::install();
        NodeId node = make_list(recording);
        auto items = items_of({100, 101, 102}, {A, A, B});
        list::install_model(node, spec_for(items, {.sections = true, .top_inset = 2, .footer = true}));
        const list::ListBinding& binding = binding_of(recording, node);

        // Rows: T S0 0 1 S2 2 F.
        EXPECT_EQ((*binding.row_count)(), 7u);
        const std::vector<std::uint64_t> keys = {
            list::decoration_key(list::Decoration::TopInset),
            list::section_id(A, 0),
            100,
            101,
            list::section_id(B, 0),
            102,
            list::decoration_key(list::Decoration::Footer),
        };
        EXPECT_EQ(recording.list_record(node)->rows, keys);
        EXPECT_EQ((*binding.row_key)(9), ~std::uint64_t{0} - 9);
        EXPECT_TRUE((*binding.is_decoration_row)(6));
        EXPECT_FALSE((*binding.is_decoration_row)(7));
        EXPECT_TRUE((*binding.is_section_header_row)(4));
        EXPECT_FALSE((*binding.is_section_header_row)(5));

        // Without a model the rows are the items.
        NodeId plain = make_list(recording);
        list::install_model(plain, spec_for(items));
        EXPECT_EQ((*binding_of(recording, plain).row_count)(), 3u);
        EXPECT_EQ(recording.list_record(plain)->rows, (std::vector<std::uint64_t>{100, 101, 102}));
    });
}

TEST(ListBinding, MountsBuildOnceAndRebindByRowKey) {
    qel_test::on_fresh_thread([] {
        qel_test::RecordingTree& recording = qel_test::RecordingTree::install();
        NodeId node = make_list(recording);
        auto items = items_of({100, 101, 102}, {A, A, B});
        list::install_model(node, spec_for(items, {.sections = true, .top_inset = 2, .header = true, .footer = true}));
        const list::ListBinding& binding = binding_of(recording, node);
        const auto& cells = recording.list_record(node)->cells;
        // Rows: T H S0 0 1 S2 2 F.

        (*binding.mount_cell)(2, 11);
        (*binding.mount_measured_cell)(3, 12);
        (*binding.mount_cell)(0, 13);
        (*binding.mount_cell)(1, 14);
        (*binding.mount_cell)(5, 15);
        EXPECT_EQ(items->log, (Log{"build section 0", "build item 0", "build header", "build section 2"}));

        const auto& header = cells.at(list::section_id(A, 0));
        EXPECT_EQ(header.kind, list::CellKind::SectionHeader);
        EXPECT_EQ(header.handle, 11u);
        EXPECT_EQ(header.layouts, 1u);
        EXPECT_FALSE(header.measured);
        EXPECT_EQ(recording.at(header.node).kind, "qel.list_cell");
        EXPECT_TRUE(cells.at(100).measured);
        // An inset row is an empty cell of its own, whatever builders the spec has.
        const auto& inset = cells.at(list::decoration_key(list::Decoration::TopInset));
        EXPECT_EQ(inset.kind, list::CellKind::TopInset);
        EXPECT_TRUE(inset.registered);
        EXPECT_NE(inset.rebind, nullptr);

        // The same row keys again: the held cells are rebound with their index, nothing is built.
        items->log.clear();
        (*binding.mount_cell)(2, 21);
        (*binding.mount_cell)(3, 22);
        (*binding.mount_cell)(1, 23);
        EXPECT_EQ(items->log, (Log{"rebind section 0 to 0", "rebind item 0 to 0"}));
        EXPECT_EQ(cells.at(list::section_id(A, 0)).layouts, 2u);

        // Past the end: an item cell with the row as its index.
        items->log.clear();
        (*binding.mount_cell)(30, 30);
        EXPECT_EQ(items->log, (Log{"build item 30"}));
    });
}

TEST(ListBinding, ACountThatShrinksUnderTheBindingGivesNeutralAnswers) {
    qel_test::on_fresh_thread([] {
        qel_test::RecordingTree& recording = qel_test::RecordingTree::install();
        NodeId node = make_list(recording);
        auto items = items_of({100, 101, 102, 103}, {A, A, B, B});
        list::ListSpec spec = spec_for(items, {.sections = true, .bottom_inset = 3, .reports_viewport = true});
        spec.reorder =
            list::ReorderPair{[](std::uint64_t, std::uint64_t to) { return static_cast<std::int64_t>(to); },
                              [items](std::uint64_t from, std::uint64_t to) {
                                  items->log.push_back("commit " + std::to_string(from) + " " + std::to_string(to));
                              }};
        spec.swipe = list::SwipePair{[](std::uint64_t, list::SwipeEdge) { return std::vector<list::SwipeAction>(1); },
                                     [](std::uint64_t, list::SwipeEdge, std::uint64_t) {}};
        list::install_model(node, std::move(spec));
        const list::ListBinding& binding = binding_of(recording, node);
        // Rows seen by the toolkit: S0 0 1 S2 2 3 B. Then the app drops three items unannounced.
        ASSERT_EQ((*binding.row_count)(), 7u);
        items->ids = {100};
        items->keys = {A};

        EXPECT_EQ((*binding.reorder_target)(5, 1), -1);
        (*binding.reorder_commit)(5, 1);
        EXPECT_TRUE((*binding.swipe_offer)(5, list::SwipeEdge::Leading).empty());
        EXPECT_FALSE((*binding.is_section_header_row)(3));
        EXPECT_EQ((*binding.row_key)(5), ~std::uint64_t{0} - 5);
        (*binding.visible_rows)({2, 6, 0});
        (*binding.mount_cell)(6, 1);
        EXPECT_EQ(items->log, (Log{"build item 6"}));
        EXPECT_EQ((*binding.row_count)(), 3u);
    });
}

// Calls the binding from inside a tree operation, as a toolkit may while the tree is busy.
struct BusyTree : qel_test::RecordingTree {
    std::function<void()> inside;
    void list_update_flag(NodeId list, bool flag) override {
        RecordingTree::list_update_flag(list, flag);
        if (inside) inside();
    }
};

TEST(ListBinding, TreeFacingStepsWaitForAFreeTree) {
    qel_test::on_fresh_thread([] {
        // No tree at all: mounting and the row services do nothing.
        {
            auto items = items_of({100});
            auto spec = std::make_shared<const list::ListSpec>(spec_for(items));
            list::ListBinding binding = list::build_list(NodeId{1, 1}, spec, nullptr);
            (*binding.mount_cell)(0, 1);
            (*binding.forward_touch_row)(100);
            (*binding.forward_forget_row)(100);
            (*binding.forward_store_row_value)(100, 2.0);
            EXPECT_EQ((*binding.forward_row_value)(100), 0.0);
            EXPECT_TRUE(items->log.empty());
        }

        BusyTree& recording = qel_test::RecordingTree::install_as<BusyTree>();
        NodeId node = make_list(recording);
        auto items = items_of({100, 101});
        list::install_model(node, spec_for(items));
        const list::ListBinding& binding = binding_of(recording, node);
        (*binding.forward_store_row_value)(101, 7.5);

        double answered = -1;
        recording.inside = [&] {
            (*binding.mount_cell)(0, 1);
            (*binding.forward_touch_row)(100);
            (*binding.forward_forget_row)(101);
            answered = (*binding.forward_row_value)(101);
        };
        list::set_option(node, true);
        const auto* record = recording.list_record(node);
        EXPECT_EQ(answered, 0.0);
        EXPECT_TRUE(items->log.empty());
        EXPECT_TRUE(record->cells.empty());
        EXPECT_TRUE(record->touched_rows.empty());
        // Forgetting is deferred until the tree call is over.
        EXPECT_EQ(record->forgotten_rows, (std::vector<std::uint64_t>{101}));

        recording.inside = nullptr;
        EXPECT_EQ((*binding.forward_row_value)(101), 7.5);
        EXPECT_EQ((*binding.forward_row_value)(5), 0.0);
        (*binding.forward_touch_row)(100);
        EXPECT_EQ(record->touched_rows, (std::vector<std::uint64_t>{100}));
    });
}

// Viewport and refresh events that reached the list node.
struct Heard {
    std::vector<std::string> events;
    void listen(NodeId node) {
        tree::add_event_handler(node, tree::make_handler([this](const NativeEvent& event) {
                                    if (event.kind == EventKind::ListRefresh) events.push_back("refresh");
                                    if (event.kind != EventKind::ListViewport) return;
                                    const auto& r = event.as<qel_core::AnyValue>()->get<list::ViewportReport>();
                                    events.push_back(std::to_string(r.has_range) + " " +
                                                     std::to_string(static_cast<int>(r.offset * 10)) + " " +
                                                     std::to_string(r.first) + "-" + std::to_string(r.end));
                                }));
    }
    std::vector<std::string> take() { return std::exchange(events, {}); }
};

TEST(ListViewport, ReportsItemRangesOnceUntilSomethingChanges) {
    qel_test::on_fresh_thread([] {
        qel_test::RecordingTree& recording = qel_test::RecordingTree::install();
        NodeId node = make_list(recording);
        auto items = items_of({1, 2, 3, 4, 5});
        list::install_model(node, spec_for(items, {.reports_viewport = true, .refreshable = true}));
        const list::ListBinding& binding = binding_of(recording, node);
        Heard heard;
        heard.listen(node);

        (*binding.visible_rows)({1, 2, 0.5});
        (*binding.visible_rows)({1, 2, 0.5});
        EXPECT_EQ(heard.take(), (Log{"1 5 1-3"}));
        (*binding.visible_rows)({1, 2, 0.75});
        EXPECT_EQ(heard.take(), (Log{"1 7 1-3"}));

        // The same rows over a changed item count.
        items->ids.push_back(6);
        (*binding.visible_rows)({1, 2, 0.75});
        EXPECT_EQ(heard.take(), (Log{"1 7 1-3"}));

        // The same range from the other report is news.
        (*binding.first_visible_row)(1);
        (*binding.first_visible_row)(1);
        EXPECT_EQ(heard.take(), (Log{"0 0 1-2"}));

        // After a refresh the next report goes out whatever it says.
        (*binding.refresh)();
        (*binding.first_visible_row)(1);
        EXPECT_EQ(heard.take(), (Log{"refresh", "0 0 1-2"}));

        // Malformed reports: rows past the end, a last row before the first, a negative or NaN offset.
        (*binding.visible_rows)({4, 40, -3});
        (*binding.visible_rows)({3, 1, std::nan("")});
        (*binding.first_visible_row)(99);
        EXPECT_EQ(heard.take(), (Log{"1 0 4-6", "1 0 3-4", "0 0 6-6"}));
    });
}

TEST(ListViewport, CountsItemRowsOfAModelList) {
    qel_test::on_fresh_thread([] {
        qel_test::RecordingTree& recording = qel_test::RecordingTree::install();
        NodeId node = make_list(recording);
        auto items = items_of({1, 2, 3, 4}, {A, A, B, B});
        list::install_model(node, spec_for(items, {.sections = true, .header = true, .reports_viewport = true}));
        const list::ListBinding& binding = binding_of(recording, node);
        Heard heard;
        heard.listen(node);
        // Rows: H S0 0 1 S2 2 3.

        (*binding.visible_rows)({0, 1, 0});
        (*binding.visible_rows)({1, 4, 0});
        (*binding.visible_rows)({3, 9, 0});
        (*binding.first_visible_row)(4);
        EXPECT_EQ(heard.take(), (Log{"1 0 0-0", "1 0 0-2", "1 0 1-4", "0 0 2-3"}));
    });
}

TEST(ListOperations, ReachTheNativeList) {
    qel_test::on_fresh_thread([] {
        qel_test::RecordingTree& recording = qel_test::RecordingTree::install();
        NodeId node = make_list(recording);
        auto items = items_of({1, 2, 3});
        list::install_model(node, spec_for(items, {.header = true}));
        list::scroll_to_top(node, true);
        list::scroll_to_item(node, 2, list::ScrollAlignment::End, false);
        list::select_items(node, {0, 2});
        list::set_option(node, false);
        const auto* record = recording.list_record(node);
        EXPECT_EQ(record->scrolls, (std::vector<list::ListScroll>{{std::nullopt, list::ScrollAlignment::IfNeeded, true},
                                                                  {2, list::ScrollAlignment::End, false}}));
        EXPECT_EQ(record->selections, (std::vector<std::vector<std::uint64_t>>{{0, 2}}));
        EXPECT_EQ(record->options, (std::vector<bool>{false}));

        // A refresh rebuilds the model, so a change of equal count shows in the rows.
        NodeId sectioned = make_list(recording);
        auto keyed = items_of({1, 2}, {A, A});
        list::install_model(sectioned, spec_for(keyed, {.sections = true}));
        list::ListModelHandle model = list::registered_model(sectioned);
        EXPECT_EQ(list::row_count(*model), 3u);
        keyed->keys = {A, B};
        EXPECT_EQ(list::row_count(*model), 3u);
        list::refresh(sectioned);
        EXPECT_EQ(list::row_count(*model), 4u);
        EXPECT_EQ(recording.list_record(sectioned)->refreshes, 1u);
        EXPECT_EQ(recording.list_record(sectioned)->rows.size(), 4u);
    });
}

}  // namespace
