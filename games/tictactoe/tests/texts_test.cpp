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

}  // namespace
}  // namespace tictactoe
