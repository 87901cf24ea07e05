#include "tictactoe/texts.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "qel_localization/catalog_check.hpp"
#include "qel_localization/pseudo.hpp"
#include "qel_test/fresh_thread.hpp"
#include "tictactoe/model.hpp"

namespace tictactoe {
namespace {

constexpr std::array<std::string_view, 13> kAppLocales = {"ar", "de", "en", "es",    "fr", "hi",   "id",
                                                          "it", "ja", "ko", "pt-BR", "ru", "zh-CN"};

std::string shown(const LocalizedText& text) {
    return qel_localization::without_isolation_marks(qel_localization_ui::resolve(text));
}

TEST(TicTacToeCatalog, EveryLocaleHasEveryTextAndParses) {
    EXPECT_EQ(qel_localization::check_catalog(catalog(), kAppLocales), std::vector<std::string>{});
}

TEST(TicTacToeCatalog, TitlesAndArguments) {
    qel_test::on_fresh_thread([] {
        qel_localization::set_locale("en");
        EXPECT_EQ(shown(title()), "Tic-Tac-Toe");
        EXPECT_EQ(shown(wins_count(2)), "Wins: 2");
        EXPECT_EQ(shown(mark_name(kCross)), "Cross");
        EXPECT_EQ(shown(mark_name(kRing)), "Ring");
        qel_localization::set_locale("de");
        EXPECT_EQ(shown(title()), "Tic-Tac-Toe");
        qel_localization::set_locale("es");
        EXPECT_EQ(shown(title()), "Tres en raya");
        EXPECT_EQ(shown(wins_count(999)), "Victorias: 999");
    });
}

TEST(TicTacToeTexts, StatusOutcomeSelectionAndBadges) {
    qel_test::on_fresh_thread([] {
        qel_localization::set_locale("en");
        auto plain = [](const std::string& text) { return qel_localization::without_isolation_marks(text); };
        Match solo = Match::create(1);
        EXPECT_EQ(plain(status_text(solo)), "Player 1's turn");
        EXPECT_EQ(status_color(solo), gamekit::PLAYER_COLORS[0]);
        EXPECT_EQ(plain(selection_text(solo, 8)), "Row 3, column 3: Empty");
        EXPECT_EQ(badges(solo),
                  (std::vector<gamekit::PartyBadge>{gamekit::PartyBadge::Turn, gamekit::PartyBadge::Waiting}));
        solo.play(0);
        EXPECT_EQ(plain(status_text(solo)), "Computer's turn");
        EXPECT_EQ(status_color(solo), gamekit::PLAYER_COLORS[1]);
        EXPECT_EQ(plain(selection_text(solo, 0)), "Row 1, column 1: Cross");

        Match pair = Match::create(2);
        for (std::size_t cell : {0, 3, 1, 4, 2}) pair.play(cell);
        EXPECT_EQ(plain(status_text(pair)), "Player 1 wins!");
        EXPECT_EQ(status_color(pair), (gamekit::Rgba{1, 1, 1, 1}));
        EXPECT_EQ(badges(pair),
                  (std::vector<gamekit::PartyBadge>{gamekit::PartyBadge::Winner, gamekit::PartyBadge::Finished}));
        EXPECT_EQ(plain(selection_text(pair, 5)), "Row 2, column 3: Empty");
        EXPECT_EQ(plain(selection_text(pair, 4)), "Row 2, column 2: Ring");

        Match computer_won = Match::create(1);
        computer_won.cells = {1, 1, 0, 2, 2, 2, 1, 0, 0};
        computer_won.moves = 6;
        computer_won.turn = 1;
        computer_won.finished = true;
        computer_won.scores[1] = 1;
        EXPECT_EQ(plain(outcome_text(computer_won)), "Computer wins!");

        Match drawn = Match::create(2);
        for (std::size_t cell : {0, 1, 2, 4, 3, 5, 7, 6, 8}) drawn.play(cell);
        EXPECT_EQ(plain(status_text(drawn)), "It's a draw!");
        EXPECT_EQ(badges(drawn),
                  (std::vector<gamekit::PartyBadge>{gamekit::PartyBadge::Finished, gamekit::PartyBadge::Finished}));
    });
}

}  // namespace
}  // namespace tictactoe
