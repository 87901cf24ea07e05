#include "memory/texts.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "model_fixture.hpp"
#include "qel_localization/catalog_check.hpp"
#include "qel_localization/pseudo.hpp"
#include "qel_test/fresh_thread.hpp"

namespace memory {
namespace {

constexpr std::array<std::string_view, 13> kAppLocales = {"ar", "de", "en", "es",    "fr", "hi",   "id",
                                                          "it", "ja", "ko", "pt-BR", "ru", "zh-CN"};

std::string plain(std::string text) { return qel_localization::without_isolation_marks(text); }
std::string shown(const LocalizedText& text) { return plain(qel_localization_ui::resolve(text)); }

TEST(MemoryCatalog, EveryLocaleHasEveryTextAndParses) {
    EXPECT_EQ(qel_localization::check_catalog(catalog(), kAppLocales), std::vector<std::string>{});
}

TEST(MemoryTexts, TitleRulesSeatsAndStatus) {
    qel_test::on_fresh_thread([] {
        qel_localization::set_locale("en");
        EXPECT_EQ(shown(title()), "Memory");
        EXPECT_EQ(shown(rules()).substr(0, 17), "Reveal two cards.");

        Match solo = Match::create(1, 1);
        EXPECT_EQ(shown(seat_name(solo, 0)), "Player 1");
        EXPECT_EQ(shown(seat_name(solo, 1)), "Computer");
        EXPECT_EQ(plain(status_text(solo)), "Player 1's turn");
        solo.turn = 1;
        EXPECT_EQ(plain(status_text(solo)), "Computer's turn");

        Match party = Match::create(4, 1);
        party.turn = 3;
        EXPECT_EQ(plain(status_text(party)), "Player 4's turn");
        party.matched.fill(true);
        party.finished = true;
        party.scores = {3, 5, 5, 2};
        EXPECT_EQ(plain(status_text(party)), "It's a draw!");
        party.scores = {3, 6, 4, 2};
        EXPECT_EQ(plain(result_text(party)), "Player 2 wins!");
        party.round_wins = {0, 7, 0, 1};
        EXPECT_EQ(plain(series_text(party, 1)), "Player 2: 7");

        solo.matched.fill(true);
        solo.finished = true;
        solo.scores = {7, 8, 0, 0};
        EXPECT_EQ(plain(status_text(solo)), "Computer wins!");

        qel_localization::set_locale("de");
        EXPECT_EQ(plain(card_description(Play::opened(Match::create(2, 1)))), "Zeile 1, Spalte 1: Verdeckt");
    });
}

TEST(MemoryTexts, CardDescriptionsNameRowColumnAndState) {
    qel_test::on_fresh_thread([] {
        qel_localization::set_locale("en");
        Play play = Play::opened(Match::create(2, 1));
        struct Case {
            std::size_t card;
            const char* text;
        };
        for (Case c : {Case{0, "Row 1, column 1: Face down"}, Case{2, "Row 1, column 3: Face down"},
                       Case{3, "Row 2, column 1: Face down"}, Case{26, "Row 7, column 4: Face down"},
                       Case{27, "Row 8, column 1: Face down"}, Case{29, "Row 8, column 3: Face down"}}) {
            play.selection = c.card;
            EXPECT_EQ(plain(card_description(play)), c.text);
        }

        // Seed 1 deals face 9 on card 0 and face 7 on card 27 and card 11.
        play.match.reveal(0);
        play.selection = 0;
        EXPECT_EQ(plain(card_description(play)), "Row 1, column 1: Card 10");
        play.match.reveal(27);
        play.selection = 27;
        EXPECT_EQ(plain(card_description(play)), "Row 8, column 1: Card 8");
        play.match.tick(kMismatchTime);
        play.match.reveal(28);
        play.match.reveal(testing::partner(play.match, 28));
        play.selection = 28;
        EXPECT_EQ(plain(card_description(play)), "Row 8, column 2: Matched");
    });
}

}  // namespace
}  // namespace memory
