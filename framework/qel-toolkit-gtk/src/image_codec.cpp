// Decoding into and encoding out of the image table, and picture content from names, bytes and
// kept images.

#include "qel_toolkit_gtk/image_codec.hpp"

#include <adwaita.h>
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>

#include "qel/saturating.hpp"
#include "qel_spec/assets.hpp"
#include "qel_toolkit_gtk/events.hpp"
#include "qel_toolkit_gtk/icons.hpp"
#include "qel_toolkit_gtk/image_table.hpp"
#include "qel_toolkit_gtk/images.hpp"
#include "qel_toolkit_gtk/state.hpp"

namespace qel_toolkit_gtk {

namespace {

using qel_core::image::BytesAnswer;
using qel_spec::ImageFormat;

std::vector<std::uint8_t> copy_gbytes(GBytes* bytes) {
    gsize size = 0;
    const auto* data = static_cast<const std::uint8_t*>(g_bytes_get_data(bytes, &size));
    return data == nullptr ? std::vector<std::uint8_t>{} : std::vector<std::uint8_t>(data, data + size);
}

// A texture from encoded bytes; none when they do not decode (the error is dropped).
ObjectRef texture_from_bytes(std::span<const std::uint8_t> bytes) {
    qel::GBytesHandle data(g_bytes_new(bytes.data(), bytes.size()));
    GError* error = nullptr;
    ObjectRef texture = ObjectRef::adopt(gdk_texture_new_from_bytes(data.get(), &error));
    qel::GErrorHandle failure(error);
    return texture;
}

const char* pixbuf_type_name(ImageFormat format) {
    switch (format) {
        case ImageFormat::Png:
            return "png";
        case ImageFormat::Jpeg:
            return "jpeg";
        case ImageFormat::Bmp:
            return "bmp";
        case ImageFormat::Tiff:
            return "tiff";
        default:
            return nullptr;
    }
}

BytesAnswer encode_through_pixbuf(const ImageObjects& image, const EncodeOptions& options) {
    const char* type = pixbuf_type_name(options.format);
    if (type == nullptr || !image.pixbuf) return std::unexpected(qel_core::image::ImageError::WriteFailed);
    ObjectRef pixbuf = image.pixbuf;
    auto* source = pixbuf.as<GdkPixbuf>();
    const int width = gdk_pixbuf_get_width(source);
    const int height = gdk_pixbuf_get_height(source);
    const auto [out_width, out_height] = encode_size(width, height, options.max_size);
    if (out_width != width || out_height != height) {
        pixbuf = ObjectRef::adopt(gdk_pixbuf_scale_simple(source, out_width, out_height, GDK_INTERP_BILINEAR));
        if (!pixbuf) return std::unexpected(qel_core::image::ImageError::WriteFailed);
    }
    std::string quality;
    char* keys[2] = {nullptr, nullptr};
    char* values[2] = {nullptr, nullptr};
    if (options.format == ImageFormat::Jpeg && options.quality) {
        const double clamped = std::isnan(*options.quality) ? 0.0 : std::clamp(*options.quality, 0.0, 1.0);
        quality = std::to_string(static_cast<int>(std::round(clamped * 100)));
        keys[0] = const_cast<char*>("quality");
        values[0] = quality.data();
    }
    gchar* buffer = nullptr;
    gsize size = 0;
    GError* error = nullptr;
    const gboolean saved =
        gdk_pixbuf_save_to_bufferv(pixbuf.as<GdkPixbuf>(), &buffer, &size, type, keys, values, &error);
    qel::GMemory<gchar> owned_buffer(buffer);
    qel::GErrorHandle failure(error);
    if (!saved || buffer == nullptr) return std::unexpected(qel_core::image::ImageError::WriteFailed);
    return std::vector<std::uint8_t>(reinterpret_cast<const std::uint8_t*>(buffer),
                                     reinterpret_cast<const std::uint8_t*>(buffer) + size);
}

std::uint8_t tint_channel_byte(double channel) {
    return static_cast<std::uint8_t>(std::isnan(channel) ? 0 : std::clamp(channel, 0.0, 1.0) * 255);
}

std::string picture_resource_path(const std::string& name) { return "/qel/images/" + name; }

bool resource_exists(const std::string& path) {
    return g_resources_get_info(path.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr, nullptr, nullptr) != FALSE;
}

// A tinted raster for a name: the file recoloured, else the app resource with the premultiplied
// tint; none when neither loads.
ObjectRef tinted_named_texture(const std::string& name, qel_spec::Rgba tint) {
    if (std::optional<std::filesystem::path> path = qel_spec::image_path(name)) {
        if (GdkPixbuf* loaded = gdk_pixbuf_new_from_file(path->c_str(), nullptr)) {
            ObjectRef pixbuf = ObjectRef::adopt(loaded);
            ObjectRef recoloured =
                ObjectRef::adopt(recolor_pixbuf(pixbuf.as<GdkPixbuf>(), tint_channel_byte(tint.red),
                                                tint_channel_byte(tint.green), tint_channel_byte(tint.blue)));
            if (recoloured) return ObjectRef::adopt(gdk_texture_new_for_pixbuf(recoloured.as<GdkPixbuf>()));
        }
    }
    const std::string resource = picture_resource_path(name);
    if (!resource_exists(resource)) return {};
    ObjectRef texture = ObjectRef::adopt(gdk_texture_new_from_resource(resource.c_str()));
    if (!texture) return {};
    return tint_texture(texture.as<GdkTexture>(), tint).value_or(ObjectRef());
}

}  // namespace

std::optional<qel_core::image::ImageInfo> keep_image(std::uint64_t image_id, std::span<const std::uint8_t> bytes) {
    ObjectRef texture = texture_from_bytes(bytes);
    if (!texture) return std::nullopt;
    ObjectRef pixbuf = ObjectRef::adopt(gdk_pixbuf_get_from_texture(texture.as<GdkTexture>()));
    ImageEntry entry;
    entry.width = gdk_texture_get_width(texture.as<GdkTexture>());
    entry.height = gdk_texture_get_height(texture.as<GdkTexture>());
    entry.scale = 1;
    entry.format = qel_spec::sniff_image_format(bytes);
    entry.has_alpha = !pixbuf || gdk_pixbuf_get_has_alpha(pixbuf.as<GdkPixbuf>()) != FALSE;
    const qel_core::image::ImageInfo info{entry.width, entry.height, entry.scale, entry.format, entry.has_alpha};
    // The pixels are kept once: as the pixbuf when there is one (the table makes the texture from it
    // when a picture asks), else as the texture.
    if (pixbuf) {
        entry.pixbuf = std::move(pixbuf);
    } else {
        entry.texture = std::move(texture);
    }
    // The replaced image is released here, outside the table's borrow.
    std::optional<ImageEntry> replaced = store_image(image_id, std::move(entry));
    replaced.reset();
    return info;
}

void decode_image(std::uint64_t image_id, std::span<const std::uint8_t> bytes) {
    qel_core::image::DecodeAnswer answer = std::unexpected(qel_core::image::ImageError::Failed);
    if (std::optional<qel_core::image::ImageInfo> kept = keep_image(image_id, bytes)) answer = *kept;
    emit_event(qel_core::kAppTarget, native_event::image_decoded(image_id, answer));
}

std::pair<int, int> encode_size(int width, int height, std::optional<std::pair<double, double>> max_size) {
    if (!max_size || width <= 0 || height <= 0) return {width, height};
    double scale = 1;
    for (double quotient : {max_size->first / width, max_size->second / height}) {
        if (!std::isnan(quotient)) scale = std::min(scale, quotient);
    }
    if (scale >= 1) return {width, height};
    auto side = [scale](int length) { return std::max(1, qel::saturating_cast<int>(std::round(length * scale))); };
    return {side(width), side(height)};
}

BytesAnswer encode_kept_image(std::uint64_t image_id, const EncodeOptions& options) {
    std::optional<ImageObjects> image = image_objects(image_id);
    if (!image) return std::unexpected(qel_core::image::ImageError::UnknownImage);
    if (!options.max_size && (options.format == ImageFormat::Png || options.format == ImageFormat::Tiff)) {
        if (!image->texture) return std::unexpected(qel_core::image::ImageError::WriteFailed);
        auto* texture = image->texture.as<GdkTexture>();
        GBytes* saved = options.format == ImageFormat::Png ? gdk_texture_save_to_png_bytes(texture)
                                                           : gdk_texture_save_to_tiff_bytes(texture);
        if (saved == nullptr) return std::unexpected(qel_core::image::ImageError::WriteFailed);
        qel::GBytesHandle held(saved);
        return copy_gbytes(held.get());
    }
    return encode_through_pixbuf(*image, options);
}

void encode_image(std::uint64_t request_id, std::uint64_t image_id, const EncodeOptions& options) {
    emit_event(qel_core::kAppTarget, native_event::image_encoded(request_id, encode_kept_image(image_id, options)));
}

std::optional<ObjectRef> tint_texture(GdkTexture* texture, qel_spec::Rgba tint) {
    if (texture == nullptr) return std::nullopt;
    const int width = gdk_texture_get_width(texture);
    const int height = gdk_texture_get_height(texture);
    if (width <= 0 || height <= 0) return std::nullopt;
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    std::vector<std::uint32_t> pixels(count);
    // GDK's default memory format: premultiplied ARGB in one native-endian 32-bit word.
    gdk_texture_download(texture, reinterpret_cast<guchar*>(pixels.data()), static_cast<gsize>(width) * 4);
    auto level = [](double channel) {
        return static_cast<std::uint32_t>(std::round((std::isnan(channel) ? 0 : std::clamp(channel, 0.0, 1.0)) * 255));
    };
    const std::uint32_t red = level(tint.red);
    const std::uint32_t green = level(tint.green);
    const std::uint32_t blue = level(tint.blue);
    for (std::uint32_t& pixel : pixels) {
        const std::uint32_t alpha = pixel >> 24;
        pixel = (alpha << 24) | (((red * alpha + 127) / 255) << 16) | (((green * alpha + 127) / 255) << 8) |
                ((blue * alpha + 127) / 255);
    }
    qel::GBytesHandle bytes(g_bytes_new(pixels.data(), count * 4));
    return ObjectRef::adopt(
        gdk_memory_texture_new(width, height, GDK_MEMORY_DEFAULT, bytes.get(), static_cast<gsize>(width) * 4));
}

void set_picture_source(GtkPicture* picture, const PictureSource& source) {
    if (picture == nullptr) return;
    if (const auto* named = std::get_if<PictureNamed>(&source)) {
        if (named->name.empty()) return;
        if (std::optional<std::filesystem::path> svg = qel_spec::vector_svg_path(named->name)) {
            if (std::optional<ObjectRef> paintable = vector::load_svg(svg->string(), std::nullopt, false, 0)) {
                gtk_picture_set_paintable(picture, paintable->as<GdkPaintable>());
            }
            return;
        }
        if (const std::string resource = picture_resource_path(named->name); resource_exists(resource)) {
            gtk_picture_set_resource(picture, resource.c_str());
        } else if (std::optional<std::filesystem::path> path = qel_spec::image_path(named->name)) {
            gtk_picture_set_filename(picture, path->c_str());
        }
    } else if (const auto* encoded = std::get_if<PictureEncoded>(&source)) {
        if (!encoded->bytes) return;
        if (ObjectRef texture = texture_from_bytes(*encoded->bytes)) {
            gtk_picture_set_paintable(picture, texture.as<GdkPaintable>());
        }
    } else if (const auto* handle = std::get_if<PictureHandle>(&source)) {
        if (std::optional<ImageObjects> image = image_objects(handle->image_id); image && image->texture) {
            gtk_picture_set_paintable(picture, image->texture.as<GdkPaintable>());
        }
    }
}

void set_image_view(GtkPicture* picture, const PictureSource& source, std::optional<qel_spec::Rgba> tint,
                    bool content_flag) {
    if (picture == nullptr) return;
    if (!tint && content_flag) tint = default_icon_tint();
    if (const auto* named = std::get_if<PictureNamed>(&source); named != nullptr && !named->name.empty()) {
        if (std::optional<std::filesystem::path> svg = qel_spec::vector_svg_path(named->name)) {
            GdkPaintable* current = gtk_picture_get_paintable(picture);
            if (current != nullptr && vector::is_svg_paintable(current) &&
                vector::same_svg_source(current, svg->string())) {
                vector::set_svg_tint(current, tint);
                return;
            }
            if (std::optional<ObjectRef> paintable = vector::load_svg(svg->string(), tint, false, 0)) {
                gtk_picture_set_paintable(picture, paintable->as<GdkPaintable>());
                return;
            }
        }
    }
    if (tint) {
        ObjectRef texture;
        if (const auto* named = std::get_if<PictureNamed>(&source)) {
            if (!named->name.empty()) texture = tinted_named_texture(named->name, *tint);
        } else if (const auto* encoded = std::get_if<PictureEncoded>(&source)) {
            if (encoded->bytes) {
                if (ObjectRef decoded = texture_from_bytes(*encoded->bytes)) {
                    texture = tint_texture(decoded.as<GdkTexture>(), *tint).value_or(ObjectRef());
                }
            }
        } else if (const auto* handle = std::get_if<PictureHandle>(&source)) {
            if (std::optional<ImageObjects> image = image_objects(handle->image_id); image && image->texture) {
                texture = tint_texture(image->texture.as<GdkTexture>(), *tint).value_or(ObjectRef());
            }
        }
        if (texture) {
            gtk_picture_set_paintable(picture, texture.as<GdkPaintable>());
            return;
        }
    }
    set_picture_source(picture, source);
}

}  // namespace qel_toolkit_gtk
