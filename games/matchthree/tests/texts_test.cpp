#include "matchthree/texts.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "matchthree/helpers.hpp"
#include "matchthree/theme/stones.hpp"
#include "qel_localization/catalog_check.hpp"
#include "qel_localization/pseudo.hpp"
#include "qel_test/fresh_thread.hpp"

namespace matchthree {
namespace {

constexpr std::array<std::string_view, 13> kAppLocales = {"ar", "de", "en", "es",    "fr", "hi",   "id",
                                                          "it", "ja", "ko", "pt-BR", "ru", "zh-CN"};

std::vector<std::string> plain(std::vector<std::string> texts) {
    for (std::string& text : texts) text = qel_localization::without_isolation_marks(text);
    return texts;
}

TEST(MatchThreeCatalog, EveryLocaleHasEveryTextAndParses) {
    EXPECT_EQ(qel_localization::check_catalog(catalog(), kAppLocales), std::vector<std::string>{});
}

TEST(MatchThreeTexts, UnmetGoals) {
    qel_test::on_fresh_thread([] {
        qel_localization::set_locale("en");
        using Goals = std::vector<GoalProgress>;
        EXPECT_TRUE(unmet_goal_texts(Goals{{1200, 1200, GoalKind::Score}, {25, 25, GoalKind::Frost}}).empty());
        EXPECT_EQ(plain(unmet_goal_texts(Goals{{3200, 3200, GoalKind::Score}, {18, 25, GoalKind::Frost}})),
                  (std::vector<std::string>{"7 ice layers"}));
        EXPECT_EQ(plain(unmet_goal_texts(Goals{{1199, 1200, GoalKind::Score}, {17, 18, GoalKind::Collect}})),
                  (std::vector<std::string>{"1 point", "1 red circle"}));
        Goals goals{{100, 1200, GoalKind::Score}, {0, 18, GoalKind::Collect}};
        auto at = goals.cbegin();
        EXPECT_EQ(unmet_goal_text(at, goals.cend()).transform(qel_localization::without_isolation_marks),
                  "1100 points");
        EXPECT_EQ(unmet_goal_text(at, goals.cend()).transform(qel_localization::without_isolation_marks),
                  "18 red circles");
        EXPECT_FALSE(unmet_goal_text(at, goals.cend()).has_value());

        qel_localization::set_locale("ru");
        EXPECT_EQ(plain(unmet_goal_texts(Goals{{0, 21, GoalKind::Collect}, {0, 3, GoalKind::Frost}})),
                  (std::vector<std::string>{"21 красный круг", "3 слоя льда"}));
        EXPECT_EQ(plain(unmet_goal_texts(Goals{{0, 1600, GoalKind::Score}})), (std::vector<std::string>{"1600 очков"}));
        EXPECT_EQ(qel_localization::without_isolation_marks(qel_localization_ui::resolve(level_name(9))), "Всё вместе");
        qel_localization::set_locale("ar");
        EXPECT_EQ(plain(unmet_goal_texts(Goals{{0, 1200, GoalKind::Score}, {0, 3, GoalKind::Collect}})),
                  (std::vector<std::string>{"1200 نقطة", "3 دوائر حمراء"}))
            << "plain digits, and the plural form of each count";
    });
}

TEST(MatchThreeHelpers, CandiesForTheScreen) {
    Game mixed = Game::new_level(5, 3);
    auto idle = idle_candies(mixed, 0, 49, Theme::Stones);
    ASSERT_EQ(idle.size(), 44u);
    EXPECT_EQ(idle[0].cell, 1u);
    EXPECT_DOUBLE_EQ(idle[0].x, 1.5);
    EXPECT_DOUBLE_EQ(idle[0].y, 0.5);
    EXPECT_EQ(idle[0].color, theme::stones::candy_color(mixed.grid[1]->color));

    MoveStep clear;
    clear.grid = Grid(kCells);
    clear.grid[3] = Candy{1, Special::Plain};
    clear.grid[4] = Candy{2, Special::Rainbow};
    clear.grid[5] = Candy{2, Special::Plain};
    clear.cleared = {3, 5};
    EXPECT_TRUE(cleared_specials(clear).empty());
    clear.cleared = {3, 4, 5};
    EXPECT_EQ(cleared_specials(clear), (std::vector<Special>{Special::Rainbow}));

    MoveStep fall;
    fall.grid = Grid(kCells);
    fall.grid[8] = Candy{1, Special::Plain};
    fall.grid[1] = Candy{3, Special::Plain};
    fall.shifts = {{1, 8}, {50, 1}, {51, 15}};
    auto start = moving_candies(fall, 0);
    ASSERT_EQ(start.size(), 2u) << "the empty target is skipped";
    EXPECT_EQ(start[0], (MovingCandy{1.5, 0.5, 1}));
    EXPECT_EQ(start[1], (MovingCandy{1.5, -0.5, 3})) << "one row above its target";
    fall.shifts = {{51, 1}};
    EXPECT_EQ(moving_candies(fall, 0)[0], (MovingCandy{1.5, -1.5, 3})) << "two rows above with two new candies";
    EXPECT_EQ(moving_candies(fall, 1)[0], (MovingCandy{1.5, 0.5, 3}));
}

}  // namespace
}  // namespace matchthree
