#include "dotsboxes/texts.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "qel_localization/catalog_check.hpp"
#include "qel_localization/pseudo.hpp"
#include "qel_test/fresh_thread.hpp"

namespace dotsboxes {
namespace {

constexpr std::array<std::string_view, 13> kAppLocales = {"ar", "de", "en", "es",    "fr", "hi",   "id",
                                                          "it", "ja", "ko", "pt-BR", "ru", "zh-CN"};

std::string shown(const LocalizedText& text) {
    return qel_localization::without_isolation_marks(qel_localization_ui::resolve(text));
}

TEST(DotsBoxesCatalog, EveryLocaleHasEveryTextAndParses) {
    EXPECT_EQ(qel_localization::check_catalog(catalog(), kAppLocales), std::vector<std::string>{});
}

TEST(DotsBoxesCatalog, TitlesInEveryLocale) {
    qel_test::on_fresh_thread([] {
        constexpr std::array<std::string_view, 13> kTitles = {"النقاط والمربعات",
                                                              "Käsekästchen",
                                                              "Dots and Boxes",
                                                              "Puntos y cajas",
                                                              "Points et carrés",
                                                              "बिंदु और डिब्बे",
                                                              "Titik dan kotak",
                                                              "Punti e quadrati",
                                                              "点と四角",
                                                              "점과 상자",
                                                              "Pontos e caixas",
                                                              "Точки и квадраты",
                                                              "点格棋"};
        for (std::size_t i = 0; i < kAppLocales.size(); ++i) {
            qel_localization::set_locale(kAppLocales[i]);
            EXPECT_EQ(shown(title()), kTitles[i]) << kAppLocales[i];
            EXPECT_FALSE(shown(rules()).empty());
        }
        qel_localization::set_locale("en");
        EXPECT_EQ(shown(rules()),
                  "Tap an empty line between two dots. Complete a box to claim it and play again. Own the most boxes "
                  "to win.");
    });
}

TEST(DotsBoxesTexts, NamesTurnAndOutcome) {
    qel_test::on_fresh_thread([] {
        qel_localization::set_locale("en");
        Game solo = Game::create(1, 1);
        EXPECT_EQ(shown(player_name(solo, 0)), "Player 1");
        EXPECT_EQ(shown(player_name(solo, 1)), "Computer");
        EXPECT_EQ(shown(turn_text(solo)), "Player 1's turn");
        solo.turn = 1;
        EXPECT_EQ(shown(turn_text(solo)), "Computer's turn");
        solo.scores = {12, 13, 0, 0};
        EXPECT_EQ(shown(outcome_text(solo)), "Computer wins!");

        Game three = Game::create(3, 1);
        EXPECT_EQ(shown(player_name(three, 1)), "Player 2");
        three.scores = {9, 8, 8, 0};
        EXPECT_EQ(shown(outcome_text(three)), "Player 1 wins!");
        three.scores = {8, 9, 8, 0};
        three.turn = 2;
        EXPECT_EQ(shown(turn_text(three)), "Player 3's turn");
        Game four = Game::create(4, 1);
        four.scores = {7, 7, 7, 4};
        EXPECT_EQ(shown(outcome_text(four)), "It's a draw!");
        EXPECT_EQ(shown(score_text(17)), "17");
    });
}

}  // namespace
}  // namespace dotsboxes
