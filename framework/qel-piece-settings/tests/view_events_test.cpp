// The event rules of the navigation and list views.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "qel_piece_settings/view_events.hpp"

namespace qel_piece_settings {
namespace {

using ::testing::ElementsAre;

TEST(SettingsViewEvents, BackReachesOnlyTheInnermostHandlerOrFoldsACollapsedSidebar) {
    std::vector<std::string> calls;
    auto handler = [&calls](std::string name) {
        return std::make_shared<const std::function<void(bool)>>(
            [&calls, name](bool done) { calls.push_back(name + (done ? ":done" : ":asked")); });
    };
    auto collapse = [&calls](bool open) { calls.push_back(open ? "open" : "fold"); };
    BackHandlers handlers;
    handlers.back(false);
    EXPECT_TRUE(calls.empty());

    handlers.push(handler("outer"));
    handlers.back(false, true, collapse);  // collapsed, nothing deeper: fold back to the list
    handlers.back(true, true, collapse);   // already gone back natively
    handlers.push(handler("inner"));
    handlers.back(false, true, collapse);  // a deeper page: it goes back
    handlers.pop();
    handlers.back(false, false, collapse);
    EXPECT_THAT(calls, ElementsAre("fold", "outer:done", "inner:asked", "outer:asked"));
}

TEST(SettingsViewEvents, AMenuMoveNeedsBothItemsAndTheGuardsConsentInOrder) {
    const std::vector<std::string> ids = {"a", "b", "fixed", "d"};
    struct MoveCase {
        std::uint64_t from, to;
        bool moved;
        std::vector<std::string> asked;
    };
    for (const MoveCase& c : std::vector<MoveCase>{
             {0, 1, true, {"a", "b"}},
             {0, 4, false, {}},         // past the last item: the guard is not asked
             {2, 0, false, {"fixed"}},  // a refused from id: the to id is never asked
             {1, 2, false, {"b", "fixed"}},
         }) {
        std::vector<std::string> asked;
        std::vector<std::pair<std::string, std::string>> moves;
        bool moved = menu_move(
            ids, c.from, c.to,
            [&asked](const std::string& id) {
                asked.push_back(id);
                return id != "fixed";
            },
            [&moves](std::string from, std::string to) { moves.emplace_back(std::move(from), std::move(to)); });
        EXPECT_EQ(moved, c.moved) << c.from << "->" << c.to;
        EXPECT_EQ(asked, c.asked) << c.from << "->" << c.to;
        EXPECT_EQ(moves.size(), c.moved ? 1u : 0u);
    }
}

TEST(SettingsViewEvents, SelectedKeysKeepTheGivenOrderAndSkipKeylessAndMissingRows) {
    std::function<std::optional<std::string>(std::size_t)> key_of = [](std::size_t row) -> std::optional<std::string> {
        if (row == 3) return std::nullopt;
        return "row" + std::to_string(row);
    };
    EXPECT_THAT(selected_keys<std::string>({2, 9, 0}, 5, key_of), ElementsAre("row2", "row0"));
    EXPECT_THAT(selected_keys<std::string>({3, 4}, 5, key_of), ElementsAre("row4"));
    EXPECT_TRUE(selected_keys<std::string>({0}, 0, key_of).empty());
}

TEST(SettingsViewEvents, ASwipeRunsTheChosenActionOfItsEdge) {
    std::vector<std::string> ran;
    int asked = 0;
    auto provider = [&](const char* edge) -> SwipeProvider {
        return [&ran, &asked, edge](std::uint64_t row) {
            ++asked;
            std::string name = std::string(edge) + std::to_string(row);
            return std::vector<SwipeChoice>{{[&ran, name] { ran.push_back(name + "/0"); }},
                                            {[&ran, name] { ran.push_back(name + "/1"); }}};
        };
    };
    EXPECT_TRUE(run_swipe_action(provider("lead"), provider("trail"), 4, 1, false));
    EXPECT_TRUE(run_swipe_action(provider("lead"), provider("trail"), 2, 0, true));
    EXPECT_FALSE(run_swipe_action(provider("lead"), provider("trail"), 2, 2, true));  // asked, nothing runs
    EXPECT_FALSE(run_swipe_action(provider("lead"), nullptr, 2, 0, true));
    EXPECT_THAT(ran, ElementsAre("lead4/1", "trail2/0"));
    EXPECT_EQ(asked, 3);
}

TEST(SettingsViewEvents, TheNearEndCallbackFiresOncePerApproachAndNeverForAnEmptyList) {
    NearEndWatch watch(100);
    std::vector<double> fired;
    for (double distance : {500.0, 80.0, 60.0, 300.0, 90.0}) {
        if (std::optional<double> due = watch.report(distance, 10)) fired.push_back(*due);
    }
    EXPECT_THAT(fired, ElementsAre(80.0, 90.0));

    NearEndWatch empty(100);
    for (double distance : {500.0, 80.0, 60.0}) EXPECT_FALSE(empty.report(distance, 0));
    EXPECT_TRUE(empty.armed());
    EXPECT_FALSE(empty.report(std::nullopt, 3));

    // A held distance stays until the list comes within the release threshold or is reset.
    NearEndWatch held(100, 50.0);
    held.report(400.0, 10);
    held.hold();
    held.report(300.0, 10);
    EXPECT_EQ(held.last_distance(), std::optional<double>(400.0));
    held.report(40.0, 10);
    EXPECT_EQ(held.last_distance(), std::optional<double>(40.0));
    held.hold();
    held.reset();
    held.report(700.0, 10);
    EXPECT_EQ(held.last_distance(), std::optional<double>(700.0));
}

}  // namespace
}  // namespace qel_piece_settings
