#include "qel_core/list/actions.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "list_fixture.hpp"
#include "qel_test/fresh_thread.hpp"

namespace {

using namespace list_test;

// The app's answers for the three pairs; each call is logged in the items' log.
struct Pairs {
    // (from, proposed) → accepted target; the proposal by default.
    std::function<std::int64_t(std::uint64_t, std::uint64_t)> target = [](std::uint64_t, std::uint64_t proposed) {
        return static_cast<std::int64_t>(proposed);
    };
    bool deletable = true;
};

std::string edge_name(list::SwipeEdge edge) { return edge == list::SwipeEdge::Leading ? "leading" : "trailing"; }

list::ListSpec with_pairs(const ItemsHandle& items, Shape shape, Pairs pairs = {}) {
    list::ListSpec spec = spec_for(items, shape);
    spec.reorder = list::ReorderPair{
        [items, target = pairs.target](std::uint64_t from, std::uint64_t proposed) {
            items->log.push_back("target " + std::to_string(from) + " " + std::to_string(proposed));
            return target(from, proposed);
        },
        [items](std::uint64_t from, std::uint64_t to) {
            items->log.push_back("commit " + std::to_string(from) + " " + std::to_string(to));
            const std::uint64_t id = items->ids[from];
            items->ids.erase(items->ids.begin() + static_cast<std::ptrdiff_t>(from));
            items->ids.insert(items->ids.begin() + static_cast<std::ptrdiff_t>(to), id);
        },
    };
    spec.deletion = list::DeletePair{
        [items, deletable = pairs.deletable](std::uint64_t item) {
            items->log.push_back("can delete " + std::to_string(item));
            return deletable;
        },
        [items](std::uint64_t item) {
            items->log.push_back("delete " + std::to_string(item));
            items->ids.erase(items->ids.begin() + static_cast<std::ptrdiff_t>(item));
            if (item < items->keys.size()) items->keys.erase(items->keys.begin() + static_cast<std::ptrdiff_t>(item));
        },
    };
    spec.swipe = list::SwipePair{
        [items](std::uint64_t item, list::SwipeEdge edge) {
            items->log.push_back("offer " + std::to_string(item) + " " + edge_name(edge));
            std::vector<list::SwipeAction> offer;
            offer.push_back({"Pin " + std::to_string(item), {1, 2, 3, 4}, {1, 0}});
            if (edge == list::SwipeEdge::Trailing) offer.push_back({"Delete", {}, {0, 1}});
            return offer;
        },
        [items](std::uint64_t item, list::SwipeEdge edge, std::uint64_t action) {
            items->log.push_back("perform " + std::to_string(item) + " " + edge_name(edge) + " " +
                                 std::to_string(action));
        },
    };
    return spec;
}

using Log = std::vector<std::string>;

// Three lists over the items 1, 2, 3 on a fresh recording tree: `node` with the app's pairs,
// `bare` with none of them, and `unlisted` with no model at all.
struct ThreeLists {
    explicit ThreeLists(Pairs pairs = {}) {
        list::install_model(node, with_pairs(items, {}, std::move(pairs)));
        list::install_model(bare, spec_for(items));
    }
    qel_test::RecordingTree& recording = qel_test::RecordingTree::install();
    NodeId node = make_list(recording);
    NodeId bare = make_list(recording);
    NodeId unlisted = make_list(recording);
    ItemsHandle items = items_of({1, 2, 3});
};

// --- automation -----------------------------------------------------------------------------------

TEST(ListReorderRow, StaysInsideTheMovedItemsSection) {
    qel_test::on_fresh_thread([] {
        qel_test::RecordingTree& recording = qel_test::RecordingTree::install();
        NodeId node = make_list(recording);
        // Rows: S0 0 1 S2 2 3.
        auto items = items_of({100, 101, 102, 103}, {A, A, B, B});
        list::install_model(node, with_pairs(items, {.sections = true}));

        // To an item of the next section: the proposal is the last item of the own section.
        EXPECT_EQ(list::reorder_row(node, 0, 3), 1u);
        EXPECT_EQ(items->log, (Log{"target 0 1", "commit 0 1"}));
        EXPECT_EQ(items->ids, (std::vector<std::uint64_t>{101, 100, 102, 103}));
        EXPECT_EQ(recording.list_record(node)->refreshes, 1u);

        // Backwards into the previous section: the first item of the own section.
        items->log.clear();
        EXPECT_EQ(list::reorder_row(node, 3, 0), 2u);
        EXPECT_EQ(items->log, (Log{"target 3 2", "commit 3 2"}));
    });
}

TEST(ListReorderRow, GuardAnswersAreClampedOrRefused) {
    qel_test::on_fresh_thread([] {
        qel_test::RecordingTree& recording = qel_test::RecordingTree::install();
        auto beyond = [](std::uint64_t, std::uint64_t) { return std::int64_t{10}; };

        // Without sections a target past the end moves the item to the last index.
        NodeId plain = make_list(recording);
        auto plain_items = items_of({1, 2, 3});
        list::install_model(plain, with_pairs(plain_items, {}, {.target = beyond}));
        EXPECT_EQ(list::reorder_row(plain, 0, 1), 2u);
        EXPECT_EQ(plain_items->ids, (std::vector<std::uint64_t>{2, 3, 1}));

        // In a section, a target outside the section is refused and nothing moves.
        NodeId sectioned = make_list(recording);
        auto sectioned_items = items_of({1, 2, 3, 4}, {A, A, B, B});
        list::install_model(sectioned, with_pairs(sectioned_items, {.sections = true}, {.target = beyond}));
        EXPECT_EQ(list::reorder_row(sectioned, 0, 1),
                  std::unexpected(std::string("reorder would leave the row's section")));
        EXPECT_EQ(sectioned_items->ids, (std::vector<std::uint64_t>{1, 2, 3, 4}));
        EXPECT_EQ(recording.list_record(sectioned)->refreshes, 0u);

        // A target equal to the source commits nothing but still refreshes.
        NodeId same = make_list(recording);
        auto same_items = items_of({1, 2, 3});
        list::install_model(same, with_pairs(same_items, {}, {.target = [](std::uint64_t from, std::uint64_t) {
                                                 return static_cast<std::int64_t>(from);
                                             }}));
        EXPECT_EQ(list::reorder_row(same, 1, 2), 1u);
        EXPECT_EQ(same_items->log, (Log{"target 1 2"}));
        EXPECT_EQ(recording.list_record(same)->refreshes, 1u);
    });
}

TEST(ListReorderRow, RefusalsAndTheRegisteredHandler) {
    qel_test::on_fresh_thread([] {
        ThreeLists lists({.target = [](std::uint64_t, std::uint64_t) { return std::int64_t{-1}; }});
        auto& [recording, node, bare, unlisted, items] = lists;

        using R = std::expected<std::uint64_t, std::string>;
        EXPECT_EQ(list::reorder_row(unlisted, 0, 1), R(std::unexpected("no list at this node")));
        EXPECT_EQ(list::reorder_row(bare, 0, 1), R(std::unexpected("list is not reorderable")));
        EXPECT_EQ(list::reorder_row(node, 3, 0), R(std::unexpected("row index out of bounds")));
        EXPECT_EQ(list::reorder_row(node, 0, 3), R(std::unexpected("row index out of bounds")));
        EXPECT_TRUE(items->log.empty());
        EXPECT_EQ(list::reorder_row(node, 0, 2), R(std::unexpected("reorder denied by the guard")));
        EXPECT_EQ(items->log, (Log{"target 0 2"}));
        EXPECT_EQ(recording.list_record(node)->refreshes, 0u);

        // A piece's own handler answers first, even for a node without a list.
        std::vector<std::pair<std::uint64_t, std::uint64_t>> asked;
        list::set_reorder_handler(unlisted, std::make_shared<const std::function<R(std::uint64_t, std::uint64_t)>>(
                                                [&](std::uint64_t from, std::uint64_t to) -> R {
                                                    asked.emplace_back(from, to);
                                                    return to + 1;
                                                }));
        EXPECT_EQ(list::reorder_row(unlisted, 4, 7), R(8));
        EXPECT_EQ(asked.size(), 1u);
        list::remove_reorder_handler(unlisted);
        EXPECT_EQ(list::reorder_row(unlisted, 4, 7), R(std::unexpected("no list at this node")));
    });
}

TEST(ListSwipeRow, PressesTheNamedActionOnly) {
    qel_test::on_fresh_thread([] {
        ThreeLists lists;
        auto& [recording, node, bare, unlisted, items] = lists;
        const auto trailing = list::SwipeEdge::Trailing;
        using R = std::expected<std::string, std::string>;

        struct Case {
            const char* name;
            NodeId node;
            std::uint64_t item;
            std::uint64_t action;
            std::optional<std::string> expected_label;
            R result;
            Log log;
        };
        const std::vector<Case> cases = {
            {"pressed", node, 1, 1, std::nullopt, R("Delete"), {"offer 1 trailing", "perform 1 trailing 1"}},
            {"pressed with its label", node, 2, 0, "Pin 2", R("Pin 2"), {"offer 2 trailing", "perform 2 trailing 0"}},
            {"index equal to the offer's length",
             node,
             1,
             2,
             std::nullopt,
             R(std::unexpected("no such action in this row's offer")),
             {"offer 1 trailing"}},
            {"another label",
             node,
             1,
             0,
             "Delete",
             R(std::unexpected("the offer holds Pin 1, expected Delete — not pressed")),
             {"offer 1 trailing"}},
            {"item equal to the count", node, 3, 0, std::nullopt, R(std::unexpected("row index out of bounds")), {}},
            {"no swipe pair", bare, 0, 0, std::nullopt, R(std::unexpected("list has no swipe actions")), {}},
            {"no list", unlisted, 0, 0, std::nullopt, R(std::unexpected("no list at this node")), {}},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            items->log.clear();
            EXPECT_EQ(list::swipe_row(c.node, c.item, trailing, c.action, c.expected_label), c.result);
            EXPECT_EQ(items->log, c.log);
        }
        EXPECT_EQ(recording.list_record(node)->refreshes, 0u);
    });
}

TEST(ListDeleteRow, AsksTheGuardThenDeletesAndRefreshes) {
    qel_test::on_fresh_thread([] {
        qel_test::RecordingTree& recording = qel_test::RecordingTree::install();
        NodeId node = make_list(recording);
        NodeId guarded = make_list(recording);
        NodeId bare = make_list(recording);
        auto items = items_of({1, 2, 3});
        auto kept = items_of({1, 2});
        list::install_model(node, with_pairs(items, {}));
        list::install_model(guarded, with_pairs(kept, {}, {.deletable = false}));
        list::install_model(bare, spec_for(items));
        using R = std::expected<void, std::string>;

        // Out of bounds is answered before the guard is asked.
        EXPECT_EQ(list::delete_row(node, 3), R(std::unexpected("row index out of bounds")));
        EXPECT_TRUE(items->log.empty());
        EXPECT_EQ(list::delete_row(bare, 0), R(std::unexpected("list is not deletable")));

        EXPECT_EQ(list::delete_row(guarded, 1), R(std::unexpected("delete denied by the guard")));
        EXPECT_EQ(kept->log, (Log{"can delete 1"}));
        EXPECT_EQ(kept->ids.size(), 2u);
        EXPECT_EQ(recording.list_record(guarded)->refreshes, 0u);

        EXPECT_EQ(list::delete_row(node, 1), R());
        EXPECT_EQ(items->log, (Log{"can delete 1", "delete 1"}));
        EXPECT_EQ(items->ids, (std::vector<std::uint64_t>{1, 3}));
        EXPECT_EQ(recording.list_record(node)->refreshes, 1u);
        EXPECT_EQ(recording.list_record(node)->rows, (std::vector<std::uint64_t>{1, 3}));
    });
}

// --- the native view's row callbacks --------------------------------------------------------------

TEST(ListRowCallbacks, SectionedListTranslatesRowsAndRefusesNonItems) {
    qel_test::on_fresh_thread([] {
        qel_test::RecordingTree& recording = qel_test::RecordingTree::install();
        NodeId node = make_list(recording);
        // Rows: T S0 0 1 S2 2 3 B.
        auto items = items_of({100, 101, 102, 103}, {A, A, B, B});
        list::install_model(node, with_pairs(items, {.sections = true, .top_inset = 8, .bottom_inset = 8}));
        const list::ListBinding& binding = binding_of(recording, node);
        const auto leading = list::SwipeEdge::Leading;

        EXPECT_TRUE((*binding.swipe_offer)(1, leading).empty());
        EXPECT_TRUE((*binding.swipe_offer)(7, leading).empty());
        EXPECT_TRUE((*binding.swipe_offer)(50, leading).empty());
        (*binding.swipe_perform)(4, leading, 0);
        EXPECT_TRUE(items->log.empty());
        ASSERT_EQ((*binding.swipe_offer)(5, leading).size(), 1u);
        EXPECT_EQ((*binding.swipe_offer)(5, leading)[0].label, "Pin 2");
        (*binding.swipe_perform)(6, leading, 0);
        EXPECT_EQ(items->log.back(), "perform 3 leading 0");

        // Reorders never leave the section; decoration and header rows cannot be dragged.
        items->log.clear();
        EXPECT_EQ((*binding.reorder_target)(0, 3), -1);
        EXPECT_EQ((*binding.reorder_target)(4, 2), -1);
        EXPECT_TRUE(items->log.empty());
        EXPECT_EQ((*binding.reorder_target)(2, 6), 3);
        EXPECT_EQ(items->log, (Log{"target 0 1"}));

        // A sectioned list has no delete callbacks, even with the delete pair.
        EXPECT_EQ(binding.can_delete, nullptr);
        EXPECT_EQ(binding.delete_item, nullptr);

        list::ListModelHandle model = list::registered_model(node);
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(list::row_count(*model), 8u);
        items->log.clear();
        (*binding.reorder_commit)(5, 1);
        EXPECT_EQ(items->log, (Log{"commit 2 2"}));
        EXPECT_TRUE(model->dirty());
        (*binding.reorder_commit)(1, 5);
        EXPECT_EQ(items->log.size(), 1u);
    });
}

TEST(ListRowCallbacks, GuardAnswersOutsideTheSectionAreRefused) {
    qel_test::on_fresh_thread([] {
        qel_test::RecordingTree& recording = qel_test::RecordingTree::install();
        NodeId node = make_list(recording);
        auto items = items_of({100, 101, 102, 103}, {A, A, B, B});
        list::install_model(node, with_pairs(items, {.sections = true},
                                             {.target = [](std::uint64_t, std::uint64_t) { return std::int64_t{2}; }}));
        // Rows: S0 0 1 S2 2 3. Item 2 lies in the next section.
        EXPECT_EQ((*binding_of(recording, node).reorder_target)(1, 2), -1);
    });
}

TEST(ListRowCallbacks, DecoratedListDeletesItemRowsOnly) {
    qel_test::on_fresh_thread([] {
        qel_test::RecordingTree& recording = qel_test::RecordingTree::install();
        NodeId node = make_list(recording);
        // Rows: H 0 1 2 F.
        auto items = items_of({100, 101, 102});
        list::install_model(node, with_pairs(items, {.header = true, .footer = true}));
        const list::ListBinding& binding = binding_of(recording, node);
        EXPECT_FALSE((*binding.can_delete)(0));
        EXPECT_FALSE((*binding.can_delete)(4));
        EXPECT_FALSE((*binding.can_delete)(9));
        (*binding.delete_item)(4);
        EXPECT_TRUE(items->log.empty());
        EXPECT_TRUE((*binding.can_delete)(2));
        (*binding.delete_item)(2);
        EXPECT_EQ(items->log, (Log{"can delete 1", "delete 1"}));
    });
}

TEST(ListRowCallbacks, WithoutAModelRowsAreItems) {
    qel_test::on_fresh_thread([] {
        qel_test::RecordingTree& recording = qel_test::RecordingTree::install();
        NodeId node = make_list(recording);
        auto items = items_of({100, 101, 102});
        list::install_model(node, with_pairs(items, {}, {.target = [](std::uint64_t, std::uint64_t proposed) {
                                                 return static_cast<std::int64_t>(proposed) * 10 - 10;
                                             }}));
        const list::ListBinding& binding = binding_of(recording, node);
        EXPECT_EQ((*binding.reorder_target)(0, 0), -1);
        EXPECT_EQ((*binding.reorder_target)(0, 1), 0);
        // An accepted target past the end is brought back to the last row.
        EXPECT_EQ((*binding.reorder_target)(0, 2), 2);
        (*binding.reorder_commit)(0, 2);
        EXPECT_EQ(items->ids, (std::vector<std::uint64_t>{101, 102, 100}));
        EXPECT_EQ((*binding.swipe_offer)(2, list::SwipeEdge::Trailing).size(), 2u);
        EXPECT_TRUE((*binding.can_delete)(1));
    });
}

}  // namespace
