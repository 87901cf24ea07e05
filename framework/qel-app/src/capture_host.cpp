#include "capture_host.hpp"

#include <gtk/gtk.h>

#include "qel/c_handle.hpp"
#include "qel/gobject_ref.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_toolkit_gtk/capture.hpp"

namespace qel_core::app {

namespace {

using qel::GBytesHandle;
using TextureHandle = qel::CHandle<GdkTexture, &g_object_unref>;

// PNG bytes of premultiplied RGBA rows.
std::expected<std::vector<std::uint8_t>, std::string> png_of(const qel_core::tree::CapturedImage& image) {
    if (image.width == 0 || image.height == 0) return std::unexpected(std::string("empty capture"));
    const gsize stride = static_cast<gsize>(image.width) * 4;
    GBytesHandle pixels(g_bytes_new(image.pixels.data(), image.pixels.size()));
    TextureHandle texture(gdk_memory_texture_new(static_cast<int>(image.width), static_cast<int>(image.height),
                                                 GDK_MEMORY_R8G8B8A8_PREMULTIPLIED, pixels.get(), stride));
    if (!texture) return std::unexpected(std::string("no texture for the capture"));
    GBytesHandle png(gdk_texture_save_to_png_bytes(texture.get()));
    if (!png) return std::unexpected(std::string("the capture could not be encoded"));
    gsize size = 0;
    const auto* data = static_cast<const std::uint8_t*>(g_bytes_get_data(png.get(), &size));
    return std::vector<std::uint8_t>(data, data + size);
}

class GtkCaptureHost final : public qel_script::CaptureHost {
public:
    explicit GtkCaptureHost(qel_toolkit_gtk::GtkToolkit& toolkit) : toolkit_(toolkit) {}

    std::expected<Readiness, std::string> readiness(std::uint32_t request) override {
        qel_toolkit_gtk::CaptureWait wait = qel_toolkit_gtk::capture_after_paint(toolkit_, nullptr, request);
        if (const auto* error = std::get_if<std::string>(&wait)) return std::unexpected(*error);
        if (std::holds_alternative<qel_toolkit_gtk::CapturePainted>(wait)) return Readiness::Painted;
        return Readiness::Waiting;
    }

    std::expected<std::vector<std::uint8_t>, std::string> capture_png() override {
        qel_core::tree::CaptureResult captured = qel_toolkit_gtk::capture_main_window(toolkit_);
        if (!captured) return std::unexpected(captured.error());
        return png_of(*captured);
    }

    // The tree paints the window first and answers "waiting for a paint" until it has.
    std::expected<std::optional<std::vector<std::uint8_t>>, std::string> capture_window_png(qel_core::NodeId root,
                                                                                            std::uint32_t) override {
        qel_core::tree::CaptureResult captured = qel_core::tree::capture_after_paint(root);
        if (!captured) {
            if (captured.error() == "waiting for a paint") return std::nullopt;
            return std::unexpected(captured.error());
        }
        std::expected<std::vector<std::uint8_t>, std::string> png = png_of(*captured);
        if (!png) return std::unexpected(png.error());
        return std::move(*png);
    }

private:
    qel_toolkit_gtk::GtkToolkit& toolkit_;
};

}  // namespace

std::shared_ptr<qel_script::CaptureHost> gtk_capture_host(qel_toolkit_gtk::GtkToolkit& toolkit) {
    return std::make_shared<GtkCaptureHost>(toolkit);
}

}  // namespace qel_core::app
