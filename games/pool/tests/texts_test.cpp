#include "pool/texts.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "gamekit/canvas.hpp"
#include "qel_localization/catalog_check.hpp"
#include "qel_localization/pseudo.hpp"
#include "qel_test/fresh_thread.hpp"

namespace pool {
namespace {

constexpr std::array<std::string_view, 13> kAppLocales = {"ar", "de", "en", "es",    "fr", "hi",   "id",
                                                          "it", "ja", "ko", "pt-BR", "ru", "zh-CN"};

std::string shown(const std::string& text) { return qel_localization::without_isolation_marks(text); }
std::string shown(const LocalizedText& text) { return shown(qel_localization_ui::resolve(text)); }

TEST(PoolCatalog, EveryLocaleHasEveryTextAndParses) {
    EXPECT_EQ(qel_localization::check_catalog(catalog(), kAppLocales), std::vector<std::string>{});
}

TEST(PoolTexts, StatusLineNamesAndResults) {
    qel_test::on_fresh_thread([] {
        qel_localization::set_locale("en");
        EXPECT_EQ(shown(title()), "Pool");
        EXPECT_EQ(shown(group_caption(0)), "Solids · 1–7");
        EXPECT_EQ(shown(group_caption(1)), "Stripes · 9–15");

        ScreenState solo = make_state(Game::create(1, 3));
        EXPECT_EQ(shown(status_text(solo)), "Player 1's turn");
        solo.game.turn = 1;
        EXPECT_EQ(shown(status_text(solo)), "Computer's turn");
        solo.game.moving = true;
        EXPECT_EQ(shown(status_text(solo)), "Computer's turn · Balls rolling…");
        solo.game.moving = false;
        solo.falling.push_back({});
        EXPECT_EQ(shown(status_text(solo)), "Computer's turn · Balls rolling…");
        solo.falling.clear();
        solo.game.countdown = 0.4;
        EXPECT_EQ(shown(status_text(solo)), "Starting in 1…");
        solo.game.countdown = 2;
        EXPECT_EQ(shown(status_text(solo)), "Starting in 2…");

        ScreenState pair = make_state(Game::create(2, 3));
        EXPECT_EQ(shown(player_name(pair.game, 1)), "Player 2");
        pair.game.finished = true;
        pair.game.winner = 1;
        EXPECT_EQ(shown(status_text(pair)), "Player 2 wins!");
        EXPECT_EQ(heading_player(pair), std::nullopt);
        pair.game.winner.reset();
        EXPECT_EQ(shown(result_title(pair.game)), "It's a draw!");
        pair.game.finished = false;
        EXPECT_EQ(heading_player(pair), std::optional<std::size_t>(0));
    });
}

}  // namespace
}  // namespace pool
