#include "qel_toolkit_gtk/offscreen.hpp"

#include <gtk/gtk.h>

#include <climits>
#include <cmath>
#include <utility>

#include "qel/cairo_handles.hpp"
#include "qel/log.hpp"
#include "qel_core/environment/image.hpp"
#include "qel_core/tree/node_id.hpp"
#include "qel_spec/lower.hpp"
#include "qel_spec/platform.hpp"
#include "qel_toolkit_gtk/events.hpp"
#include "qel_toolkit_gtk/object_ref.hpp"
#include "qel_raster/replay.hpp"
#include "qel_toolkit_gtk/state.hpp"

namespace qel_toolkit_gtk {

namespace {

constexpr const char* kOffscreenLogTarget = "qel_toolkit_gtk::offscreen";

struct Pixels {
    ObjectRef texture;
    ObjectRef pixbuf;
};

std::string offscreen_cairo_text(cairo_status_t status) { return cairo_status_to_string(status); }

std::expected<Pixels, std::string> rasterise(const qel_pieces::canvas::DrawCommands& commands, double scale,
                                             std::uint32_t pixel_width, std::uint32_t pixel_height) {
    if (pixel_width > INT_MAX || pixel_height > INT_MAX) {
        return std::unexpected(std::string("number too large to fit in target type"));
    }
    // An image without pixels has no texture (GDK refuses empty ones), and a scale that is not a
    // positive number has no matrix to draw with; both are refused before cairo is asked.
    if (pixel_width == 0 || pixel_height == 0) return std::unexpected(offscreen_cairo_text(CAIRO_STATUS_INVALID_SIZE));
    if (!(scale > 0) || !std::isfinite(scale))
        return std::unexpected(offscreen_cairo_text(CAIRO_STATUS_INVALID_MATRIX));

    const int width = static_cast<int>(pixel_width);
    const int height = static_cast<int>(pixel_height);
    qel::CairoSurface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    if (cairo_status_t status = cairo_surface_status(surface.get()); status != CAIRO_STATUS_SUCCESS) {
        return std::unexpected(offscreen_cairo_text(status));
    }
    {
        qel::CairoContext cr(cairo_create(surface.get()));
        if (cairo_status_t status = cairo_status(cr.get()); status != CAIRO_STATUS_SUCCESS) {
            return std::unexpected(offscreen_cairo_text(status));
        }
        // The scale lives in the matrix, so the replay's own scale stays 1 and shadows are blurred in
        // user units that the matrix then enlarges with everything else.
        cairo_scale(cr.get(), scale, scale);
        DrawList list = qel_spec::lower_canvas(commands);
        qel_raster::replay_draw_list(cr.get(), list.ops, list.strings, 1);
        if (cairo_status_t status = cairo_status(cr.get()); status != CAIRO_STATUS_SUCCESS) {
            return std::unexpected(offscreen_cairo_text(status));
        }
    }
    cairo_surface_flush(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    if (stride < 0) return std::unexpected(std::string("number too small to fit in target type"));
    const unsigned char* data = cairo_image_surface_get_data(surface.get());
    if (data == nullptr) return std::unexpected(offscreen_cairo_text(CAIRO_STATUS_NULL_POINTER));

    // The texture keeps a copy, so the surface goes with this call. GDK's default memory format is
    // cairo's premultiplied ARGB32 in native byte order.
    const gsize length = static_cast<gsize>(stride) * static_cast<gsize>(height);
    qel::GBytesHandle bytes(g_bytes_new(data, length));
    ObjectRef texture = ObjectRef::adopt(
        gdk_memory_texture_new(width, height, GDK_MEMORY_DEFAULT, bytes.get(), static_cast<gsize>(stride)));
    if (!texture) return std::unexpected(offscreen_cairo_text(CAIRO_STATUS_NO_MEMORY));
    ObjectRef pixbuf = ObjectRef::adopt(gdk_pixbuf_get_from_texture(texture.as<GdkTexture>()));
    return Pixels{std::move(texture), std::move(pixbuf)};
}

}  // namespace

RenderOutcome render_draw_list(std::uint64_t request_id, std::uint64_t image_id,
                               const qel_pieces::canvas::DrawCommands& commands, double width, double height,
                               double scale) {
    const auto [pixel_width, pixel_height] = qel_spec::scaled_pixel_size(width, height, scale);
    RenderOutcome outcome;
    if (auto pixels = rasterise(commands, scale, pixel_width, pixel_height)) {
        std::optional<ImageEntry> replaced =
            store_image(image_id, ImageEntry{std::move(pixels->pixbuf), std::move(pixels->texture),
                                             static_cast<double>(pixel_width), static_cast<double>(pixel_height), scale,
                                             qel_spec::ImageFormat::Unknown, true});
        replaced.reset();
        outcome = RenderedImage{pixel_width, pixel_height, scale};
    } else {
        outcome = std::unexpected(std::move(pixels.error()));
    }

    qel_core::image::DecodeAnswer answer = std::unexpected(qel_core::image::ImageError::Failed);
    if (outcome) {
        answer = qel_core::image::ImageInfo{static_cast<double>(outcome->pixel_width),
                                            static_cast<double>(outcome->pixel_height), outcome->scale,
                                            qel_spec::ImageFormat::Unknown, true};
    } else {
        // The core's answer carries only a code; the text is kept where a developer looks.
        QEL_LOG_WARN(kOffscreenLogTarget, "draw list {} not rendered: {}", request_id, outcome.error());
    }
    emit_event(qel_core::kAppTarget, native_event::draw_list_rendered(request_id, std::move(answer)));
    return outcome;
}

void render_boxed_draw_list(const qel_core::AnyValue& draw_list, qel_core::layout::Size size, double scale,
                            std::uint64_t key) {
    if (const auto* commands = draw_list.get_if<qel_pieces::canvas::DrawCommands>()) {
        (void)render_draw_list(key, key, *commands, size.width, size.height, scale);
        return;
    }
    QEL_LOG_WARN(kOffscreenLogTarget, "draw list {} not rendered: the request holds no draw commands", key);
    emit_event(qel_core::kAppTarget,
               native_event::draw_list_rendered(
                   key, qel_core::image::DecodeAnswer(std::unexpected(qel_core::image::ImageError::Failed))));
}

}  // namespace qel_toolkit_gtk
