#include "minigolf/texts.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "fixture.hpp"
#include "qel_localization/catalog_check.hpp"
#include "qel_localization/pseudo.hpp"
#include "qel_test/fresh_thread.hpp"

namespace minigolf {
namespace {

constexpr std::array<std::string_view, 13> kAppLocales = {"ar", "de", "en", "es",    "fr", "hi",   "id",
                                                          "it", "ja", "ko", "pt-BR", "ru", "zh-CN"};

std::string shown(const LocalizedText& text) {
    return qel_localization::without_isolation_marks(qel_localization_ui::resolve(text));
}

TEST(MiniGolfCatalog, EveryLocaleHasEveryTextAndParses) {
    EXPECT_EQ(qel_localization::check_catalog(catalog(), kAppLocales), std::vector<std::string>{});
}

TEST(MiniGolfCatalog, TitlesInEveryLocale) {
    qel_test::on_fresh_thread([] {
        constexpr std::array<std::string_view, 13> kTitles = {
            "الغولف المصغر", "Minigolf",   "Mini Golf", "Minigolf",  "Minigolf",   "मिनी गोल्फ़", "Golf mini",
            "Minigolf",      "ミニゴルフ", "미니 골프", "Minigolfe", "Мини-гольф", "迷你高尔夫"};
        std::vector<std::string> rules_seen;
        for (std::size_t i = 0; i < kAppLocales.size(); ++i) {
            qel_localization::set_locale(kAppLocales[i]);
            EXPECT_EQ(shown(title()), kTitles[i]) << kAppLocales[i];
            rules_seen.push_back(shown(rules()));
        }
        std::sort(rules_seen.begin(), rules_seen.end());
        EXPECT_EQ(std::unique(rules_seen.begin(), rules_seen.end()), rules_seen.end()) << "each locale its own rules";
        qel_localization::set_locale("en");
        EXPECT_EQ(shown(rules()),
                  "Drag back from the ball and release to putt. Take turns, bounce off obstacles, and sink the ball. "
                  "Play seven rounds; the most successful shots win.");
    });
}

TEST(MiniGolfTexts, NamesTurnAndOutcome) {
    qel_test::on_fresh_thread([] {
        qel_localization::set_locale("en");
        Game solo = Game::create(1, 1, testing::empty_courses());
        EXPECT_EQ(shown(player_name(solo, 0)), "Player 1");
        EXPECT_EQ(shown(player_name(solo, 1)), "Computer");
        EXPECT_EQ(shown(outcome_text(solo)), "It's a draw!");
        solo.scores[1] = 2;
        EXPECT_EQ(shown(outcome_text(solo)), "Computer wins!");
        Game four = Game::create(4, 1, testing::empty_courses());
        four.turn = 1;
        EXPECT_EQ(shown(turn_text(four)), "Player 2's turn");
        four.scores = {{1, 0, 3, 3}};
        EXPECT_EQ(winners(four), (std::vector<std::size_t>{2, 3}));
        EXPECT_EQ(shown(outcome_text(four)), "It's a draw!");
        four.scores[3] = 2;
        EXPECT_EQ(shown(outcome_text(four)), "Player 3 wins!");
    });
}

}  // namespace
}  // namespace minigolf
