// Every catalog the build ships, the framework's own and each package's, speaks every language of
// the program: each locale's text parses with the program's own reader and has every message of
// English, so no text falls back to English (or to its key) in one language only.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "qel_localization/catalog_check.hpp"
#include "quindle/built_games.hpp"
#include "shipped_catalogs.hpp"

namespace quindle {
namespace {

using test_support::ShippedCatalog;

// The entry the lookup serves `locale` from: its own tag, else its language's ("zh" serves zh-CN);
// the tag itself when neither is there, so the check reports the locale as missing.
std::string_view serving_entry(const ShippedCatalog& shipped, std::string_view locale) {
    const std::string_view language = locale.substr(0, locale.find('-'));
    for (std::string_view candidate : {locale, language}) {
        for (const qel_localization::CatalogEntry& entry : shipped.entries) {
            if (entry.locale == candidate) return entry.locale;
        }
    }
    return locale;
}

TEST(ShippedCatalogs, EveryPackagesCatalogIsCompleteInEveryLanguageOfTheProgram) {
    const std::vector<ShippedCatalog> catalogs = test_support::shipped_catalogs();
    const std::vector<std::string_view> locales = test_support::program_locales();
    ASSERT_EQ(locales.size(), 13u);
    std::multiset<std::string_view> packages;
    for (const ShippedCatalog& shipped : catalogs) {
        packages.insert(shipped.package);
        std::vector<std::string_view> expected;
        for (std::string_view locale : locales) expected.push_back(serving_entry(shipped, locale));
        const qel_localization::Catalog catalog{shipped.package, "en", shipped.entries};
        EXPECT_EQ(qel_localization::check_catalog(catalog, expected), std::vector<std::string>{}) << shipped.package;
    }
    // The list is the build's own: the framework's catalogs, the kit's, the app's two and each game's.
    for (std::string_view package : {"qel-localization", "qel-piece-tollivar", "gamekit"})
        EXPECT_EQ(packages.count(package), 1u) << package;
    EXPECT_EQ(packages.count("quindle-shell"), 2u);
    for (const gamekit::GameDescriptor* game : built_games()) EXPECT_EQ(packages.count(game->id), 1u) << game->id;
}

// The fault the check exists for: a catalog that lacks a language, or a message in one, or whose
// text in one language does not parse.
TEST(ShippedCatalogs, TheCheckFindsAMissingLanguageAMissingKeyAndABrokenMessage) {
    static const std::array<qel_localization::CatalogEntry, 3> entries = {{
        {"en", "qel_settings_language = Language\nqel_theme_system = System\n"},
        {"ru", "qel_settings_language = Язык\n"},
        {"hi", "qel_settings_language = भाषा\nqel_theme_system = { सिस्टम\n"},
    }};
    const ShippedCatalog shipped{"demo", entries};
    std::vector<std::string_view> expected;
    for (std::string_view locale : {"en", "ru", "hi", "ko", "zh-CN"})
        expected.push_back(serving_entry(shipped, locale));
    const qel_localization::Catalog catalog{"demo", "en", entries};
    const std::vector<std::string> problems = qel_localization::check_catalog(catalog, expected);
    auto reported = [&](std::string_view line) {
        return std::find(problems.begin(), problems.end(), line) != problems.end();
    };
    EXPECT_TRUE(reported("ru: missing message qel_theme_system"));
    EXPECT_TRUE(reported("hi: missing message qel_theme_system"));
    EXPECT_TRUE(reported("ko: no entry for this locale"));
    EXPECT_TRUE(reported("zh-CN: no entry for this locale"));
    EXPECT_TRUE(reported("hi: line 2: Expected an inline expression")) << ::testing::PrintToString(problems);
}

}  // namespace
}  // namespace quindle
