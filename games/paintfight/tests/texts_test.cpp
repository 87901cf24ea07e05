#include "paintfight/texts.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "qel_localization/catalog_check.hpp"
#include "qel_localization/pseudo.hpp"
#include "qel_test/fresh_thread.hpp"

namespace paintfight {
namespace {

constexpr std::array<std::string_view, 13> kAppLocales = {"ar", "de", "en", "es",    "fr", "hi",   "id",
                                                          "it", "ja", "ko", "pt-BR", "ru", "zh-CN"};

std::string plain(std::string text) { return qel_localization::without_isolation_marks(text); }
std::string shown(const LocalizedText& text) { return plain(qel_localization_ui::resolve(text)); }

TEST(PaintFightCatalog, EveryLocaleHasEveryTextAndParses) {
    EXPECT_EQ(qel_localization::check_catalog(catalog(), kAppLocales), std::vector<std::string>{});
}

TEST(PaintFightTexts, StatusLineThroughTheRound) {
    qel_test::on_fresh_thread([] {
        qel_localization::set_locale("en");
        EXPECT_EQ(shown(title()), "Paint Fight");
        Game game = Game::create(1);
        struct Case {
            double countdown;
            double elapsed;
            const char* text;
        };
        for (const Case& c :
             {Case{3.0, 0, "Starting in 3…"}, Case{0.2, 0, "Starting in 1…"},
              Case{0, 0, "Everyone plays · 45 s remaining"}, Case{0, 44.01, "Everyone plays · 1 s remaining"}}) {
            game.countdown = c.countdown;
            game.elapsed = c.elapsed;
            EXPECT_EQ(plain(status_text(game)), c.text);
        }
        game.finished = true;
        game.scores = {10, 20, 0, 0};
        EXPECT_EQ(plain(status_text(game)), "Computer wins!");
        Game party = Game::create(3);
        party.finished = true;
        party.scores = {30, 20, 30, 0};
        EXPECT_EQ(plain(status_text(party)), "It's a draw!");
        party.scores = {30, 40, 30, 0};
        EXPECT_EQ(shown(result_text(party)), "Player 2 wins!");

        qel_localization::set_locale("de");
        party.finished = false;
        party.countdown = 0;
        party.elapsed = 30;
        EXPECT_EQ(plain(status_text(party)), "Alle spielen · Noch 15 s");
    });
}

TEST(PaintFightTexts, PaintedShareInOneDecimal) {
    struct Case {
        std::uint32_t cells;
        double share;
        const char* en;
    };
    for (const Case& c :
         {Case{6300, 12.5, "12.5%"}, Case{1, 0, "0.0%"}, Case{26, 0.1, "0.1%"}, Case{50400, 100, "100.0%"}}) {
        EXPECT_EQ(painted_share(c.cells), c.share) << c.cells;
        qel_test::on_fresh_thread([&] {
            qel_localization::set_locale("en");
            EXPECT_EQ(shown(share_text(painted_share(c.cells))), c.en);
        });
    }
    qel_test::on_fresh_thread([] {
        qel_localization::set_locale("de");
        // The catalog keeps the number and the sign together with a no-break space.
        EXPECT_EQ(shown(share_text(12.5)), "12,5\u00a0%");
    });
}

}  // namespace
}  // namespace paintfight
