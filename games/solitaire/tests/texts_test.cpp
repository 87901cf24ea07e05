#include "solitaire/texts.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "qel_localization/catalog_check.hpp"
#include "qel_localization/pseudo.hpp"
#include "qel_test/fresh_thread.hpp"

namespace solitaire {
namespace {

constexpr std::array<std::string_view, 13> kAppLocales = {"ar", "de", "en", "es",    "fr", "hi",   "id",
                                                          "it", "ja", "ko", "pt-BR", "ru", "zh-CN"};

TEST(SolitaireCatalog, EveryLocaleHasEveryTextAndParses) {
    EXPECT_EQ(qel_localization::check_catalog(catalog(), kAppLocales), std::vector<std::string>{});
}

TEST(SolitaireCatalog, TextsWithTheirArguments) {
    qel_test::on_fresh_thread([] {
        auto shown = [](const LocalizedText& text) {
            return qel_localization::without_isolation_marks(qel_localization_ui::resolve(text));
        };
        qel_localization::set_locale("en");
        EXPECT_EQ(shown(title()), "Solitaire");
        EXPECT_EQ(shown(text("sol_record")
                            .arg("won", std::int64_t{3})
                            .arg("played", std::int64_t{7})
                            .arg("streak", std::int64_t{2})),
                  "Won 3 of 7 · Streak 2");
        EXPECT_EQ(qel_localization::without_isolation_marks(resolved("sol_shuffling")), "Shuffling…");
        qel_localization::set_locale("de");
        EXPECT_EQ(shown(text("sol_stats_one").arg("won", std::int64_t{1}).arg("played", std::int64_t{4})),
                  "Eine Karte: 1 von 4 gewonnen");
    });
}

TEST(SolitaireTexts, ClockTextCountsHoursFromAnHourOn) {
    struct Case {
        double seconds;
        const char* shown;
    };
    // From an hour on the hours lead, in the status row and the best times alike.
    const Case cases[] = {{0, "0:00"},
                          {59.6, "0:59"},
                          {67.9, "1:07"},
                          {3599, "59:59"},
                          {3599.9, "59:59"},
                          {3600, "1:00:00"},
                          {3725, "1:02:05"},
                          {36000, "10:00:00"},
                          {-3, "0:00"},
                          {NAN, "0:00"},
                          {1e30, "5124095576030431:00:15"}};
    for (const Case& c : cases) EXPECT_EQ(time_text(c.seconds), c.shown) << c.seconds;
}

}  // namespace
}  // namespace solitaire
