#include "basketball/texts.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "qel_localization/catalog_check.hpp"
#include "qel_localization/pseudo.hpp"
#include "qel_test/fresh_thread.hpp"

namespace basketball {
namespace {

constexpr std::array<std::string_view, 13> kAppLocales = {"ar", "de", "en", "es",    "fr", "hi",   "id",
                                                          "it", "ja", "ko", "pt-BR", "ru", "zh-CN"};

std::string plain(std::string text) { return qel_localization::without_isolation_marks(text); }
std::string shown(const LocalizedText& text) { return plain(qel_localization_ui::resolve(text)); }

TEST(BasketballCatalog, EveryLocaleHasEveryTextAndParses) {
    EXPECT_EQ(qel_localization::check_catalog(catalog(), kAppLocales), std::vector<std::string>{});
}

TEST(BasketballTexts, BadgesResultsAndStatus) {
    qel_test::on_fresh_thread([] {
        qel_localization::set_locale("en");
        EXPECT_EQ(shown(title()), "Basketball Hoops");

        Game duel = new_game(2, Difficulty::Medium);
        duel.turn = 1;
        EXPECT_EQ(card_badge(duel, 1), gamekit::PartyBadge::Turn);
        EXPECT_EQ(card_badge(duel, 0), gamekit::PartyBadge::Waiting);
        EXPECT_EQ(plain(status_text(duel)), "Player 2's turn");

        duel.finished = true;
        duel.scores = {7, 7, 0, 0};
        EXPECT_EQ(card_badge(duel, 0), gamekit::PartyBadge::Finished);
        EXPECT_EQ(card_badge(duel, 1), gamekit::PartyBadge::Finished);
        EXPECT_EQ(plain(result_title(duel)), "It's a draw!");
        duel.scores = {7, 5, 0, 0};
        EXPECT_EQ(card_badge(duel, 0), gamekit::PartyBadge::Winner);
        EXPECT_EQ(card_badge(duel, 1), gamekit::PartyBadge::Finished);
        EXPECT_EQ(plain(status_text(duel)), "Player 1 wins!");

        Game solo = new_game(1, Difficulty::Medium);
        solo.finished = true;
        EXPECT_EQ(card_badge(solo, 0), gamekit::PartyBadge::Winner);
        EXPECT_EQ(plain(result_title(solo)), "Player 1 wins!");
        solo.finished = false;
        solo.countdown = 2.2;
        EXPECT_EQ(plain(status_text(solo)), "Starting in 3…");

        Game four = new_game(4, Difficulty::Medium);
        four.round_wins = {0, 0, 3, 0};
        std::vector<gamekit::party::SeriesEntry> series = series_lines(four, 0, 4);
        ASSERT_EQ(series.size(), 4u);
        EXPECT_EQ(shown(series[2].player), "Player 3");
        EXPECT_EQ(series[2].wins, 3u);
        EXPECT_EQ(series[2].seat, 2u);
    });
}

}  // namespace
}  // namespace basketball
