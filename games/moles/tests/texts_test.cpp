#include "moles/texts.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "qel_localization/catalog_check.hpp"
#include "qel_localization/pseudo.hpp"
#include "qel_test/fresh_thread.hpp"

namespace moles {
namespace {

constexpr std::array<std::string_view, 13> kAppLocales = {"ar", "de", "en", "es",    "fr", "hi",   "id",
                                                          "it", "ja", "ko", "pt-BR", "ru", "zh-CN"};

std::string plain(std::string text) { return qel_localization::without_isolation_marks(text); }
std::string shown(const LocalizedText& text) { return plain(qel_localization_ui::resolve(text)); }

TEST(MolesCatalog, EveryLocaleHasEveryTextAndParses) {
    EXPECT_EQ(qel_localization::check_catalog(catalog(), kAppLocales), std::vector<std::string>{});
}

TEST(MolesTexts, NamesStatusWinnerSelectionAndSeries) {
    qel_test::on_fresh_thread([] {
        qel_localization::set_locale("en");
        EXPECT_EQ(shown(title()), "Whack-a-Mole");
        Match solo = Match::create(1, 3, {});
        EXPECT_EQ(shown(player_name(solo, 0)), "Player 1");
        EXPECT_EQ(shown(player_name(solo, 1)), "Computer");
        EXPECT_EQ(plain(status_text(solo)), "Starting in 3…");
        solo.countdown = 2.2;
        EXPECT_EQ(plain(status_text(solo)), "Starting in 3…");
        solo.countdown = 0.4;
        EXPECT_EQ(plain(status_text(solo)), "Starting in 1…");
        solo.countdown = 0;
        EXPECT_EQ(plain(status_text(solo)), "Everyone plays · First to 30 · Tap your color");
        solo.scores[1] = 30;
        solo.finished = true;
        EXPECT_EQ(plain(status_text(solo)), "Computer wins!");

        Match party = Match::create(3, 3, {});
        party.countdown = 0;
        party.cells.fill(0);
        EXPECT_EQ(plain(selection_text(party, 7)), "Row 5, column 3: Empty");
        party.cells[0] = 2;
        EXPECT_EQ(plain(selection_text(party, 0)), "Row 1, column 1: Player 2");
        EXPECT_EQ(plain(selection_text(party, 10)), "Row 7, column 3: Empty");
        party.countdown = 1;
        EXPECT_EQ(plain(selection_text(party, 0)), "Row 1, column 1: Empty") << "nothing shows in the countdown";
        // The computer's mole is named by its colour's place too.
        Match computer = Match::create(1, 3, {});
        computer.countdown = 0;
        computer.cells.fill(0);
        computer.cells[2] = 2;
        EXPECT_EQ(plain(selection_text(computer, 2)), "Row 2, column 2: Player 2");

        party.scores = {30, 30, 1, 0};
        party.finished = true;
        EXPECT_EQ(plain(winner_text(party)), "It's a draw!");
        party.round_wins = {2, 0, 5, 0};
        EXPECT_EQ(plain(series_text(party, 2)), "Player 3: 5");
    });
}

}  // namespace
}  // namespace moles
