#include "twentyfortyeight/texts.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "qel_localization/catalog_check.hpp"
#include "qel_localization/pseudo.hpp"
#include "qel_test/fresh_thread.hpp"
#include "twentyfortyeight/catalog_entries.hpp"

namespace twentyfortyeight {
namespace {

constexpr std::array<std::string_view, 13> kAppLocales = {"ar", "de", "en", "es",    "fr", "hi",   "id",
                                                          "it", "ja", "ko", "pt-BR", "ru", "zh-CN"};

TEST(Catalog, EveryLocaleHasEveryTextAndParses) {
    EXPECT_EQ(qel_localization::check_catalog(catalog(), kAppLocales), std::vector<std::string>{});
}

TEST(Catalog, EnglishTextsAndArguments) {
    qel_test::on_fresh_thread([] {
        qel_localization::set_locale("en");
        auto shown = [](const LocalizedText& text) {
            return qel_localization::without_isolation_marks(qel_localization_ui::resolve(text));
        };
        EXPECT_EQ(shown(title()), "2048");
        EXPECT_EQ(shown(undo_label(2)), "Undo (2)");
        EXPECT_EQ(shown(difficulty_name(Difficulty::Hard)), "Hard");
        EXPECT_EQ(shown(difficulty_detail(Difficulty::Easy)), "Only 2s spawn. 3 undos per game.");
        qel_localization::set_locale("de");
        EXPECT_EQ(shown(undo_label(1)), "Rückgängig (1)");
    });
}

// "10 %" keeps its number and its sign on one line: the space between them does not break.
TEST(Catalog, APercentSignStaysWithItsNumber) {
    for (const qel_localization::CatalogEntry& entry : detail::catalog_entries) {
        for (std::size_t at = entry.source.find(" %"); at != std::string_view::npos;
             at = entry.source.find(" %", at + 1)) {
            EXPECT_FALSE(at > 0 && entry.source[at - 1] >= '0' && entry.source[at - 1] <= '9')
                << entry.locale << ": " << entry.source.substr(at > 20 ? at - 20 : 0, 30);
        }
    }
}

}  // namespace
}  // namespace twentyfortyeight
