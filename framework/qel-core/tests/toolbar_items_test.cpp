#include "qel_core/toolbar/items.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "toolbar_fixture.hpp"

namespace {

using namespace toolbar_test;
using U = ToolbarItemUpdate;

struct UpdateCase {
    const char* name;
    ToolbarItem item;
    U update;
    bool applies;
    ToolbarItem expected;  // the item afterwards
};

ToolbarItem with(ToolbarItem item, auto change) {
    change(item);
    return item;
}

TEST(ToolbarItemUpdates, EachVariantAppliesOnlyToTheKindsItFits) {
    ToolbarItem tooltipped = with(button("b"), [](ToolbarItem& i) { i.tooltip = "tip"; });
    const std::vector<UpdateCase> cases = {
        {"focus a search field", search("s"), U{"s", U::Focus{}}, true, search("s")},
        {"focus a button", button("s"), U{"s", U::Focus{}}, false, button("s")},
        {"text into a search field", search("s"), U{"s", U::SetText{"cat"}}, true, search("s", "cat")},
        {"text into a toggle", toggle("s", false), U{"s", U::SetText{"cat"}}, false, toggle("s", false)},
        {"on to a toggle", toggle("t", false), U{"t", U::SetOn{true}}, true, toggle("t", true)},
        {"on to a search field", search("t"), U{"t", U::SetOn{true}}, false, search("t")},
        {"last segment", segmented("g", {"a", "b", "c"}, 0), U{"g", U::SetSelected{2}}, true,
         segmented("g", {"a", "b", "c"}, 2)},
        {"one past the segments", segmented("g", {"a", "b", "c"}, 1), U{"g", U::SetSelected{3}}, false,
         segmented("g", {"a", "b", "c"}, 1)},
        {"selection on a toggle", toggle("g", true), U{"g", U::SetSelected{0}}, false, toggle("g", true)},
        {"disable a separator", separator("x"), U{"x", U::SetEnabled{false}}, true,
         with(separator("x"), [](ToolbarItem& i) { i.enabled = false; })},
        {"disable a text item", text_item("x"), U{"x", U::SetEnabled{false}}, true,
         with(text_item("x"), [](ToolbarItem& i) { i.enabled = false; })},
        {"suggestions to a search field", search("s"), U{"s", U::SetSuggestions{{"one", "two"}}}, true,
         with(search("s"),
              [](ToolbarItem& i) {
                  i.kind.as<qel_core::toolbar::SearchKind>()->suggestions = {"one", "two"};
              })},
        {"suggestions to a button", button("s"), U{"s", U::SetSuggestions{{"one"}}}, false, button("s")},
        {"placeholder to a search field", search("s"), U{"s", U::SetPlaceholder{"Look"}}, true,
         with(search("s"), [](ToolbarItem& i) { i.kind.as<qel_core::toolbar::SearchKind>()->placeholder = "Look"; })},
        {"placeholder to a segmented item", segmented("s", {"a"}, 0), U{"s", U::SetPlaceholder{"Look"}}, false,
         segmented("s", {"a"}, 0)},
        {"label without tooltip clears the tooltip", tooltipped, U{"b", U::SetLabel{"New", std::nullopt}}, true,
         with(button("b"), [](ToolbarItem& i) { i.label = "New"; })},
        {"label with tooltip", button("b"), U{"b", U::SetLabel{"New", "Tip"}}, true,
         with(button("b"),
              [](ToolbarItem& i) {
                  i.label = "New";
                  i.tooltip = "Tip";
              })},
        {"unknown id", button("b"), U{"c", U::SetEnabled{false}}, false, button("b")},
        {"id that only shares a prefix", button("bb"), U{"b", U::SetEnabled{false}}, false, button("bb")},
    };
    for (const UpdateCase& c : cases) {
        std::vector<ToolbarItem> items{c.item};
        EXPECT_EQ(qel_core::toolbar::apply_item_update(items, c.update), c.applies) << c.name;
        EXPECT_EQ(items[0], c.expected) << c.name;
        std::vector<ToolbarItem> again{c.item};
        EXPECT_EQ(qel_core::toolbar::apply_update_to_items(again, c.update), c.applies) << c.name;
        EXPECT_EQ(again, items) << c.name;
    }
}

TEST(ToolbarItemUpdates, OnlyTheFirstItemWithTheIdIsConsidered) {
    std::vector<ToolbarItem> items{button("other"), toggle("t", false), toggle("t", false)};
    EXPECT_TRUE(qel_core::toolbar::apply_item_update(items, U{"t", U::SetOn{true}}));
    EXPECT_EQ(items[1], toggle("t", true));
    EXPECT_EQ(items[2], toggle("t", false));

    // A first item of the wrong kind hides a later one that would fit.
    std::vector<ToolbarItem> mixed{button("t"), toggle("t", false)};
    EXPECT_FALSE(qel_core::toolbar::apply_item_update(mixed, U{"t", U::SetOn{true}}));
    EXPECT_EQ(mixed[1], toggle("t", false));

    std::vector<ToolbarItem> none;
    EXPECT_FALSE(qel_core::toolbar::apply_item_update(none, U{"t", U::SetEnabled{true}}));
}

TEST(ToolbarItemLists, InsertClampsAndRemoveTakesTheFirstMatch) {
    std::vector<ToolbarItem> items{button("a"), button("b"), button("c")};
    qel_core::toolbar::insert_item(items, 100, button("d"));
    qel_core::toolbar::insert_item(items, 0, button("z"));
    qel_core::toolbar::insert_item(items, 2, button("m"));
    EXPECT_EQ(ids(items), (std::vector<std::string>{"z", "a", "m", "b", "c", "d"}));

    std::vector<ToolbarItem> before = items;
    EXPECT_FALSE(qel_core::toolbar::remove_item(items, "q").has_value());
    EXPECT_FALSE(qel_core::toolbar::remove_item(items, "").has_value());
    EXPECT_EQ(items, before);

    items.push_back(toggle("m", true));
    std::optional<ToolbarItem> removed = qel_core::toolbar::remove_item(items, "m");
    ASSERT_TRUE(removed.has_value());
    EXPECT_EQ(*removed, button("m"));
    EXPECT_EQ(ids(items), (std::vector<std::string>{"z", "a", "b", "c", "d", "m"}));
}

TEST(ToolbarItemLists, PlacementsSortByRankStably) {
    std::vector<ToolbarItem> items;
    for (std::uint8_t code : {0, 3, 1, 5, 2, 4}) {
        items.push_back(button(std::to_string(code), 0, static_cast<ToolbarPlacement>(code)));
    }
    std::stable_sort(items.begin(), items.end(), [](const ToolbarItem& a, const ToolbarItem& b) {
        return qel_core::toolbar::placement_rank(a.placement) < qel_core::toolbar::placement_rank(b.placement);
    });
    EXPECT_EQ(ids(items), (std::vector<std::string>{"1", "2", "0", "3", "5", "4"}));
    // An out-of-range code goes with the trailing placements rather than anywhere surprising.
    EXPECT_EQ(qel_core::toolbar::placement_rank(static_cast<ToolbarPlacement>(200)),
              qel_core::toolbar::placement_rank(ToolbarPlacement::Trailing));
}

struct StructureCase {
    const char* name;
    ToolbarItem a;
    ToolbarItem b;
    bool same;
};

TEST(ToolbarItemStructure, StateFieldsAreIgnoredAndEverythingElseCounts) {
    using qel_core::menu::MenuAction;
    using qel_core::menu::MenuIcon;
    auto state_changed = [](ToolbarItem item) {
        item.label = "changed";
        item.tooltip = "tip";
        item.enabled = false;
        return item;
    };
    auto menu_with = [](qel_core::menu::CommandId command) {
        return item_of("m", {qel_core::toolbar::MenuKind{{MenuAction{"Open", {}, {}, {}, command}}}}, 5);
    };
    ToolbarItem full_search = search("s", "typed");
    full_search.kind.as<qel_core::toolbar::SearchKind>()->suggestions = {"x"};
    full_search.kind.as<qel_core::toolbar::SearchKind>()->placeholder = "other";
    const std::vector<StructureCase> cases = {
        {"label, tooltip and enabled", button("b", 3), state_changed(button("b", 3)), true},
        {"toggle state", toggle("t", false, 4), state_changed(toggle("t", true, 4)), true},
        {"search state", search("s"), full_search, true},
        {"selected segment", segmented("g", {"a", "b"}, 0), segmented("g", {"a", "b"}, 1), true},
        {"id", button("b"), button("c"), false},
        {"placement", button("b", 0, ToolbarPlacement::Default), button("b", 0, ToolbarPlacement::Leading), false},
        {"action", button("b", 1), button("b", 2), false},
        {"icon", button("b"),
         with(button("b"), [](ToolbarItem& i) { i.icon = MenuIcon::of_symbol(qel_spec::Symbol::Edit); }), false},
        {"unused icon fields",
         with(button("b"), [](ToolbarItem& i) { i.icon = MenuIcon::of_symbol(qel_spec::Symbol::Edit); }),
         with(button("b"),
              [](ToolbarItem& i) {
                  i.icon = MenuIcon{MenuIcon::Kind::Symbol, qel_spec::Symbol::Edit, "ignored"};
              }),
         true},
        {"scope style", button("b"),
         with(button("b"), [](ToolbarItem& i) { i.scope_style = ToolbarPlacement::LeadingSecond; }), false},
        {"segment labels", segmented("g", {"a", "b"}, 0), segmented("g", {"a", "c"}, 0), false},
        {"segment count", segmented("g", {"a", "b"}, 0), segmented("g", {"a"}, 0), false},
        {"kind", button("b"), text_item("b"), false},
        {"menu command ids", menu_with(7), menu_with(8), false},
        {"equal menus", menu_with(7), state_changed(menu_with(7)), true},
    };
    for (const StructureCase& c : cases) {
        EXPECT_EQ(qel_core::toolbar::same_structure(c.a, c.b), c.same) << c.name;
        EXPECT_EQ(qel_core::toolbar::item_structure(c.a) == qel_core::toolbar::item_structure(c.b), c.same) << c.name;
    }
}

TEST(ToolbarItemStructure, TheStructureCopyHasTheStateReset) {
    ToolbarItem item = segmented("g", {"a", "b"}, 1, 9);
    item.label = "Mode";
    item.tooltip = "Pick one";
    item.enabled = false;
    item.placement = ToolbarPlacement::AfterDefault;
    ToolbarItem structure = qel_core::toolbar::item_structure(item);
    EXPECT_EQ(structure.label, "");
    EXPECT_FALSE(structure.tooltip.has_value());
    EXPECT_TRUE(structure.enabled);
    EXPECT_EQ(structure.kind.as<qel_core::toolbar::SegmentedKind>()->selected, 0u);
    EXPECT_EQ(structure.kind.as<qel_core::toolbar::SegmentedKind>()->segments.size(), 2u);
    EXPECT_EQ(structure.action, 9u);
    EXPECT_EQ(structure.placement, ToolbarPlacement::AfterDefault);
}

}  // namespace
