#include "qel_core/list/list.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "list_fixture.hpp"
#include "qel/panic.hpp"
#include "qel_core/input/events.hpp"
#include "qel_core/tree/tree.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_test/fresh_thread.hpp"

namespace {

using namespace list_test;
using qel_core::AnyValue;
using qel_core::EventKind;
using qel_core::NativeEvent;

list::SectionKeyFn keys_fn(std::vector<std::uint64_t> keys) {
    return [keys = std::move(keys)](std::uint64_t item) { return keys.at(item); };
}

std::vector<std::uint64_t> header_rows(const list::RowTables& tables) {
    std::vector<std::uint64_t> rows;
    for (const list::SectionEntry& entry : tables.sections) rows.push_back(entry.header_row);
    return rows;
}

TEST(ListLayout, RowsItemRowsAndSectionsForEachShape) {
    struct Case {
        const char* name;
        std::uint64_t n;
        std::vector<std::uint64_t> keys;  // empty: no section key
        list::DecorationFlags flags;
        std::string rows;
        std::vector<std::uint64_t> item_rows;
        std::vector<std::uint64_t> header_rows;
    };
    const std::vector<Case> cases = {
        {"plain items", 3, {}, {}, "0 1 2", {0, 1, 2}, {}},
        {"no items, nothing around", 0, {}, {}, "", {}, {}},
        {"empty list shows its empty state", 0, {}, {.top_inset = true, .empty_state = true}, "T E", {}, {}},
        {"an item hides the empty state", 1, {}, {.top_inset = true, .empty_state = true}, "T 0", {1}, {}},
        {"every decoration around no items", 0, {}, {true, true, true, true, true}, "T H E F B", {}, {}},
        {"every decoration around items", 2, {}, {true, true, true, true, true}, "T H 0 1 F B", {2, 3}, {}},
        {"sections with insets and a header",
         4,
         {A, A, B, A},
         {.top_inset = true, .header = true, .bottom_inset = true},
         "T H S0 0 1 S2 2 S3 3 B",
         {3, 4, 6, 8},
         {2, 5, 7}},
        {"a section key over no items adds no header", 0, {}, {.footer = true}, "F", {}, {}},
        {"one section", 3, {A, A, A}, {}, "S0 0 1 2", {1, 2, 3}, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        list::SectionKeyFn key = c.keys.empty() ? list::SectionKeyFn{} : keys_fn(c.keys);
        const list::RowTables tables = list::layout_rows(c.n, key, c.flags);
        EXPECT_EQ(describe(tables.rows), c.rows);
        EXPECT_EQ(tables.item_rows, c.item_rows);
        EXPECT_EQ(header_rows(tables), c.header_rows);
    }
}

TEST(ListLayout, SectionIdsCountTheRunsOfEachKey) {
    // The id mixes the key with its run count; pinned so that ids stay stable between versions.
    EXPECT_EQ(list::section_id(0, 0), 0xD1B54A32D192ED03ULL);
    EXPECT_EQ(list::section_id(1, 0), (1ULL << 29) ^ 0xD1B54A32D192ED03ULL);

    const list::RowTables tables = list::layout_rows(3, keys_fn({A, B, A}), {});
    ASSERT_EQ(tables.sections.size(), 3u);
    EXPECT_EQ(tables.sections[0].section_id, list::section_id(A, 0));
    EXPECT_EQ(tables.sections[1].section_id, list::section_id(B, 0));
    EXPECT_EQ(tables.sections[2].section_id, list::section_id(A, 1));
    EXPECT_NE(tables.sections[0].section_id, tables.sections[2].section_id);

    // Same keys in the same order: the same ids, whatever the item count around them.
    const list::RowTables longer = list::layout_rows(4, keys_fn({A, B, A, A}), {});
    EXPECT_EQ(longer.sections, tables.sections);
}

// Insets above and below, a header, keys A, A, B, A: rows T H S0 0 1 S2 2 S3 3 B.
struct ExampleModel {
    ItemsHandle items = items_of({100, 101, 102, 103}, {A, A, B, A});
    list::ListModel model{std::make_shared<const list::ListSpec>(
        spec_for(items, {.sections = true, .top_inset = 4, .bottom_inset = 4, .header = true}))};
};

TEST(ListModel, QueriesMapRowsAndItems) {
    ExampleModel example;
    list::ListModel& model = example.model;
    EXPECT_TRUE(model.dirty());
    EXPECT_EQ(list::row_count(model), 10u);
    EXPECT_FALSE(model.dirty());

    EXPECT_EQ(describe(list::row_at(model, 3)), "0");
    EXPECT_EQ(describe(list::row_at(model, 5)), "S2");
    EXPECT_EQ(list::row_at(model, 10).kind, list::RowKind::PastEnd);
    EXPECT_EQ(list::row_at(model, ~std::uint64_t{0}).kind, list::RowKind::PastEnd);

    EXPECT_EQ(list::row_of_item(model, 2), 6u);
    EXPECT_EQ(list::row_of_item(model, 4), std::nullopt);

    EXPECT_EQ(list::decoration_row(model, list::Decoration::Header), 1u);
    EXPECT_EQ(list::decoration_row(model, list::Decoration::BottomInset), 9u);
    EXPECT_EQ(list::decoration_row(model, list::Decoration::Footer), std::nullopt);

    EXPECT_EQ(list::section_id_at(model, 2), list::section_id(A, 0));
    EXPECT_EQ(list::section_id_at(model, 7), list::section_id(A, 1));
    EXPECT_EQ(list::section_id_at(model, 3), std::nullopt);
    EXPECT_EQ(list::section_id_at(model, 99), std::nullopt);

    EXPECT_EQ(list::first_item_row(model), 3u);
    EXPECT_EQ(list::items_of_rows({-1, 8, 3, 100, 5, 6, 0}, model), (std::vector<std::uint64_t>{3, 0, 2}));
}

TEST(ListModel, SectionSpanOfEachRow) {
    ExampleModel example;
    struct Case {
        std::uint64_t row;
        std::optional<list::SectionSpan> span;
    };
    const std::vector<Case> cases = {
        {3, list::SectionSpan{3, 4, 3}},
        {4, list::SectionSpan{3, 4, 3}},
        {6, list::SectionSpan{6, 6, 4}},
        {8, list::SectionSpan{8, 8, 5}},
        {2, std::nullopt},
        {5, std::nullopt},
        {0, std::nullopt},
        {9, std::nullopt},
        {10, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(list::section_span(example.model, c.row), c.span);
    }

    // Without sections the span runs from the first to the last item.
    auto items = items_of({1, 2, 3});
    list::ListModel plain{std::make_shared<const list::ListSpec>(spec_for(items, {.top_inset = 1, .header = true}))};
    EXPECT_EQ(list::section_span(plain, 3), (list::SectionSpan{2, 4, 2}));
    EXPECT_EQ(list::section_span(plain, 1), std::nullopt);
}

TEST(ListModel, FirstItemRowIsWhereItemZeroGoes) {
    struct Case {
        const char* name;
        std::size_t items;
        Shape shape;
        std::uint64_t expected;
    };
    const std::vector<Case> cases = {
        {"empty state shown", 0, {.top_inset = 2, .empty = true}, 2},
        {"empty state gone", 1, {.top_inset = 2, .empty = true}, 1},
        {"footer and bottom inset", 0, {.top_inset = 2, .bottom_inset = 2, .header = true, .footer = true}, 2},
        {"bottom inset only", 0, {.bottom_inset = 2}, 0},
        {"no trailing decorations", 0, {.top_inset = 2, .header = true}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto items = items_of(std::vector<std::uint64_t>(c.items, 7));
        list::ListModel model{std::make_shared<const list::ListSpec>(spec_for(items, c.shape))};
        EXPECT_EQ(list::first_item_row(model), c.expected);
    }
}

TEST(ListModel, RebuildsOnACountChangeOrWhenMarkedDirtyOnly) {
    auto items = items_of({1, 2}, {A, A});
    list::ListModel model{std::make_shared<const list::ListSpec>(spec_for(items, {.sections = true}))};
    EXPECT_EQ(list::row_count(model), 3u);

    // Same count, other keys: the tables stay as they were until the model is marked dirty.
    items->keys = {A, B};
    EXPECT_EQ(list::row_count(model), 3u);
    model.mark_dirty();
    EXPECT_EQ(list::row_count(model), 4u);

    // A count that changed between two queries rebuilds without being asked.
    items->ids.push_back(3);
    items->keys.push_back(B);
    EXPECT_EQ(list::row_count(model), 5u);
    EXPECT_EQ(list::row_of_item(model, 2), 4u);
}

TEST(ListModel, SpecWithoutCallbacksIsAnEmptyList) {
    list::ListSpec spec;
    spec.top_inset = 3;
    list::ListModel model{std::make_shared<const list::ListSpec>(std::move(spec))};
    EXPECT_EQ(list::row_count(model), 1u);
    EXPECT_EQ(list::first_item_row(model), 1u);
    EXPECT_EQ(list::section_span(model, 0), std::nullopt);
}

TEST(ListRegistry, HoldsModelsWeaklyAndReplacesPerNode) {
    qel_test::on_fresh_thread([] {
        const NodeId first{1, 5};
        const NodeId second{1, 6};
        auto items = items_of({1});
        auto spec = std::make_shared<const list::ListSpec>(spec_for(items, {.header = true}));

        list::ListModelHandle model = list::new_model(first, spec);
        EXPECT_EQ(list::registered_model(first), model);
        EXPECT_EQ(list::registered_model(second), nullptr);

        list::ListModelHandle replacement = list::new_model(first, spec);
        EXPECT_EQ(list::registered_model(first), replacement);

        // The registry never keeps a model alive.
        replacement.reset();
        EXPECT_EQ(list::registered_model(first), nullptr);
        list::ListModelHandle other = list::new_model(second, spec);
        EXPECT_EQ(list::registered_model(second), other);
    });
}

std::string payload_text(const NativeEvent& event) {
    if (const auto* wide = event.as<std::uint64_t>()) return "u64 " + std::to_string(*wide);
    if (const auto* narrow = event.as<std::uint32_t>()) return "u32 " + std::to_string(*narrow);
    if (const auto* point = event.as<qel_core::event::Point>()) return "point " + std::to_string(point->x);
    return "other";
}

TEST(ListEvents, SelectionEventsOfAModelListAreRewrittenToItems) {
    qel_test::on_fresh_thread([] {
        const NodeId node{1, 3};
        ExampleModel example;
        auto model = std::shared_ptr<list::ListModel>(&example.model, [](list::ListModel*) {});
        list::register_model(node, model);
        const auto minus_one = static_cast<std::uint64_t>(std::int64_t{-1});

        struct Case {
            const char* name;
            NativeEvent event;
            std::optional<NativeEvent> expected;
        };
        std::vector<Case> cases;
        cases.push_back({"item row selected",
                         {EventKind::SelectionChanged, std::uint64_t{6}},
                         NativeEvent{EventKind::SelectionChanged, std::uint64_t{2}}});
        cases.push_back({"header row selected", {EventKind::SelectionChanged, std::uint64_t{5}}, std::nullopt});
        cases.push_back({"decoration selected", {EventKind::SelectionChanged, std::uint64_t{0}}, std::nullopt});
        cases.push_back({"past the end selected", {EventKind::SelectionChanged, std::uint64_t{40}}, std::nullopt});
        cases.push_back({"selection cleared",
                         {EventKind::SelectionChanged, minus_one},
                         NativeEvent{EventKind::SelectionChanged, minus_one}});
        cases.push_back({"item row activated",
                         {EventKind::IndexChosen, std::uint32_t{8}},
                         NativeEvent{EventKind::IndexChosen, std::uint32_t{3}}});
        cases.push_back({"header activated", {EventKind::IndexChosen, std::uint32_t{7}}, std::nullopt});
        cases.push_back({"other event", NativeEvent::tap(1, 2), NativeEvent::tap(1, 2)});
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            std::optional<NativeEvent> got = list::translate_event(node, c.event);
            ASSERT_EQ(got.has_value(), c.expected.has_value());
            if (!got) continue;
            EXPECT_EQ(got->kind, c.expected->kind);
            EXPECT_EQ(payload_text(*got), payload_text(*c.expected));
        }

        NativeEvent rows{EventKind::MultiSelection, AnyValue(std::vector<std::int64_t>{-1, 4, 2, 99, 8, 3})};
        std::optional<NativeEvent> items = list::translate_event(node, rows);
        ASSERT_TRUE(items);
        EXPECT_EQ(items->as<AnyValue>()->get<std::vector<std::int64_t>>(), (std::vector<std::int64_t>{1, 3, 0}));

        // A node without a model: rows are items, nothing changes.
        std::optional<NativeEvent> plain =
            list::translate_event(NodeId{1, 4}, {EventKind::SelectionChanged, std::uint64_t{5}});
        ASSERT_TRUE(plain);
        EXPECT_EQ(*plain->as<std::uint64_t>(), 5u);
    });
}

TEST(ListEvents, DispatchDeliversOnlyTranslatedEvents) {
    qel_test::on_fresh_thread([] {
        qel_test::RecordingTree& recording = qel_test::RecordingTree::install();
        NodeId node = make_list(recording);
        auto items = items_of({100, 101, 102}, {A, B, B});
        list::install_model(node, spec_for(items, {.sections = true}));
        std::vector<std::uint64_t> heard;
        qel_core::tree::add_event_handler(node, qel_core::tree::make_handler([&](const NativeEvent& event) {
                                              if (const auto* item = event.as<std::uint64_t>()) heard.push_back(*item);
                                          }));

        // Rows: S0 0 S1 1 2.
        list::dispatch_list_event(node, {EventKind::SelectionChanged, std::uint64_t{2}});
        list::dispatch_list_event(node, {EventKind::SelectionChanged, std::uint64_t{4}});
        list::dispatch_list_event(node, {EventKind::SelectionChanged, std::uint64_t{1}});
        EXPECT_EQ(heard, (std::vector<std::uint64_t>{2, 0}));
    });
}

TEST(ListSpecLookup, ModelOfAnswersTheInstalledSpecAndNeedsATree) {
    qel_test::on_fresh_thread([] {
        EXPECT_THROW((void)list::model_of(NodeId{1, 1}), qel::Panic);
        qel_test::RecordingTree& recording = qel_test::RecordingTree::install();
        NodeId node = make_list(recording);
        EXPECT_EQ(list::model_of(node), std::nullopt);
        auto items = items_of({1, 2});
        list::install_model(node, spec_for(items));
        std::optional<std::shared_ptr<const list::ListSpec>> spec = list::model_of(node);
        ASSERT_TRUE(spec);
        EXPECT_EQ((*spec)->count(), 2u);
        // A list with neither sections nor decorations has no model: its rows are its items.
        EXPECT_EQ(list::registered_model(node), nullptr);
    });
}

}  // namespace
