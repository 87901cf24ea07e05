#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>

#include "qel_localization/catalog_check.hpp"
#include "qel_localization/key.hpp"
#include "support.hpp"

namespace qel_localization {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

TEST(CoreCatalog, EveryLocaleIsCompleteAndParses) {
    static const Catalog core{"qel", "en", core_catalog_entries()};
    constexpr std::array<std::string_view, 13> locales = {"en", "fr", "es", "de", "ja",    "zh", "ar",
                                                          "hi", "id", "it", "ko", "pt-BR", "ru"};
    EXPECT_THAT(check_catalog(core, locales), IsEmpty());
    std::vector<std::string_view> order;
    for (const CatalogEntry& entry : core_catalog_entries()) order.push_back(entry.locale);
    EXPECT_THAT(order, ::testing::ElementsAreArray(locales));
}

// The framework's own texts read in the language in force: under six languages the settings'
// "Language" and "System" were English.
TEST(CoreCatalog, TheSettingsTextsReadInEachLanguage) {
    struct Row {
        const char* tag;
        const char* language;
        const char* system;
    };
    const Row rows[] = {
        {"hi", "भाषा", "सिस्टम"},        {"id", "Bahasa", "Sistem"},     {"it", "Lingua", "Sistema"},
        {"ko", "언어", "시스템"},       {"pt-BR", "Idioma", "Sistema"}, {"ru", "Язык", "Системное"},
        {"ru-RU", "Язык", "Системное"},  // by the language subtag
        {"zh-CN", "语言", "跟随系统"},   // the "zh" entry serves it
        {"de", "Sprache", "System"},    {"en", "Language", "System"},
    };
    testing::on_fresh_thread([&] {
        for (const Row& row : rows) {
            EXPECT_EQ(format_app(row.tag, key::qel_settings_language), row.language) << row.tag;
            EXPECT_EQ(format_app(row.tag, key::qel_theme_system), row.system) << row.tag;
        }
    });
}

TEST(CoreCatalog, KeyConstantsNameTheMessages) {
    EXPECT_EQ(key::qel_ok, "qel_ok");
    EXPECT_EQ(key::qel_settings_done, "qel_settings_done");
}

TEST(CatalogCheck, FindsEveryKindOfFault) {
    static const std::array<CatalogEntry, 5> entries = {{
        {"en", "hello = Hello { $name }\n    .title = Hi\nbye = Bye\nterm_user = { -brand }\n-brand = Q\n"},
        {"fr",
         "hello = Bonjour { $nom }\n    .title = Salut\nbye = Au revoir\nterm_user = { -marque }\nextra = En trop\n"},
        {"de", "hello = Hallo { $name }\nbye = { $x\nterm_user = { -brand }\n-brand = Q\n"},
        {"de", "hello = Doppelt\n"},
        {"bad tag!", ""},
    }};
    static const Catalog catalog{"demo", "en", entries};
    constexpr std::array<std::string_view, 2> expected = {"en", "ja"};
    EXPECT_THAT(
        check_catalog(catalog, expected),
        UnorderedElementsAre("fr: hello uses $nom, which en does not", "fr: term_user refers to missing term -marque",
                             "fr: message extra is not in en", "de: hello has other attributes than in en",
                             "de: line 2: Expected token \"}\"", "de: missing message bye", "de: locale listed twice",
                             "de: hello has other attributes than in en", "de: missing message bye",
                             "de: missing message term_user", "bad tag!: not a valid locale tag",
                             "bad tag!: missing message hello", "bad tag!: missing message bye",
                             "bad tag!: missing message term_user", "ja: no entry for this locale"));
}

TEST(CatalogCheck, MissingDefaultLocaleIsReported) {
    static const std::array<CatalogEntry, 1> entries = {{{"fr", "a = b\n"}}};
    static const Catalog catalog{"demo", "en", entries};
    EXPECT_THAT(check_catalog(catalog), ElementsAre("en: no entry for the default locale"));
}

}  // namespace
}  // namespace qel_localization
