#include "snakes/texts.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "qel_localization/catalog_check.hpp"
#include "qel_localization/pseudo.hpp"
#include "qel_test/fresh_thread.hpp"

namespace snakes {
namespace {

constexpr std::array<std::string_view, 13> kAppLocales = {"ar", "de", "en", "es",    "fr", "hi",   "id",
                                                          "it", "ja", "ko", "pt-BR", "ru", "zh-CN"};

std::string plain(std::string text) { return qel_localization::without_isolation_marks(text); }
std::string shown(const LocalizedText& text) { return plain(qel_localization_ui::resolve(text)); }

TEST(SnakesCatalog, EveryLocaleHasEveryTextAndParses) {
    EXPECT_EQ(qel_localization::check_catalog(catalog(), kAppLocales), std::vector<std::string>{});
}

TEST(SnakesTexts, NamesStatusAndResult) {
    qel_test::on_fresh_thread([] {
        qel_localization::set_locale("en");
        EXPECT_EQ(shown(title()), "Snakes");
        EXPECT_EQ(shown(rules()).substr(0, 33), "Steer with your corner joystick. ");
        EXPECT_EQ(shown(presence(true)), "In");
        EXPECT_EQ(shown(presence(false)), "Out");

        Game solo = Game::create(1);
        EXPECT_EQ(shown(seat_name(solo, 0)), "Player 1");
        EXPECT_EQ(shown(seat_name(solo, 1)), "Computer");
        struct Case {
            double countdown;
            const char* status;
        };
        for (Case c : {Case{3.0, "Starting in 3…"}, Case{2.2, "Starting in 3…"}, Case{1.5, "Starting in 2…"},
                       Case{0.4, "Starting in 1…"}, Case{0.0, "Everyone plays"}}) {
            solo.countdown = c.countdown;
            EXPECT_EQ(plain(status_text(solo)), c.status) << c.countdown;
        }
        solo.finished = true;
        solo.scores = {0, 1, 0, 0};
        EXPECT_EQ(plain(status_text(solo)), "Computer wins!");
        solo.scores = {0, 0, 0, 0};
        EXPECT_EQ(plain(result_text(solo)), "It's a draw!");

        Game party = Game::create(4);
        party.finished = true;
        party.scores = {0, 0, 1, 0};
        EXPECT_EQ(plain(result_text(party)), "Player 3 wins!");

        qel_localization::set_locale("de");
        EXPECT_EQ(shown(title()), "Schlangen");
        EXPECT_EQ(plain(result_text(party)), "Spieler 3 gewinnt!");
    });
}

}  // namespace
}  // namespace snakes
