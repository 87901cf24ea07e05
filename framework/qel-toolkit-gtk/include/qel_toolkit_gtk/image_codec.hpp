#pragma once
// Images the core keeps by handle: decoding encoded bytes into the image table, encoding a kept
// image into a file format, and the content of pictures from a name, encoded bytes or a handle,
// optionally recoloured with a tint. Decode and encode answer through app-level events.

#include "qel_core/environment/image.hpp"
#include "qel_spec/color.hpp"
#include "qel_spec/platform.hpp"
#include "qel_toolkit_gtk/object_ref.hpp"

#include <gtk/gtk.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace qel_toolkit_gtk {

// Decodes `bytes` and keeps the image under `image_id`, replacing (and releasing) an earlier image
// of that id. Answers `ImageDecoded` keyed by the id: the image's info, or `ImageError::Failed` when the
// bytes do not decode (then nothing is kept).
void decode_image(std::uint64_t image_id, std::span<const std::uint8_t> bytes);
// The same without the answer: the kept image's info, none when the bytes do not decode.
std::optional<qel_core::image::ImageInfo> keep_image(std::uint64_t image_id, std::span<const std::uint8_t> bytes);

struct EncodeOptions {
    std::optional<double> quality;                      // 0..1, JPEG only
    std::optional<std::pair<double, double>> max_size;  // largest width and height
    qel_spec::ImageFormat format = qel_spec::ImageFormat::Png;
};
// The encoded bytes of the image kept under `image_id`: PNG, JPEG, BMP or TIFF, scaled down to fit
// `max_size` when given (never up).
qel_core::image::BytesAnswer encode_kept_image(std::uint64_t image_id, const EncodeOptions& options);
// The same, answered as `ImageEncoded` keyed by `request_id`.
void encode_image(std::uint64_t request_id, std::uint64_t image_id, const EncodeOptions& options);
// The size an image of width by height is saved at under `max_size`: scaled by the smaller of the
// two ratios, never above 1, each side rounded and at least 1; unchanged without a usable limit.
std::pair<int, int> encode_size(int width, int height, std::optional<std::pair<double, double>> max_size);

// A texture with every pixel in the tint's colour, keeping the pixel's alpha (premultiplied). None
// for a texture of no width or height.
std::optional<ObjectRef> tint_texture(GdkTexture* texture, qel_spec::Rgba tint);

// What a picture shows.
struct PictureNamed {
    std::string name;
};
struct PictureEncoded {
    std::shared_ptr<const std::vector<std::uint8_t>> bytes;
};
struct PictureHandle {
    std::uint64_t image_id = 0;
};
using PictureSource = std::variant<PictureNamed, PictureEncoded, PictureHandle>;

// The untinted content of a picture. A source that finds nothing or does not load leaves the
// picture as it was.
void set_picture_source(GtkPicture* picture, const PictureSource& source);
// The content of an image view: an SVG icon keeps its paintable when the file is the same (only
// its tint changes); a tinted raster is recoloured. Without a tint, `content_flag` tints with the
// default icon tint. Falls back to the untinted content.
void set_image_view(GtkPicture* picture, const PictureSource& source, std::optional<qel_spec::Rgba> tint,
                    bool content_flag);

}  // namespace qel_toolkit_gtk
