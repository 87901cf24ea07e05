#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>

#include "qel_localization/catalog_check.hpp"
#include "qel_localization/key.hpp"

namespace qel_localization {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

TEST(CoreCatalog, EveryLocaleIsCompleteAndParses) {
    static const Catalog core{"qel", "en", core_catalog_entries()};
    constexpr std::array<std::string_view, 7> locales = {"en", "fr", "es", "de", "ja", "zh", "ar"};
    EXPECT_THAT(check_catalog(core, locales), IsEmpty());
    std::vector<std::string_view> order;
    for (const CatalogEntry& entry : core_catalog_entries()) order.push_back(entry.locale);
    EXPECT_THAT(order, ElementsAre("en", "fr", "es", "de", "ja", "zh", "ar"));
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
