#include "blockblast/texts.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "blockblast/feedback.hpp"
#include "blockblast/shipped_assets.hpp"
#include "blockblast/view.hpp"
#include "qel_localization/catalog_check.hpp"
#include "qel_localization/pseudo.hpp"
#include "qel_test/fresh_thread.hpp"

namespace blockblast {
namespace {

constexpr std::array<std::string_view, 13> kAppLocales = {"ar", "de", "en", "es",    "fr", "hi",   "id",
                                                          "it", "ja", "ko", "pt-BR", "ru", "zh-CN"};

TEST(BlockBlastCatalog, EveryLocaleHasEveryTextAndParses) {
    EXPECT_EQ(qel_localization::check_catalog(catalog(), kAppLocales), std::vector<std::string>{});
}

TEST(BlockBlastCatalog, PraiseCountsAndNames) {
    qel_test::on_fresh_thread([] {
        auto shown = [](std::string_view key, std::optional<std::int64_t> n) {
            return qel_localization::without_isolation_marks(name_text(key, n));
        };
        qel_localization::set_locale("en");
        EXPECT_EQ(qel_localization::without_isolation_marks(qel_localization_ui::resolve(title())), "Block Blast");
        EXPECT_EQ(shown("bb_combo", 3), "Combo ×3");
        EXPECT_EQ(shown("bb_lines", 2), "2 Lines");
        EXPECT_EQ(shown("bb_msg_perfect", std::nullopt), "PERFECT CLEAR!");
        for (std::uint32_t level = 1; level <= 6; ++level) {
            for (std::string_view key : praise_keys(level)) EXPECT_NE(shown(key, std::nullopt), key);
        }
        EXPECT_EQ(qel_localization_ui::resolve(difficulty_detail(Difficulty::Hard)),
                  "Random pieces. The board can run out of room.");
        qel_localization::set_locale("ru");
        EXPECT_EQ(shown("bb_lines", 2), "2 линии");
        EXPECT_EQ(shown("bb_lines", 5), "5 линий");
        qel_localization::set_locale("de");
        EXPECT_EQ(shown("bb_lines", 4), "4 Reihen");
        // The game writes its numbers with 0-9 in every language, these counts too, and the plural
        // form still follows the count.
        qel_localization::set_locale("ar");
        EXPECT_EQ(shown("bb_lines", 3), "3 خطوط");
        EXPECT_EQ(shown("bb_lines", 11), "11 خطًا");
        EXPECT_EQ(shown("bb_lines", 2), "خطان");
        EXPECT_EQ(shown("bb_combo", 4), "سلسلة ×4");
    });
}

TEST(BlockBlastSounds, TheRecipeTableHoldsEveryOwnSound) {
    EXPECT_EQ(std::vector<std::string_view>(kRecipeSounds.begin(), kRecipeSounds.end()),
              std::vector<std::string_view>(GAME_SOUNDS.begin(), GAME_SOUNDS.end()));
}

}  // namespace
}  // namespace blockblast
