// The small routines of the settings surface and the provider filter.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "qel_piece_settings/routines.hpp"
#include "qel_piece_settings/state.hpp"
#include "qel_reactive/runtime.hpp"
#include "qel_test/with_tree.hpp"

namespace qel_piece_settings {
namespace {

using ::testing::ElementsAre;

TEST(SettingsRoutines, RowStatesClampFractionsOfPresentRowsAndDropUnknownNames) {
    qel_test::with_tree([](qel_test::RecordingTree&, qel_core::NodeId) {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        auto name = [](const char* text) { return qel_pieces::Text(std::string(text)); };
        auto live = qel_reactive::Signal<std::string>(std::string("b"));
        std::vector<qel_pieces::Text> rows = {name("a"), qel_pieces::Text::dynamic([live] { return live.get(); }),
                                              name("c"), name("a")};
        std::vector<RowState> states = nav_row_states(
            {
                {name("c"), true, 1.5},
                {name("b"), true, -0.25},
                {name("a"), true, 0.5},
                {name("a"), false, 0.5},
                {name("missing"), true, 0.5},
                {name("c"), true, nan},
                {name("c"), true, inf},
            },
            rows);
        ASSERT_EQ(states.size(), 6u);
        EXPECT_EQ(states[0], (RowState{2, true, 1.0}));
        EXPECT_EQ(states[1], (RowState{1, true, 0.0}));
        EXPECT_EQ(states[2], (RowState{0, true, 0.5}));  // the first row of that name
        EXPECT_EQ(states[3], (RowState{0, false, 0.5}));
        EXPECT_EQ(states[4].row, 2u);
        EXPECT_FALSE(states[4].progress);
        EXPECT_TRUE(std::isnan(states[4].fraction));
        EXPECT_EQ(states[5], (RowState{2, false, inf}));
    });
}

TEST(SettingsRoutines, UnheadedIdsSkipTheNamesAHeaderStandsFor) {
    std::set<std::string, std::less<>> out;
    std::vector<SidebarEntry> entries = {
        {"header:sound", std::nullopt}, {"header:", std::nullopt}, {"general", std::nullopt}, {"games", "x"}};
    collect_unheaded_ids(entries, {"sound", ""}, out);
    EXPECT_THAT(out, ElementsAre("general"));
    out.clear();
    collect_unheaded_ids(entries, {}, out);
    EXPECT_THAT(out, ElementsAre("general", "header:", "header:sound"));
}

TEST(SettingsRoutines, TrimmedLinesDropCarriageReturnsBlanksAndEmptyLines) {
    EXPECT_THAT(trimmed_lines("a\r\n\n  b  \nc"), ElementsAre("a", "b", "c"));
    EXPECT_THAT(trimmed_lines("\t\u00A0Ada Lovelace\u3000\r\n \r\n"), ElementsAre("Ada Lovelace"));
    EXPECT_TRUE(trimmed_lines("").empty());
    EXPECT_TRUE(trimmed_lines("\n\n \t").empty());
}

// Providers that count how often they are asked whether they are enabled.
int g_filter_asked_on = 0;
int g_filter_asked_off = 0;
bool filter_enabled_on() {
    ++g_filter_asked_on;
    return true;
}
bool filter_enabled_off() {
    ++g_filter_asked_off;
    return false;
}
SettingsGroup filter_group() { return SettingsGroup("x", qel_pieces::Text(std::string("X"))); }

TEST(SettingsProviderFilter, KeepsEnabledProvidersInOrderAndNeverAsksAnExcludedOne) {
    const SettingsProvider a{"a", &filter_enabled_on, &filter_group, nullptr, 0};
    const SettingsProvider b{"b", &filter_enabled_off, &filter_group, nullptr, 0};
    const SettingsProvider c{"c", &filter_enabled_on, &filter_group, nullptr, 0};
    const SettingsProvider d{"d", &filter_enabled_on, &filter_group, nullptr, 0};
    struct FilterCase {
        std::vector<std::string_view> excluded;
        std::vector<std::string> kept;
        int asked_on;
        int asked_off;
    };
    for (const FilterCase& f : std::vector<FilterCase>{
             {{}, {"a", "c", "d"}, 3, 1},
             {{"c", "nobody"}, {"a", "d"}, 2, 1},
             {{"b", "a"}, {"c", "d"}, 2, 0},
             {{"cc", ""}, {"a", "c", "d"}, 3, 1},  // whole ids only
             {{"a", "b", "c", "d"}, {}, 0, 0},
         }) {
        g_filter_asked_on = g_filter_asked_off = 0;
        std::vector<const SettingsProvider*> providers = {&a, &b, &c, &d};
        retain_providers(providers, f.excluded);
        std::vector<std::string> kept;
        for (const SettingsProvider* provider : providers) kept.emplace_back(provider->id);
        EXPECT_EQ(kept, f.kept);
        EXPECT_EQ(g_filter_asked_on, f.asked_on);
        EXPECT_EQ(g_filter_asked_off, f.asked_off);
    }
}

}  // namespace
}  // namespace qel_piece_settings
