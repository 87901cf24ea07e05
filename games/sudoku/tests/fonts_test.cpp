#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "qel_spec/fonts.hpp"
#include "sudoku/settings.hpp"

namespace sudoku {
namespace {

std::string bytes_of(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every digit font ships as a TrueType or OpenType file beside its licence, and the name the program
// registers it under is the family the board asks for.
TEST(DigitFonts, EveryShippedFileNamesItsFamily) {
    struct Case {
        DigitFont font;
        const char* file;
        const char* licence;
    };
    const Case cases[] = {
        {DigitFont::Atkinson, "AtkinsonHyperlegibleNext_400Regular.ttf", "AtkinsonHyperlegibleNext-OFL.txt"},
        {DigitFont::B612, "B612-Regular.otf", "B612-LICENSE.txt"},
        {DigitFont::Lexend, "Lexend_400Regular.ttf", "Lexend-OFL.txt"},
        {DigitFont::VarelaRound, "VarelaRound_400Regular.ttf", "VarelaRound-OFL.txt"},
        {DigitFont::LibreBaskerville, "LibreBaskerville_400Regular.ttf", "LibreBaskerville-OFL.txt"},
    };
    const std::filesystem::path directory = SUDOKU_FONTS_DIR;
    std::size_t font_files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        std::string extension = entry.path().extension().string();
        EXPECT_TRUE(extension == ".ttf" || extension == ".otf" || extension == ".txt") << entry.path();
        if (extension != ".txt") ++font_files;
    }
    EXPECT_EQ(font_files, std::size(cases)) << "one file per digit font";
    for (const Case& c : cases) {
        std::string bytes = bytes_of(directory / c.file);
        ASSERT_FALSE(bytes.empty()) << c.file;
        std::optional<qel_spec::FontNames> names = qel_spec::font_family_names(bytes);
        ASSERT_TRUE(names) << c.file;
        EXPECT_EQ(names->family, digit_font_family(c.font)) << c.file;
        std::string licence = bytes_of(directory / c.licence);
        EXPECT_NE(licence.find("SIL OPEN FONT LICENSE Version 1.1"), std::string::npos) << c.licence;
    }
}

}  // namespace
}  // namespace sudoku
