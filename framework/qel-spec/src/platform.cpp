#include "qel_spec/platform.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "qel/env.hpp"
#include "qel_spec/text.hpp"

namespace qel_spec {

namespace {

void add_locale(std::vector<std::string>& tags, std::string_view piece) {
    piece = piece.substr(0, piece.find('.'));
    std::string tag(piece);
    std::replace(tag.begin(), tag.end(), '_', '-');
    if (tag.empty() || tag == "C" || tag == "POSIX") return;
    if (std::find(tags.begin(), tags.end(), tag) != tags.end()) return;
    tags.push_back(std::move(tag));
}

std::uint32_t scaled_side(double side, double scale) {
    double value = std::ceil(side * scale);
    if (!(value > 0)) return 0;  // negative and NaN
    if (value >= 4294967295.0) return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(value);
}

bool starts_with(std::span<const std::uint8_t> bytes, std::size_t offset, std::string_view text) {
    return bytes.size() >= offset + text.size() && std::memcmp(bytes.data() + offset, text.data(), text.size()) == 0;
}

}  // namespace

std::vector<std::string> os_locales() {
    std::vector<std::string> tags;
    if (auto language = qel::text_env("LANGUAGE")) {
        std::string_view rest = *language;
        for (;;) {
            std::size_t colon = rest.find(':');
            add_locale(tags, rest.substr(0, colon));
            if (colon == std::string_view::npos) break;
            rest.remove_prefix(colon + 1);
        }
    }
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (auto value = qel::text_env(name)) add_locale(tags, *value);
    }
    return tags;
}

std::optional<double> capture_scale_from_env() {
    auto value = qel::text_env("QEL_CAPTURE_SCALE");
    if (!value) return std::nullopt;
    std::string text(trim_unicode_space(*value));
    if (text.empty()) return std::nullopt;
    // strtod also takes hexadecimal forms and words; only plain decimal numbers count.
    if (text.find_first_not_of("0123456789+-.eE") != std::string::npos) return std::nullopt;
    char* end = nullptr;
    double scale = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || !std::isfinite(scale)) return std::nullopt;
    if (scale < 0.5 || scale > 4) return std::nullopt;
    return scale;
}

std::string split_url_scheme(std::string_view url) {
    std::size_t separator = url.find("://");
    if (separator == std::string_view::npos) return std::string(url);
    return std::string(url.substr(separator + 3));
}

double monotonic_seconds() {
    static const auto start = std::chrono::steady_clock::now();
    auto elapsed = std::chrono::steady_clock::now() - start;
    auto seconds = std::chrono::duration_cast<std::chrono::seconds>(elapsed);
    auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed - seconds);
    return static_cast<double>(seconds.count()) + static_cast<double>(nanos.count()) / 1e9;
}

std::pair<std::uint32_t, std::uint32_t> scaled_pixel_size(double width, double height, double scale) {
    return {scaled_side(width, scale), scaled_side(height, scale)};
}

ImageFormat sniff_image_format(std::span<const std::uint8_t> bytes) {
    static constexpr std::uint8_t kPng[] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
    if (bytes.size() >= 8 && std::memcmp(bytes.data(), kPng, 8) == 0) return ImageFormat::Png;
    if (bytes.size() == 2 && bytes[0] == 'B' && bytes[1] == 'M') return ImageFormat::Bmp;
    if (bytes.size() < 3) return ImageFormat::Unknown;
    if (bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) return ImageFormat::Jpeg;
    if (starts_with(bytes, 0, "GIF87a") || starts_with(bytes, 0, "GIF89a")) return ImageFormat::Gif;
    if (bytes[0] == 'B' && bytes[1] == 'M') return ImageFormat::Bmp;
    if (starts_with(bytes, 0, std::string_view("II*\0", 4)) || starts_with(bytes, 0, std::string_view("MM\0*", 4))) {
        return ImageFormat::Tiff;
    }
    if (starts_with(bytes, 0, "RIFF") && starts_with(bytes, 8, "WEBP")) return ImageFormat::WebP;
    if (bytes.size() >= 12 && starts_with(bytes, 4, "ftyp")) {
        for (std::string_view brand : {"mif1", "msf1", "heic", "heix"}) {
            if (starts_with(bytes, 8, brand)) return ImageFormat::Heif;
        }
    }
    return ImageFormat::Unknown;
}

}  // namespace qel_spec
