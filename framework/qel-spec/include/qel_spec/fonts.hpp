#pragma once
// The app's own font files: the fonts directory beside the executable, the font files in it, and a
// font's family and PostScript names read from its OpenType "name" table.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qel_spec {

struct FontNames {
    std::string family;  // never empty
    std::optional<std::string> postscript_name;

    friend bool operator==(const FontNames&, const FontNames&) = default;
};

// QEL_FONT_ROOT when it names a directory, else the first directory of "../Resources/fonts",
// "Resources/fonts" and "fonts" beside the executable.
std::optional<std::filesystem::path> fonts_root();
// The .ttf, .otf and .ttc regular files (extension in any case) directly in the fonts directory,
// sorted by path; empty when there is no readable fonts directory.
std::vector<std::filesystem::path> app_font_files();

// The names of a font file's first font (of a collection, its first font). Reads only inside
// `bytes`; none when they are not an OpenType/TrueType font or carry no usable family name.
std::optional<FontNames> font_family_names(std::span<const std::uint8_t> bytes);
inline std::optional<FontNames> font_family_names(std::string_view bytes) {
    return font_family_names(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

}  // namespace qel_spec
