#include "breakout/texts.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "qel_localization/catalog_check.hpp"
#include "qel_localization/pseudo.hpp"
#include "qel_test/fresh_thread.hpp"

namespace breakout {
namespace {

constexpr std::array<std::string_view, 13> kAppLocales = {"ar", "de", "en", "es",    "fr", "hi",   "id",
                                                          "it", "ja", "ko", "pt-BR", "ru", "zh-CN"};

TEST(BreakoutCatalog, EveryLocaleHasEveryTextAndParses) {
    EXPECT_EQ(qel_localization::check_catalog(catalog(), kAppLocales), std::vector<std::string>{});
}

TEST(BreakoutCatalog, TextsWithTheirArguments) {
    qel_test::on_fresh_thread([] {
        auto shown = [](const LocalizedText& text) {
            return qel_localization::without_isolation_marks(qel_localization_ui::resolve(text));
        };
        qel_localization::set_locale("en");
        EXPECT_EQ(shown(title()), "Breakout");
        EXPECT_EQ(shown(level_clear(3)), "LEVEL 3 CLEAR!");
        LaunchHints hints = launch_hints();
        EXPECT_EQ(hints.tap, "TAP TO LAUNCH");
        EXPECT_EQ(hints.drag, "DRAG TO MOVE PADDLE");
        EXPECT_EQ(shown(text(kHelpEntries[2].key)).substr(0, 12), "• **Drag**");
        qel_localization::set_locale("de");
        EXPECT_EQ(shown(level_clear(12)), "LEVEL 12 GESCHAFFT!");
        qel_localization::set_locale("ja");
        EXPECT_EQ(shown(level_clear(2)), "レベル2クリア！");
        for (std::string_view locale : kAppLocales) {
            qel_localization::set_locale(locale);
            for (const HelpEntry& entry : kHelpEntries) EXPECT_FALSE(shown(text(entry.key)).empty()) << locale;
            EXPECT_NE(shown(level_clear(7)), shown(level_clear(8))) << locale;
        }
    });
}

}  // namespace
}  // namespace breakout
