#include "sudoku/texts.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "qel_localization/catalog_check.hpp"
#include "qel_localization/pseudo.hpp"
#include "qel_test/fresh_thread.hpp"
#include "sudoku/settings.hpp"

namespace sudoku {
namespace {

constexpr std::array<std::string_view, 13> kAppLocales = {"ar", "de", "en", "es",    "fr", "hi",   "id",
                                                          "it", "ja", "ko", "pt-BR", "ru", "zh-CN"};

std::string shown(const LocalizedText& text) {
    return qel_localization::without_isolation_marks(qel_localization_ui::resolve(text));
}

TEST(Catalog, EveryLocaleHasEveryTextAndParses) {
    EXPECT_EQ(qel_localization::check_catalog(catalog(), kAppLocales), std::vector<std::string>{});
}

TEST(Catalog, EnglishTextsAndArguments) {
    qel_test::on_fresh_thread([] {
        qel_localization::set_locale("en");
        EXPECT_EQ(shown(title()), "Sudoku");
        EXPECT_EQ(shown(hint_label(Difficulty::Medium, 2)), "Hint (2)");
        EXPECT_EQ(shown(hint_label(Difficulty::Easy, -1)), "Hint (∞)");
        EXPECT_EQ(shown(hint_label(Difficulty::Expert, 0)), "Hint");
        EXPECT_EQ(shown(difficulty_detail(Difficulty::Expert)), "26 clues • no hints • no same-number highlight");
        std::vector<std::string> labels;
        for (const auto& [difficulty, label] : difficulty_options(kDifficulties)) labels.push_back(shown(label));
        EXPECT_EQ(labels, (std::vector<std::string>{"Easy", "Medium", "Hard", "Expert"}));
        qel_localization::set_locale("ru");
        EXPECT_EQ(shown(hint_label(Difficulty::Medium, 3)), "Подсказка (3)");
        EXPECT_EQ(shown(difficulty_detail(Difficulty::Medium)), "36 открытых цифр • 3 подсказки");
    });
}

}  // namespace
}  // namespace sudoku
