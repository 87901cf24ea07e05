#include "gamekit/sprites.hpp"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <expected>
#include <memory>
#include <utility>

#include "qel/cairo_handles.hpp"
#include "qel/gobject_ref.hpp"
#include "qel/saturating.hpp"
#include "qel/svg_library.hpp"
#include "qel_async/blocking.hpp"
#include "qel_core/tasks/blocking_wait.hpp"
#include "qel_core/tasks/local_tasks.hpp"
#include "qel_spec/assets.hpp"

namespace gamekit::sprites {
namespace {

namespace present = qel_core::present;
namespace image = qel_core::image;

constexpr std::uint32_t kBucketPixels = 64;
constexpr std::uint32_t kMaxBuckets = 16;

// The shadow's colour; its alpha comes from the artwork.
constexpr std::uint32_t kShadowRed = 23;
constexpr std::uint32_t kShadowGreen = 35;
constexpr std::uint32_t kShadowBlue = 54;

// Sharper than the display would need, so a sprite stays crisp on dense screens and under zoom
// animations; bucketed so that a sprite whose size changes every frame renders at most 16 times.
std::uint32_t raster_width(double display_width) {
    double steps = std::ceil(display_width * 3.0 / 64.0);
    std::uint32_t n = qel::saturating_cast<std::uint32_t>(std::fmax(steps, 0.0));
    return kBucketPixels * std::min(n, kMaxBuckets);
}

struct RenderRequest {
    std::string path;
    SpriteStyle style;
    std::uint32_t tint;
    std::uint32_t width;
    ImageSignal image;
};

// Runs on the UI thread; only the rasterising leaves it. Every early return leaves the image as it
// was, so a failed render never blanks a smaller image already shown.
present::Future<> render_task(RenderRequest request) {
    std::optional<qel_spec::AssetBytes> asset = qel_spec::read_asset(request.path);
    if (!asset) co_return;
    // The worker gets bytes of its own: the asset's mapping goes away with this task, which may be
    // cancelled while the worker still reads.
    std::vector<std::uint8_t> svg(asset->data(), asset->data() + asset->size());
    auto job = present::wait_blocking(
        qel_async::spawn_blocking_task([svg = std::move(svg), style = request.style, tint = request.tint,
                                        width = request.width] { return render_svg(svg, style, tint, width); }));
    std::optional<std::optional<std::vector<std::uint8_t>>> rendered = co_await job;
    if (!rendered || !*rendered) co_return;
    image::DecodeBytes decode =
        image::new_source(std::make_shared<const std::vector<std::uint8_t>>(std::move(**rendered)));
    std::expected<image::Image, image::ImageError> decoded = co_await decode;
    if (!decoded) co_return;
    request.image.set(std::move(*decoded));
}

present::Future<> load_task(std::string path, ImageSignal signal) {
    std::optional<qel_spec::AssetBytes> asset = qel_spec::read_asset(path);
    if (!asset) co_return;
    image::DecodeBytes decode = image::new_source(
        std::make_shared<const std::vector<std::uint8_t>>(asset->data(), asset->data() + asset->size()));
    std::expected<image::Image, image::ImageError> decoded = co_await decode;
    if (!decoded) co_return;
    signal.set(std::move(*decoded));
}

// --- rasterising ----------------------------------------------------------------------------------

// The error a call reported is not needed: released, and the slot made ready for the next call.
void clear_error(GError*& error) { qel::GErrorHandle released(std::exchange(error, nullptr)); }

qel::ObjectRef parse(const qel::SvgLibrary& library, std::span<const std::uint8_t> svg, SpriteStyle style,
                     std::uint32_t tint) {
    GError* error = nullptr;
    qel::ObjectRef handle = qel::ObjectRef::adopt(library.new_from_data(svg.data(), svg.size(), &error));
    clear_error(error);
    if (!handle) return {};
    if (style == SpriteStyle::Tinted) {
        // A user style sheet sets the root's colour, which `currentColor` paints inherit. The
        // handle must be loaded first: the sheet re-cascades the parsed document.
        char css[64];
        int length = std::snprintf(css, sizeof css, "svg { color: #%06x; }", static_cast<unsigned>(tint));
        if (length < 0 || static_cast<std::size_t>(length) >= sizeof css) return {};
        bool applied = library.set_stylesheet(handle.as<RsvgHandle>(), reinterpret_cast<const guint8*>(css),
                                              static_cast<gsize>(length), &error);
        clear_error(error);
        if (!applied) return {};
    }
    return handle;
}

// The document's size in user units: its width and height when they resolve to pixels, else its
// viewBox (a document sized in percentages scales its viewBox to whatever it is drawn into).
std::optional<std::pair<double, double>> document_size(const qel::SvgLibrary& library, RsvgHandle* handle) {
    double width = 0;
    double height = 0;
    if (library.intrinsic_size_in_pixels(handle, &width, &height)) return std::pair{width, height};
    gboolean has_viewbox = FALSE;
    RsvgRectangle viewbox{};
    library.intrinsic_dimensions(handle, nullptr, nullptr, nullptr, nullptr, &has_viewbox, &viewbox);
    if (has_viewbox) return std::pair{viewbox.width, viewbox.height};
    return std::nullopt;
}

std::uint32_t shadow_channel(std::uint32_t channel, std::uint32_t alpha) {
    std::uint32_t scaled = channel * alpha + 128;
    return (scaled + (scaled >> 8)) >> 8;
}

// Pixels are cairo's native-endian premultiplied ARGB words.
void make_shadow(cairo_surface_t* surface, int width, int height) {
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < width; ++x) {
            std::uint32_t alpha = row[x] >> 24;
            std::uint32_t faded = (22 * alpha + 50) / 100;
            row[x] = faded << 24 | shadow_channel(kShadowRed, faded) << 16 | shadow_channel(kShadowGreen, faded) << 8 |
                     shadow_channel(kShadowBlue, faded);
        }
    }
    cairo_surface_mark_dirty(surface);
}

cairo_status_t append_png(void* closure, const unsigned char* data, unsigned int length) {
    // Called from inside cairo: nothing may be thrown through it.
    try {
        auto& png = *static_cast<std::vector<std::uint8_t>*>(closure);
        png.insert(png.end(), data, data + length);
        return CAIRO_STATUS_SUCCESS;
    } catch (...) {
        return CAIRO_STATUS_WRITE_ERROR;
    }
}

}  // namespace

// --- Sprite ---------------------------------------------------------------------------------------

Sprite::Sprite(std::string path, SpriteStyle style, std::uint32_t tint)
    : path_(std::move(path)), style_(style), tint_(tint), image_(std::optional<image::Image>()) {}

Sprite::Sprite(Sprite&& other) noexcept
    : path_(std::move(other.path_)),
      style_(other.style_),
      tint_(other.tint_),
      image_(other.image_),
      pending_render_(std::exchange(other.pending_render_, std::nullopt)),
      rendered_width_(other.rendered_width_) {}

Sprite& Sprite::operator=(Sprite&& other) noexcept {
    if (this != &other) {
        cancel_render();
        path_ = std::move(other.path_);
        style_ = other.style_;
        tint_ = other.tint_;
        image_ = other.image_;
        pending_render_ = std::exchange(other.pending_render_, std::nullopt);
        rendered_width_ = other.rendered_width_;
    }
    return *this;
}

Sprite::~Sprite() { cancel_render(); }

std::optional<image::Image> Sprite::image(double display_width) {
    std::uint32_t bucket = raster_width(display_width);
    if (bucket > rendered_width_) {
        cancel_render();
        rendered_width_ = bucket;
        present::TaskId id = present::spawn(render_task(RenderRequest{path_, style_, tint_, bucket, image_}));
        // 0: the executor is gone, nothing to cancel later.
        if (id != 0) pending_render_ = id;
    }
    return image_.get();
}

void Sprite::cancel_render() {
    // A finished task's id is no longer known to the executor, so forgetting it is harmless.
    if (std::optional<present::TaskId> pending = std::exchange(pending_render_, std::nullopt)) {
        present::forget(*pending);
    }
}

ImageSignal load_image(std::string path) {
    ImageSignal signal(std::optional<image::Image>{});
    present::spawn(load_task(std::move(path), signal));
    return signal;
}

std::optional<std::vector<std::uint8_t>> render_svg(std::span<const std::uint8_t> svg, SpriteStyle style,
                                                    std::uint32_t tint, std::uint32_t width) {
    const qel::SvgLibrary* library = qel::svg_library();
    if (library == nullptr) return std::nullopt;
    qel::ObjectRef handle = parse(*library, svg, style, tint);
    if (!handle) return std::nullopt;
    std::optional<std::pair<double, double>> size = document_size(*library, handle.as<RsvgHandle>());
    if (!size) return std::nullopt;
    auto [document_width, document_height] = *size;

    float scale = static_cast<float>(width) / static_cast<float>(document_width);
    std::uint32_t height = qel::saturating_cast<std::uint32_t>(
        std::ceil(static_cast<double>(static_cast<float>(document_height) * scale)));
    // cairo's own limit on an image surface's sides.
    constexpr std::uint32_t kMaxSide = 32767;
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide) return std::nullopt;
    int pixels_wide = static_cast<int>(width);
    int pixels_high = static_cast<int>(height);

    qel::CairoSurface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixels_wide, pixels_high));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return std::nullopt;
    {
        qel::CairoContext context(cairo_create(surface.get()));
        cairo_scale(context.get(), scale, scale);
        RsvgRectangle viewport{0, 0, document_width, document_height};
        GError* error = nullptr;
        bool drawn = library->render_document(handle.as<RsvgHandle>(), context.get(), &viewport, &error);
        clear_error(error);
        if (!drawn || cairo_status(context.get()) != CAIRO_STATUS_SUCCESS) return std::nullopt;
    }
    if (style == SpriteStyle::Shadow) make_shadow(surface.get(), pixels_wide, pixels_high);

    std::vector<std::uint8_t> png;
    if (cairo_surface_write_to_png_stream(surface.get(), append_png, &png) != CAIRO_STATUS_SUCCESS) {
        return std::nullopt;
    }
    return png;
}

}  // namespace gamekit::sprites
