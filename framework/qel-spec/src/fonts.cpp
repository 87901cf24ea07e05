#include "qel_spec/fonts.hpp"

#include <algorithm>
#include <array>
#include <system_error>

#include "file_lookup.hpp"
#include "qel_spec/text.hpp"

namespace qel_spec {

namespace fs = std::filesystem;

namespace {

// Big-endian reads that check their bounds: every offset of a font file is outside input.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::size_t size() const { return bytes_.size(); }
    bool fits(std::size_t offset, std::size_t length) const {
        return offset <= bytes_.size() && length <= bytes_.size() - offset;
    }
    std::optional<std::uint16_t> u16(std::size_t offset) const {
        if (!fits(offset, 2)) return std::nullopt;
        return static_cast<std::uint16_t>((bytes_[offset] << 8) | bytes_[offset + 1]);
    }
    std::optional<std::uint32_t> u32(std::size_t offset) const {
        if (!fits(offset, 4)) return std::nullopt;
        return (std::uint32_t{bytes_[offset]} << 24) | (std::uint32_t{bytes_[offset + 1]} << 16) |
               (std::uint32_t{bytes_[offset + 2]} << 8) | std::uint32_t{bytes_[offset + 3]};
    }
    std::span<const std::uint8_t> slice(std::size_t offset, std::size_t length) const {
        return bytes_.subspan(offset, length);  // callers check `fits` first
    }

private:
    std::span<const std::uint8_t> bytes_;
};

constexpr std::uint32_t tag(const char (&text)[5]) {
    return (std::uint32_t(std::uint8_t(text[0])) << 24) | (std::uint32_t(std::uint8_t(text[1])) << 16) |
           (std::uint32_t(std::uint8_t(text[2])) << 8) | std::uint32_t(std::uint8_t(text[3]));
}

std::string decode_utf16_be(std::span<const std::uint8_t> bytes) {
    std::string out;
    std::size_t units = bytes.size() / 2;  // a trailing odd byte is ignored
    auto unit = [&](std::size_t i) { return static_cast<char32_t>((bytes[2 * i] << 8) | bytes[2 * i + 1]); };
    for (std::size_t i = 0; i < units; ++i) {
        char32_t c = unit(i);
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units) {
            char32_t low = unit(i + 1);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                append_utf8(out, 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00));
                ++i;
                continue;
            }
        }
        append_utf8(out, c >= 0xD800 && c <= 0xDFFF ? char32_t{0xFFFD} : c);
    }
    return out;
}

std::string decode_mac_roman_as_latin1(std::span<const std::uint8_t> bytes) {
    std::string out;
    for (std::uint8_t b : bytes) append_utf8(out, b);
    return out;
}

struct Candidate {
    int rank = -1;
    std::string text;
};

// Where the first font of the file starts; none when the file is too short to say.
std::optional<std::size_t> font_start(const Reader& in) {
    auto magic = in.u32(0);
    if (!magic) return std::nullopt;
    if (*magic != tag("ttcf")) return 0;
    if (in.size() < 16) return std::nullopt;
    return *in.u32(12);
}

}  // namespace

std::optional<fs::path> fonts_root() {
    if (auto root = detail::unicode_env_path("QEL_FONT_ROOT"); root && detail::is_directory(*root)) return root;
    std::optional<fs::path> dir = detail::executable_dir();
    if (!dir) return std::nullopt;
    for (const char* relative : {"../Resources/fonts", "Resources/fonts", "fonts"}) {
        fs::path candidate = *dir / relative;
        if (detail::is_directory(candidate)) return candidate;
    }
    return std::nullopt;
}

std::vector<fs::path> app_font_files() {
    std::vector<fs::path> files;
    std::optional<fs::path> root = fonts_root();
    if (!root) return files;
    std::error_code error;
    fs::directory_iterator it(*root, error);
    if (error) return files;
    for (; it != fs::directory_iterator(); it.increment(error)) {
        if (error) break;
        const fs::path& path = it->path();
        std::string extension = path.extension().string();
        std::transform(extension.begin(), extension.end(), extension.begin(),
                       [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
        if (extension != ".ttf" && extension != ".otf" && extension != ".ttc") continue;
        if (!detail::is_file(path)) continue;
        files.push_back(path);
    }
    // Component-wise byte order; for the entries of one directory that is the byte order of names.
    std::sort(files.begin(), files.end());
    return files;
}

std::optional<FontNames> font_family_names(std::span<const std::uint8_t> bytes) {
    Reader in(bytes);
    std::optional<std::size_t> start = font_start(in);
    if (!start) return std::nullopt;
    auto version = in.u32(*start);
    if (!version || (*version != 0x00010000 && *version != tag("OTTO") && *version != tag("true"))) {
        return std::nullopt;
    }
    auto table_count = in.u16(*start + 4);
    if (!table_count) return std::nullopt;

    // The "name" table's place; the record count is bounded by what the input can hold.
    std::size_t records = std::min<std::size_t>(*table_count, (in.size() - *start) / 16);
    std::optional<std::size_t> table;
    std::size_t table_length = 0;
    for (std::size_t i = 0; i < records; ++i) {
        std::size_t record = *start + 12 + 16 * i;
        auto record_tag = in.u32(record);
        if (!record_tag) return std::nullopt;
        if (*record_tag != tag("name")) continue;
        if (!in.fits(record, 16)) return std::nullopt;
        std::uint32_t offset = *in.u32(record + 8);
        std::uint32_t length = *in.u32(record + 12);
        if (!in.fits(offset, length) || length < 6) return std::nullopt;
        table = offset;
        table_length = length;
        break;
    }
    if (!table) return std::nullopt;

    Reader name_table(in.slice(*table, table_length));
    std::uint16_t count = *name_table.u16(2);
    std::uint16_t storage = *name_table.u16(4);
    if (count == 0) return std::nullopt;

    // Best candidate per kept name id: 1 family, 6 PostScript name, 16 typographic family.
    std::array<Candidate, 3> best;
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t record = 6 + 12 * std::size_t{i};
        if (!name_table.fits(record, 12)) return std::nullopt;
        std::uint16_t platform = *name_table.u16(record);
        std::uint16_t encoding = *name_table.u16(record + 2);
        std::uint16_t language = *name_table.u16(record + 4);
        std::uint16_t name_id = *name_table.u16(record + 6);
        std::uint16_t length = *name_table.u16(record + 8);
        std::uint16_t offset = *name_table.u16(record + 10);
        std::size_t slot = name_id == 1 ? 0 : name_id == 6 ? 1 : name_id == 16 ? 2 : best.size();
        if (slot == best.size()) continue;
        std::size_t string_start = std::size_t{storage} + offset;
        if (!name_table.fits(string_start, length)) continue;
        std::span<const std::uint8_t> raw = name_table.slice(string_start, length);

        int rank;
        std::string text;
        if (platform == 1 && encoding == 0) {
            rank = 0;
            text = decode_mac_roman_as_latin1(raw);
        } else if (platform == 0) {
            rank = 1;
            text = decode_utf16_be(raw);
        } else if (platform == 3) {
            rank = language == 0x0409 ? 3 : 2;
            text = decode_utf16_be(raw);
        } else {
            continue;
        }
        std::string_view trimmed = trim_unicode_space(text);
        if (trimmed.empty()) continue;
        if (rank > best[slot].rank) best[slot] = Candidate{rank, std::string(trimmed)};
    }

    const Candidate& family = best[2].rank >= 0 ? best[2] : best[0];
    if (family.rank < 0) return std::nullopt;
    FontNames names{family.text, std::nullopt};
    if (best[1].rank >= 0) names.postscript_name = best[1].text;
    return names;
}

}  // namespace qel_spec
