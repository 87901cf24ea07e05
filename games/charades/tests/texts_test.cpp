#include "charades/texts.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "qel_localization/catalog_check.hpp"
#include "qel_localization/pseudo.hpp"
#include "qel_test/fresh_thread.hpp"

namespace charades {
namespace {

constexpr std::array<std::string_view, 13> kAppLocales = {"ar", "de", "en", "es",    "fr", "hi",   "id",
                                                          "it", "ja", "ko", "pt-BR", "ru", "zh-CN"};

std::string shown(const LocalizedText& text) {
    return qel_localization::without_isolation_marks(qel_localization_ui::resolve(text));
}

TEST(CharadesCatalog, EveryLocaleHasEveryTextAndParses) {
    EXPECT_EQ(qel_localization::check_catalog(catalog(), kAppLocales), std::vector<std::string>{});
}

TEST(CharadesTexts, PlaceholdersAndPlurals) {
    qel_test::on_fresh_thread([] {
        qel_localization::set_locale("en");
        EXPECT_EQ(shown(title()), "Charades");
        EXPECT_EQ(shown(deck_meta(40, 0)), "40 cards · Best 0");
        EXPECT_EQ(shown(card_label("")), "Card: ");
        EXPECT_EQ(shown(card_label("Giraffe")), "Card: Giraffe");
        EXPECT_EQ(shown(seconds(90)), "90 seconds");
        qel_localization::set_locale("ru");
        EXPECT_EQ(shown(seconds(30)), "30 секунд");
        EXPECT_EQ(shown(deck_meta(121, 3)), "121 карточка · Рекорд 3");
        qel_localization::set_locale("de");
        EXPECT_EQ(shown(text("ch_preview_word")), "Giraffe");
        qel_localization::set_locale("ja");
        EXPECT_EQ(shown(deck_meta(120, 7)), "120枚 · ベスト 7");
    });
}

}  // namespace
}  // namespace charades
