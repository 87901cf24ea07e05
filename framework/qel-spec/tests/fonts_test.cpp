#include "qel_spec/fonts.hpp"

#include <random>

#include <gtest/gtest.h>

#include "env_guard.hpp"
#include "temp_dir.hpp"

namespace qel_spec {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

void put16(Bytes& out, std::size_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}
void put32(Bytes& out, std::size_t v) {
    put16(out, v >> 16);
    put16(out, v & 0xFFFF);
}
void put_tag(Bytes& out, std::string_view tag) { out.insert(out.end(), tag.begin(), tag.end()); }

Bytes utf16(std::u16string_view text) {
    Bytes out;
    for (char16_t c : text) put16(out, c);
    return out;
}
Bytes latin1(std::string_view text) { return Bytes(text.begin(), text.end()); }

struct NameRecord {
    std::uint16_t platform, encoding, language, name_id;
    Bytes text;
};

Bytes name_table(const std::vector<NameRecord>& records) {
    Bytes table;
    put16(table, 0);
    put16(table, records.size());
    put16(table, 6 + 12 * records.size());
    Bytes storage;
    for (const NameRecord& r : records) {
        for (std::size_t v : {std::size_t{r.platform}, std::size_t{r.encoding}, std::size_t{r.language},
                              std::size_t{r.name_id}, r.text.size(), storage.size()}) {
            put16(table, v);
        }
        storage.insert(storage.end(), r.text.begin(), r.text.end());
    }
    table.insert(table.end(), storage.begin(), storage.end());
    return table;
}

// A font whose table directory holds a "head" stub and the given name table; `base` is where the
// font starts in the file (table offsets count from the file's start).
Bytes font(const std::vector<NameRecord>& records, std::string_view version = "true", std::size_t base = 0) {
    Bytes name = name_table(records);
    Bytes head(8, 0);
    Bytes out;
    put_tag(out, version);
    put16(out, 2);
    put16(out, 32);
    put16(out, 1);
    put16(out, 0);
    std::size_t data = base + 12 + 2 * 16;
    put_tag(out, "head");
    put32(out, 0);
    put32(out, data);
    put32(out, head.size());
    put_tag(out, "name");
    put32(out, 0);
    put32(out, data + head.size());
    put32(out, name.size());
    out.insert(out.end(), head.begin(), head.end());
    out.insert(out.end(), name.begin(), name.end());
    return out;
}

Bytes collection(const std::vector<NameRecord>& first_font_records) {
    Bytes out;
    put_tag(out, "ttcf");
    put32(out, 0x00010000);
    put32(out, 2);
    put32(out, 20);  // the first font, right after the header
    put32(out, 0);   // the second font is never read
    Bytes first = font(first_font_records, std::string_view("\0\1\0\0", 4), 20);
    out.insert(out.end(), first.begin(), first.end());
    return out;
}

std::optional<FontNames> names_of(const Bytes& bytes) { return font_family_names(std::span(bytes)); }

constexpr std::uint16_t kMac = 1, kUnicode = 0, kWindows = 3, kEnUs = 0x0409;

TEST(FontFamilyNames, PicksTheBestCandidatePerName) {
    struct Case {
        const char* name;
        Bytes bytes;
        std::optional<FontNames> expected;
    };
    const std::vector<Case> cases = {
        {"collection: Windows en-US over Macintosh",
         collection({{kMac, 0, 0, 1, latin1("Mac Family")}, {kWindows, 1, kEnUs, 1, utf16(u"Win Family")}}),
         FontNames{"Win Family", std::nullopt}},
        {"typographic family over family, PostScript name kept",
         font({{kWindows, 1, kEnUs, 1, utf16(u"Sans Bold")},
               {kWindows, 1, kEnUs, 16, utf16(u"Sans")},
               {kWindows, 1, kEnUs, 6, utf16(u"Sans-Bold")}}),
         FontNames{"Sans", "Sans-Bold"}},
        {"only a PostScript name", font({{kWindows, 1, kEnUs, 6, utf16(u"Sans-Bold")}}), std::nullopt},
        {"blank text skipped for a later, lower rank",
         font({{kWindows, 1, kEnUs, 1, utf16(u"   ")}, {kUnicode, 3, 0, 1, utf16(u" Uni ")}}), FontNames{"Uni", {}}},
        {"equal ranks keep the earlier",
         font({{kWindows, 1, 0x0407, 1, utf16(u"Erste")}, {kWindows, 1, 0x040C, 1, utf16(u"Premier")}}),
         FontNames{"Erste", {}}},
        {"Macintosh bytes are Latin-1, other encodings skipped",
         font({{kMac, 1, 0, 1, latin1("Skipped")}, {kMac, 0, 0, 1, latin1("Caf\xe9")}}), FontNames{"Caf\xc3\xa9", {}}},
        {"other platforms skipped", font({{2, 0, 0, 1, latin1("ISO")}}), std::nullopt},
        {"surrogates: a pair joins, a lone one is replaced, an odd byte dropped",
         [] {
             Bytes text = utf16(u"\xD83D\xDE00-\xDC00");
             text.push_back('x');
             return font({{kUnicode, 4, 0, 1, text}});
         }(),
         FontNames{"\xF0\x9F\x98\x80-\xEF\xBF\xBD", {}}},
        {"OTTO fonts", font({{kUnicode, 3, 0, 1, utf16(u"Otto")}}, "OTTO"), FontNames{"Otto", {}}},
        {"WOFF is not read", font({{kUnicode, 3, 0, 1, utf16(u"Woff")}}, "wOFF"), std::nullopt},
        {"three bytes", Bytes{0, 1, 0}, std::nullopt},
        {"collection header cut short", latin1(std::string("ttcf\0\1\0\0\0\0\0\1", 12)), std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(names_of(c.bytes), c.expected) << c.name;
}

TEST(FontFamilyNames, OffsetsOutsideTheirTableAreRefusedOrSkipped) {
    Bytes good = font({{kUnicode, 3, 0, 1, utf16(u"A")}, {kUnicode, 3, 0, 1, utf16(u"B")}});
    std::size_t name_start = 12 + 32 + 8;
    auto patch16 = [](Bytes bytes, std::size_t at, std::uint16_t value) {
        bytes[at] = static_cast<std::uint8_t>(value >> 8);
        bytes[at + 1] = static_cast<std::uint8_t>(value);
        return bytes;
    };
    // A string running past the table is skipped; the next record is used.
    EXPECT_EQ(names_of(patch16(good, name_start + 6 + 10, 0x7FFF)), (FontNames{"B", {}}));
    // A record count that runs past the table refuses the whole font.
    EXPECT_FALSE(names_of(patch16(good, name_start + 2, 3)));
    EXPECT_FALSE(names_of(patch16(good, name_start + 2, 0)));
    // The name table's own length past the input.
    Bytes long_table = good;
    long_table[12 + 16 + 15] = 0xFF;
    EXPECT_FALSE(names_of(long_table));
    // A table count larger than the directory the input can hold.
    EXPECT_EQ(names_of(patch16(good, 4, 0xFFFF)), (FontNames{"A", {}}));
}

TEST(FontFamilyNames, TruncatedAndRandomBytesNeverReadOutside) {
    std::vector<Bytes> samples = {
        font({{kWindows, 1, kEnUs, 1, utf16(u"Family")}, {kWindows, 1, kEnUs, 6, utf16(u"Family-Regular")}}),
        collection({{kMac, 0, 0, 16, latin1("Collected")}}),
    };
    fs::path system_font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (fs::exists(system_font)) {
        std::string bytes = test::read_file(system_font);
        samples.emplace_back(bytes.begin(), bytes.end());
        EXPECT_EQ(names_of(samples.back()), (FontNames{"DejaVu Sans", "DejaVuSans"}));
    }
    std::mt19937 random(20240611);
    for (const Bytes& sample : samples) {
        ASSERT_TRUE(names_of(sample));
        // Every cut inside the headers and the directory, then cuts spread over the rest.
        std::vector<std::size_t> lengths;
        for (std::size_t length = 0; length < std::min<std::size_t>(sample.size(), 1024); ++length) {
            lengths.push_back(length);
        }
        for (std::size_t k = 1; k < 400; ++k) lengths.push_back(sample.size() * k / 400);
        for (std::size_t length : lengths) {
            // Copied, so that the sanitizer sees the exact end of the input.
            Bytes cut(sample.begin(), sample.begin() + static_cast<std::ptrdiff_t>(length));
            auto names = names_of(cut);
            if (names) {
                EXPECT_FALSE(names->family.empty());
            }
        }
        for (int round = 0; round < 100; ++round) {
            Bytes mutated = sample;
            for (int k = 0; k < 8; ++k) mutated[random() % mutated.size()] = static_cast<std::uint8_t>(random());
            names_of(mutated);
        }
    }
    for (int round = 0; round < 2000; ++round) {
        Bytes noise(random() % 200);
        for (auto& b : noise) b = static_cast<std::uint8_t>(random());
        if (round % 2 == 0 && noise.size() >= 4) std::copy_n("true", 4, noise.begin());
        names_of(noise);
    }
}

TEST(FontFiles, ListsFontFilesOfTheRootInByteOrder) {
    test::ScopedEnv env;
    test::TempDir root;
    for (const char* name : {"B.TTF", "a.otf", "c.woff2", "g.TtC", "notes.txt"}) root.write(name);
    fs::create_directories(root / "d.ttf");
    root.write("sub/inner.ttf");
    fs::create_symlink(root / "a.otf", root / "e.ttf");
    fs::create_symlink(root / "gone.ttf", root / "f.ttf");
    env.set("QEL_FONT_ROOT", root.path());
    EXPECT_EQ(fonts_root(), root.path());
    EXPECT_EQ(app_font_files(),
              (std::vector<fs::path>{root / "B.TTF", root / "a.otf", root / "e.ttf", root / "g.TtC"}));
}

TEST(FontFiles, RootMustBeADirectoryElseBesideTheExecutable) {
    test::ScopedEnv env;
    test::TempDir root;
    env.set("QEL_FONT_ROOT", root.write("not-a-dir.ttf"));
    fs::path exe = test::executable_dir();
    bool beside = fs::is_directory(exe / "../Resources/fonts") || fs::is_directory(exe / "Resources/fonts") ||
                  fs::is_directory(exe / "fonts");
    if (!beside) {
        EXPECT_FALSE(fonts_root());
        EXPECT_TRUE(app_font_files().empty());
        test::TempDir resources(exe / "Resources/fonts");
        resources.write("x.ttf");
        EXPECT_EQ(fonts_root(), exe / "Resources/fonts");
        EXPECT_EQ(app_font_files(), std::vector<fs::path>{exe / "Resources/fonts/x.ttf"});
    }
    std::error_code ignored;
    fs::remove(exe / "Resources", ignored);
    env.set("QEL_FONT_ROOT", root / "missing");
    EXPECT_NE(fonts_root(), root / "missing");
}

}  // namespace
}  // namespace qel_spec
