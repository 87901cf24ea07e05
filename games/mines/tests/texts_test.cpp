#include "mines/texts.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "qel_localization/catalog_check.hpp"
#include "qel_localization/pseudo.hpp"
#include "qel_test/fresh_thread.hpp"

namespace mines {
namespace {

constexpr std::array<std::string_view, 13> kAppLocales = {"ar", "de", "en", "es",    "fr", "hi",   "id",
                                                          "it", "ja", "ko", "pt-BR", "ru", "zh-CN"};

TEST(MinesCatalog, EveryLocaleHasEveryTextAndParses) {
    EXPECT_EQ(qel_localization::check_catalog(catalog(), kAppLocales), std::vector<std::string>{});
}

TEST(MinesCatalog, TextsWithTheirArgumentsAndPluralForms) {
    qel_test::on_fresh_thread([] {
        auto shown = [](const LocalizedText& text) {
            return qel_localization::without_isolation_marks(qel_localization_ui::resolve(text));
        };
        qel_localization::set_locale("en");
        EXPECT_EQ(shown(title()), "Mines");
        EXPECT_EQ(shown(board_detail(board_size(Difficulty::Hard, true))), "20 × 12 · 55 mines");
        EXPECT_EQ(shown(board_detail({3, 4, 1})), "3 × 4 · 1 mine");
        EXPECT_EQ(shown(record_line(3, 7)), "Won 3 of 7");
        EXPECT_EQ(shown(difficulty_name(Difficulty::Medium)), "Medium");
        qel_localization::set_locale("ru");
        EXPECT_EQ(shown(board_detail({9, 9, 10})), "9 × 9 · 10 мин");
        EXPECT_EQ(shown(board_detail({9, 9, 22})), "9 × 9 · 22 мины");
        EXPECT_EQ(shown(board_detail({9, 9, 21})), "9 × 9 · 21 мина");
    });
}

TEST(MinesTexts, TimeAndMinesLeft) {
    struct Case {
        double seconds;
        const char* shown;
    };
    const Case cases[] = {{0, "0:00"},    {0.4, "0:00"},  {7, "0:07"},          {59.6, "0:59"},
                          {67.9, "1:07"}, {765, "12:45"}, {3600, "60:00"},      {3725, "62:05"},
                          {-3, "0:00"},   {NAN, "0:00"},  {1e12, "71582788:15"}};
    for (const Case& c : cases) EXPECT_EQ(time_text(c.seconds), c.shown) << c.seconds;

    Board board = Board::create(9, 9, 10, 1);
    EXPECT_EQ(mines_left_text(board), "10");
    for (std::uint64_t cell = 0; cell < 12; ++cell) board.toggle_flag(cell);
    EXPECT_EQ(mines_left_text(board), "-2");
}

}  // namespace
}  // namespace mines
