#include "samething/texts.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "qel_localization/catalog_check.hpp"
#include "qel_localization/pseudo.hpp"
#include "qel_test/fresh_thread.hpp"

namespace samething {
namespace {

constexpr std::array<std::string_view, 13> kAppLocales = {"ar", "de", "en", "es",    "fr", "hi",   "id",
                                                          "it", "ja", "ko", "pt-BR", "ru", "zh-CN"};

std::string shown(const LocalizedText& text) {
    return qel_localization::without_isolation_marks(qel_localization_ui::resolve(text));
}

TEST(SameThingCatalog, EveryLocaleHasEveryTextAndParses) {
    EXPECT_EQ(qel_localization::check_catalog(catalog(), kAppLocales), std::vector<std::string>{});
}

TEST(SameThingCatalog, TitlesInEveryLocale) {
    qel_test::on_fresh_thread([] {
        constexpr std::array<std::string_view, 13> kTitles = {
            "نفس الصورة",   "Doppelt gesehen", "Same Thing",    "El mismo dibujo", "Tout pareil",
            "एक जैसी चीज़",   "Gambar Kembar",   "Stessa figura", "おなじもの探し",  "같은 그림 찾기",
            "Figura igual", "Найди пару",      "找相同"};
        for (std::size_t i = 0; i < kAppLocales.size(); ++i) {
            qel_localization::set_locale(kAppLocales[i]);
            EXPECT_EQ(shown(title()), kTitles[i]) << kAppLocales[i];
            EXPECT_FALSE(shown(rules()).empty());
        }
        qel_localization::set_locale("en");
        EXPECT_EQ(shown(rules()),
                  "Each card has eight pictures. Only one appears on both. Tap it on your own card to score and deal "
                  "again. A wrong tap gives your opponent a point. First to ten wins.");
    });
}

TEST(SameThingTexts, NamesStatusAndOutcome) {
    qel_test::on_fresh_thread([] {
        qel_localization::set_locale("en");
        Game solo = Game::create(1, 1);
        solo.scores = {3, 5};
        EXPECT_EQ(shown(player_name(solo, 0)), "Player 1");
        EXPECT_EQ(shown(player_name(solo, 1)), "Computer");
        EXPECT_EQ(qel_localization::without_isolation_marks(series_line(solo, 1)), "Computer: 5");
        EXPECT_EQ(shown(status_text(solo)), "Player 1: 3 · Computer: 5");
        EXPECT_EQ(shown(outcome_text(solo)), "Computer wins!");
        solo.scores = {10, 5};
        EXPECT_EQ(shown(status_text(solo)), "Player 1 wins!") << "the result once over";

        Game pair = Game::create(2, 1);
        EXPECT_EQ(shown(player_name(pair, 1)), "Player 2");
        EXPECT_EQ(shown(outcome_text(pair)), "It's a draw!") << "no single leader";
        pair.scores = {4, 10};
        EXPECT_EQ(shown(outcome_text(pair)), "Player 2 wins!");
        EXPECT_EQ(shown(score_text(7)), "7");
    });
}

}  // namespace
}  // namespace samething
