#include "pipes/texts.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "qel_localization/catalog_check.hpp"
#include "qel_localization/pseudo.hpp"
#include "qel_test/fresh_thread.hpp"

namespace pipes {
namespace {

constexpr std::array<std::string_view, 13> kAppLocales = {"ar", "de", "en", "es",    "fr", "hi",   "id",
                                                          "it", "ja", "ko", "pt-BR", "ru", "zh-CN"};

TEST(PipesCatalog, EveryLocaleHasEveryTextAndParses) {
    EXPECT_EQ(qel_localization::check_catalog(catalog(), kAppLocales), std::vector<std::string>{});
}

std::string shown(const std::string& text) { return qel_localization::without_isolation_marks(text); }

TEST(PipesTexts, CountersStatusAndSelection) {
    qel_test::on_fresh_thread([] {
        qel_localization::set_locale("en");
        Board board = Board::create(5, 15);
        Flood flood = board.flood();
        EXPECT_EQ(moves_text(board), "0");
        EXPECT_EQ(connected_text(board, flood), "2 / 25");
        EXPECT_EQ(shown(qel_localization_ui::resolve(status_text(flood))), "Connect every pipe to the gold source.");
        EXPECT_EQ(shown(qel_localization_ui::resolve(title())), "Pipes");

        // Tile 1 is a bend open east and south.
        board.tiles[0] = 6;
        EXPECT_EQ(shown(selection_text(board, 0)), "Row 1, column 1: right, down. Unlocked.");
        board.locked[24] = true;
        board.tiles[24] = 15;
        EXPECT_EQ(shown(selection_text(board, 24)), "Row 5, column 5: up, right, down, left. Locked.");
        EXPECT_EQ(selection_text(board, 25), "");
        EXPECT_EQ(open_side_names(8), "left");

        Board solved = board;
        solved.tiles = generate_network(5, 15);
        Flood all = solved.flood();
        EXPECT_EQ(connected_text(solved, all), "25 / 25");
        EXPECT_EQ(shown(qel_localization_ui::resolve(status_text(all))), "All connected!");

        EXPECT_EQ(best_text(std::nullopt), "\u2014");
        EXPECT_EQ(best_text(14), "14");

        qel_localization::set_locale("de");
        EXPECT_EQ(shown(selection_text(board, 0)), "Zeile 1, Spalte 1: rechts, unten. Nicht gesperrt.");
        qel_localization::set_locale("ja");
        EXPECT_EQ(shown(selection_text(board, 24)), "5 行 5 列：上, 右, 下, 左。ロック中。");
    });
}

}  // namespace
}  // namespace pipes
