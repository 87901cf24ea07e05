// The move rules of the navigation sidebar.

#include "qel_piece_settings/nav_rules.hpp"

#include <gtest/gtest.h>

#include <map>

namespace qel_pieces::nav {
namespace {

// Rows A, B (section S1 starts), C, D (section S2 starts): flat list A, [S1], B, C, [S2], D.
SectionLayout four_rows() {
    return {{"A", "B", "C", "D"}, {false, true, false, true}, {std::nullopt, "s1", std::nullopt, "s2"}};
}
std::vector<std::optional<std::string>> four_titles() { return {std::nullopt, "S1", std::nullopt, "S2"}; }

CanMove mobility(std::map<std::string, NavMobility> special = {}) {
    return std::make_shared<const std::function<NavMobility(const std::string&)>>([special](const std::string& id) {
        auto found = special.find(id);
        return found == special.end() ? NavMobility::Movable : found->second;
    });
}

struct Reordered {
    std::vector<std::pair<std::string, std::string>> calls;
    OnReorder callback() {
        return std::make_shared<const std::function<void(const std::string&, const std::string&)>>(
            [this](const std::string& a, const std::string& b) { calls.emplace_back(a, b); });
    }
};

const char* kInTheWay = "reorder denied: a fixed row or a section header is in the way";
const char* kFixedOrOut = "reorder denied: the row is fixed or the target is out of range";

TEST(NavMoveRules, ReorderMovesOnlyAlongAnUnbrokenRunOfMovableRows) {
    Reordered reordered;
    SectionLayout layout = four_rows();
    EXPECT_EQ(check_reorder(layout.ids, four_titles(), mobility(), reordered.callback(), 2, 3), ReorderResult(3u));
    ASSERT_EQ(reordered.calls.size(), 1u);
    EXPECT_EQ(reordered.calls[0], std::make_pair(std::string("B"), std::string("C")));
    EXPECT_EQ(check_reorder(layout.ids, four_titles(), mobility(), reordered.callback(), 2, 5),
              ReorderResult(Refusal{kInTheWay}));
    EXPECT_EQ(check_reorder(layout.ids, four_titles(), mobility(), reordered.callback(), 1, 2),
              ReorderResult(Refusal{kFixedOrOut}));
    EXPECT_EQ(check_reorder(layout.ids, four_titles(), mobility(), reordered.callback(), 2, 2), ReorderResult(2u));
    EXPECT_EQ(
        check_reorder(layout.ids, four_titles(), mobility({{"C", NavMobility::Fixed}}), reordered.callback(), 2, 3),
        ReorderResult(Refusal{kInTheWay}));
    EXPECT_EQ(check_reorder(layout.ids, four_titles(), mobility(), reordered.callback(), 2, 6),
              ReorderResult(Refusal{kFixedOrOut}));
    EXPECT_EQ(check_reorder({}, {}, mobility(), reordered.callback(), 0, 0), ReorderResult(Refusal{kFixedOrOut}));
    EXPECT_EQ(reordered.calls.size(), 1u);
}

TEST(NavMoveRules, RegroupByPositionsFindsTheTargetSectionAndTheRowItLandsBefore) {
    EXPECT_EQ(regroup_at(four_rows(), mobility(), 0, 3), RegroupResult(RegroupMove{"A", "s1", std::nullopt}));
    EXPECT_EQ(regroup_at(four_rows(), mobility(), 5, 2), RegroupResult(RegroupMove{"D", "s1", "B"}));
    EXPECT_EQ(regroup_at(four_rows(), mobility(), 2, 0), RegroupResult(RegroupMove{"B", std::nullopt, "A"}));

    SectionLayout headed{{"B", "C"}, {true, false}, {"s1", std::nullopt}};
    EXPECT_EQ(regroup_at(headed, mobility(), 1, 0),
              RegroupResult(Refusal{"regroup denied: no section above the first header"}));
    EXPECT_EQ(regroup_at(four_rows(), mobility(), 1, 3),
              RegroupResult(Refusal{"regroup denied: the row is a section header or out of range"}));
    EXPECT_EQ(regroup_at(four_rows(), mobility(), 0, 6),
              RegroupResult(Refusal{"regroup denied: the target is out of range"}));
    EXPECT_EQ(regroup_at({}, mobility(), 0, 0),
              RegroupResult(Refusal{"regroup denied: the row is a section header or out of range"}));
}

TEST(NavMoveRules, RegroupByRowsGuardsFixedSortedAndUnchangedMoves) {
    struct Case {
        std::map<std::string, NavMobility> special;
        std::uint64_t row;
        std::uint64_t start;
        std::optional<std::uint64_t> before;
        RegroupResult expected;
    };
    const Case cases[] = {
        {{}, 2, 1, std::nullopt, NoChange{}},  // last row of its section, to its end
        {{}, 2, 1, 1, RegroupResult(RegroupMove{"C", "s1", "B"})},
        {{{"C", NavMobility::Sorted}}, 2, 1, 1, Refusal{"regroup denied: the row keeps its section's sorted order"}},
        {{{"C", NavMobility::Sorted}}, 2, 3, std::nullopt, RegroupResult(RegroupMove{"C", "s2", std::nullopt})},
        {{{"D", NavMobility::Fixed}}, 0, 3, std::nullopt, Refusal{"regroup denied: a fixed row holds that section"}},
        {{}, 0, 1, 0, Refusal{"regroup denied: the row it lands before is not in that section"}},
        {{}, 0, 1, 3, Refusal{"regroup denied: the row it lands before is not in that section"}},
        {{}, 0, 2, std::nullopt, Refusal{"regroup denied: no section starts at that row"}},
        {{}, 0, 9, std::nullopt, Refusal{"regroup denied: no section starts at that row"}},
        {{{"A", NavMobility::Fixed}}, 0, 1, std::nullopt, Refusal{"regroup denied: the row is fixed or out of range"}},
        {{}, 4, 1, std::nullopt, Refusal{"regroup denied: the row is fixed or out of range"}},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(regroup_rows(four_rows(), mobility(c.special), c.row, c.start, c.before), c.expected) << "case " << i;
    }
    // Moving a row in front of its own successor leaves everything where it is.
    EXPECT_EQ(regroup_rows(four_rows(), mobility(), 1, 1, 2), RegroupResult(NoChange{}));
}

TEST(NavMoveRules, LayoutFromListRowsKeepsOnlyTheLastPendingHeader) {
    auto row = [](std::optional<std::string> id, std::optional<std::string> section) {
        ListRowView view;
        view.row_id = std::move(id);
        view.section_key = std::move(section);
        return view;
    };
    SectionLayout layout =
        section_layout_from_list_rows({row(std::nullopt, "x"), row(std::nullopt, "y"), row("A", std::nullopt),
                                       row("B", std::nullopt), row(std::nullopt, std::nullopt)});
    EXPECT_EQ(layout.ids, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(layout.starts_section, (std::vector<bool>{true, false}));
    EXPECT_EQ(layout.section_keys, (std::vector<std::optional<std::string>>{"y", std::nullopt}));
}

}  // namespace
}  // namespace qel_pieces::nav
