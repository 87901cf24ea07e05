#include "flipside/texts.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "qel_localization/catalog_check.hpp"
#include "qel_localization/pseudo.hpp"
#include "qel_test/fresh_thread.hpp"

namespace flipside {
namespace {

constexpr std::array<std::string_view, 13> kAppLocales = {"ar", "de", "en", "es",    "fr", "hi",   "id",
                                                          "it", "ja", "ko", "pt-BR", "ru", "zh-CN"};

std::string plain(const std::string& text) { return qel_localization::without_isolation_marks(text); }

TEST(FlipsideCatalog, EveryLocaleHasEveryTextAndParses) {
    EXPECT_EQ(qel_localization::check_catalog(catalog(), kAppLocales), std::vector<std::string>{});
}

TEST(FlipsideTexts, StatusLineSelectionAndScore) {
    qel_test::on_fresh_thread([] {
        qel_localization::set_locale("en");
        EXPECT_EQ(plain(qel_localization_ui::resolve(title())), "Flipside");
        SaveState solo = SaveState::create(kSolo, kMedium, 1);
        EXPECT_EQ(plain(status_text(solo, false)), "Black to move");
        solo.board.play(19);
        EXPECT_EQ(plain(status_text(solo, false)), "White is thinking…");
        SaveState pair = SaveState::create(kTwoPlayers, kMedium, 1);
        pair.board.play(19);
        EXPECT_EQ(plain(status_text(pair, false)), "White to move");
        EXPECT_EQ(plain(status_text(pair, true)), "No move for the other side — pass. White to move");
        SaveState over = pair;
        over.board = Board{START_BLACK | START_WHITE, 0, kWhite};
        EXPECT_EQ(plain(status_text(over, false)), "Black wins!");
        over.board = Board{0xffffffff00000000ULL, 0xffffffffULL, kBlack};
        EXPECT_EQ(plain(status_text(over, false)), "A draw!");

        Board start = Board::start();
        EXPECT_EQ(plain(selection_description(start, 19)), "D3: Legal move");
        EXPECT_EQ(plain(selection_description(start, 27)), "D4: White");
        EXPECT_EQ(plain(selection_description(start, 28)), "E4: Black");
        EXPECT_EQ(plain(selection_description(start, 0)), "A1: Empty");
        EXPECT_EQ(plain(qel_localization_ui::resolve(final_score(start))), "Black 2 · White 2");
        EXPECT_EQ(count_text(START_BLACK), "2");

        qel_localization::set_locale("de");
        EXPECT_EQ(plain(status_text(solo, false)), "Weiß denkt nach …");
        EXPECT_EQ(plain(selection_description(start, 19)), "D3: Gültiger Zug");
    });
}

}  // namespace
}  // namespace flipside
