#pragma once
// Small stateless functions shared by the core, the backend and the automation layer.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qel_spec {

// The user's preferred locale tags from LANGUAGE (colon-separated), LC_ALL, LC_MESSAGES and LANG:
// codeset cut off, "_" made "-", empty, "C", "POSIX" and repeated tags skipped.
std::vector<std::string> os_locales();

// QEL_CAPTURE_SCALE, trimmed, when it is a finite number from 0.5 to 4.
std::optional<double> capture_scale_from_env();

// The text after the first "://", or the whole text when it holds none.
std::string split_url_scheme(std::string_view url);

// Seconds since the process-wide start instant (taken on first use).
double monotonic_seconds();

// Each side × scale rounded up, clamped to 0..4294967295 (negative and NaN give 0).
std::pair<std::uint32_t, std::uint32_t> scaled_pixel_size(double width, double height, double scale);

enum class ImageFormat : std::uint8_t {
    Png = 0,
    Jpeg = 1,
    WebP = 2,
    Gif = 3,
    Bmp = 4,
    Tiff = 5,
    Heif = 6,
    Unknown = 255,
};
ImageFormat sniff_image_format(std::span<const std::uint8_t> bytes);
inline ImageFormat sniff_image_format(std::string_view bytes) {
    return sniff_image_format(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

}  // namespace qel_spec
