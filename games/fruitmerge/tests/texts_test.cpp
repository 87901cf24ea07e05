#include "fruitmerge/texts.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "qel_localization/catalog_check.hpp"
#include "qel_localization/pseudo.hpp"
#include "qel_test/fresh_thread.hpp"

namespace fruitmerge {
namespace {

constexpr std::array<std::string_view, 13> kAppLocales = {"ar", "de", "en", "es",    "fr", "hi",   "id",
                                                          "it", "ja", "ko", "pt-BR", "ru", "zh-CN"};

TEST(FruitCatalog, EveryLocaleHasEveryTextAndParses) {
    EXPECT_EQ(qel_localization::check_catalog(catalog(), kAppLocales), std::vector<std::string>{});
}

TEST(FruitCatalog, OneTitleFollowsTheLanguage) {
    qel_test::on_fresh_thread([] {
        auto shown = [](const LocalizedText& text) {
            return qel_localization::without_isolation_marks(qel_localization_ui::resolve(text));
        };
        const LocalizedText name = title();
        qel_localization::set_locale("de");
        EXPECT_EQ(shown(name), "Früchte fusionieren");
        EXPECT_EQ(shown(sweep_label()), "Aufräumen");
        qel_localization::set_locale("en");
        EXPECT_EQ(shown(name), "Fruit Merge");
        EXPECT_EQ(shown(sweep_label()), "Sweep");
        EXPECT_EQ(qel_localization::without_isolation_marks(number_text(1540)), "1,540");
        for (std::string_view locale : kAppLocales) {
            qel_localization::set_locale(locale);
            EXPECT_FALSE(shown(rules_text()).empty()) << locale;
        }
    });
}

}  // namespace
}  // namespace fruitmerge
