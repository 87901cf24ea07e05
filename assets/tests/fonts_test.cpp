// The fonts the packages ship, as the program finds and registers them at start.

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "qel/testing/scoped_env.hpp"
#include "qel_spec/fonts.hpp"
#include "shipped.hpp"

namespace {

using namespace quindle::assets::testing;

// Whether fontconfig now lists a face of `family` from `file`.
bool registered(const std::string& family, const std::filesystem::path& file) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, nullptr);
    FcFontSet* faces = FcFontList(nullptr, pattern, objects);
    bool found = false;
    for (int i = 0; faces != nullptr && i < faces->nfont; ++i) {
        FcChar8* listed = nullptr;
        if (FcPatternGetString(faces->fonts[i], FC_FILE, 0, &listed) == FcResultMatch &&
            std::filesystem::path(reinterpret_cast<const char*>(listed)) == file) {
            found = true;
        }
    }
    if (faces != nullptr) FcFontSetDestroy(faces);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return found;
}

// fontconfig keeps its configuration and the fonts added to it until FcFini; a test that uses it
// releases them when it ends, so the leak checker sees only what the test itself keeps.
struct FontconfigSession {
    FontconfigSession() = default;
    FontconfigSession(const FontconfigSession&) = delete;
    FontconfigSession& operator=(const FontconfigSession&) = delete;
    ~FontconfigSession() { FcFini(); }
};

TEST(ShippedFonts, TheProgramFindsEachInItsFontsDirectoryAndRegistersItsFamily) {
    const FontconfigSession session;
    qel::testing::ScopedEnv env;
    env.set("QEL_FONT_ROOT", (kResources / "fonts").string());
    std::vector<std::string> found;
    for (const std::filesystem::path& file : qel_spec::app_font_files()) found.push_back(file.filename().string());
    std::vector<std::string> shipped(quindle::assets::kFonts.begin(), quindle::assets::kFonts.end());
    std::sort(shipped.begin(), shipped.end());
    EXPECT_EQ(found, shipped) << "the program registers exactly the fonts the packages ship";

    // The program's start-up registration, one file at a time.
    for (const std::filesystem::path& file : qel_spec::app_font_files()) {
        SCOPED_TRACE(file.string());
        const std::optional<Bytes> bytes = read_file(file);
        ASSERT_TRUE(bytes);
        const auto names = qel_spec::font_family_names(std::span<const std::uint8_t>(*bytes));
        ASSERT_TRUE(names) << "no family name the program can read";
        ASSERT_TRUE(FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(file.c_str())));
        EXPECT_TRUE(registered(names->family, file)) << names->family;
    }
    if (!shipped.empty()) {
        EXPECT_TRUE(std::filesystem::is_directory(kResources / "fonts/licenses")) << "fonts without licence texts";
    }
}

}  // namespace
