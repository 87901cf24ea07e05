#include "sirtet/texts.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "qel_localization/catalog_check.hpp"
#include "qel_localization/pseudo.hpp"
#include "qel_test/fresh_thread.hpp"
#include "sirtet/catalog_entries.hpp"
#include "sirtet/play.hpp"
#include "sirtet/shipped_assets.hpp"

namespace sirtet {
namespace {

constexpr std::array<std::string_view, 13> kAppLocales = {"ar", "de", "en", "es",    "fr", "hi",   "id",
                                                          "it", "ja", "ko", "pt-BR", "ru", "zh-CN"};

TEST(SirtetCatalog, EveryLocaleHasEveryTextAndParses) {
    EXPECT_EQ(qel_localization::check_catalog(catalog(), kAppLocales), std::vector<std::string>{});
}

TEST(SirtetCatalog, EnglishTexts) {
    qel_test::on_fresh_thread([] {
        qel_localization::set_locale("en");
        auto shown = [](const LocalizedText& text) {
            return qel_localization::without_isolation_marks(qel_localization_ui::resolve(text));
        };
        EXPECT_EQ(shown(title()), "Sirtet");
        const std::pair<std::uint64_t, std::string> banners[] = {
            {1, "SINGLE"}, {2, "DOUBLE"}, {3, "TRIPLE"}, {4, "SIRTET!"}, {5, "SIRTET!"}};
        for (const auto& [rows, expected] : banners) EXPECT_EQ(shown(clear_banner_text(rows)), expected);
        EXPECT_EQ(shown(text(key::st_help_play_2)), "• **Tap** to rotate the piece.");
        qel_localization::set_locale("de");
        EXPECT_EQ(shown(text(key::st_lines)), "Reihen");
    });
}

// The recipe table ships exactly the sounds the game preloads and plays (the build's asset checks
// decode every shipped file).
TEST(SirtetSounds, TheRecipeTableIsTheGamesSoundList) {
    EXPECT_EQ(std::vector<std::string_view>(kRecipeSounds.begin(), kRecipeSounds.end()),
              std::vector<std::string_view>(kSounds.begin(), kSounds.end()));
    for (std::string_view name : kSounds) {
        bool played = false;
        for (Cue cue : {Cue::Lock, Cue::Clear1, Cue::Clear2, Cue::Clear3, Cue::Clear4, Cue::Rotate}) {
            played = played || effect(cue).path.view() == name;
        }
        EXPECT_TRUE(played) << name;
    }
}

}  // namespace
}  // namespace sirtet
