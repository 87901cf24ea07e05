// The machine has a font for the script of every language the program speaks; without one a
// language shows as boxes (Hindi) or in whatever the system happens to carry (Chinese, Japanese,
// Korean).

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "quindle/app.hpp"

namespace quindle {
namespace {

// Fontconfig names languages in lower case ("zh-cn", "pt").
std::string fontconfig_language(std::string locale) {
    std::transform(locale.begin(), locale.end(), locale.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (locale == "pt-br") return "pt";
    return locale;
}

int faces_for(const std::string& language) {
    FcPattern* pattern = FcPatternCreate();
    FcLangSet* languages = FcLangSetCreate();
    FcLangSetAdd(languages, reinterpret_cast<const FcChar8*>(language.c_str()));
    FcPatternAddLangSet(pattern, FC_LANG, languages);
    FcObjectSet* fields = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* found = FcFontList(nullptr, pattern, fields);
    const int count = found != nullptr ? found->nfont : 0;
    if (found != nullptr) FcFontSetDestroy(found);
    FcObjectSetDestroy(fields);
    FcLangSetDestroy(languages);
    FcPatternDestroy(pattern);
    return count;
}

// fontconfig keeps its configuration and the fonts added to it until FcFini; a test that uses it
// releases them when it ends, so the leak checker sees only what the test itself keeps.
struct FontconfigSession {
    FontconfigSession() = default;
    FontconfigSession(const FontconfigSession&) = delete;
    FontconfigSession& operator=(const FontconfigSession&) = delete;
    ~FontconfigSession() { FcFini(); }
};

TEST(Fonts, EveryLanguageOfTheProgramHasAFaceForItsScript) {
    const FontconfigSession session;
    ASSERT_TRUE(FcInit());
    int languages = 0;
    for (const qel_localization::CatalogEntry& entry : app_catalog_entries()) {
        ++languages;
        EXPECT_GT(faces_for(fontconfig_language(std::string(entry.locale))), 0) << entry.locale;
    }
    EXPECT_EQ(languages, 13);
}

}  // namespace
}  // namespace quindle
