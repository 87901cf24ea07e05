#pragma once
// Game art drawn from assets. A `Sprite` turns an SVG asset into a raster image sized for how large
// the game draws it: rasterising runs on the blocking worker pool, and the finished image arrives
// through a reactive signal, so the draw effect that asked for it runs again by itself. `load_image`
// does the same for raster assets, without sizes or styles.
//
// Nothing here reports failures: a missing asset, an SVG that does not parse or an image that does
// not decode leaves the image empty, and what to draw meanwhile is the caller's choice.

#include "qel_core/tasks/future.hpp"
#include "qel_core/environment/image.hpp"
#include "qel_reactive/signal.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace gamekit::sprites {

// How the artwork is recoloured; the values are fixed.
enum class SpriteStyle : std::int32_t {
    // As drawn in the SVG.
    Plain = 0,
    // Rendered with the document's current colour (`currentColor`) set to the tint.
    Tinted = 1,
    // A soft silhouette: every pixel becomes rgb(23, 35, 54) at 22 % of its alpha.
    Shadow = 2,
};

using ImageSignal = qel_reactive::Signal<std::optional<qel_core::image::Image>>;

// One SVG asset as the game draws it. Lives on the UI thread inside an owner scope; its image
// signal belongs to the owner current at construction. Dropping the sprite cancels its render.
class Sprite {
public:
    // `tint` is 0xRRGGBB and only read by `SpriteStyle::Tinted`. Nothing is rendered until `image`
    // asks for a size.
    Sprite(std::string path, SpriteStyle style, std::uint32_t tint);
    Sprite(Sprite&& other) noexcept;
    Sprite& operator=(Sprite&& other) noexcept;
    Sprite(const Sprite&) = delete;
    Sprite& operator=(const Sprite&) = delete;
    ~Sprite();

    // The image delivered last (read tracked, so a draw effect re-runs when a new one arrives).
    // When `display_width` needs a larger raster than any asked for before, a render of that size
    // starts in the background and replaces a render still in progress; meanwhile the smaller image
    // stays. Rasters are three times the display width, in steps of 64 pixels up to 1024, and never
    // shrink; a width that is not positive asks for nothing.
    std::optional<qel_core::image::Image> image(double display_width);

    // Drops the render in progress, if any: a job not yet started never runs, the result of one
    // already running is thrown away. The image delivered so far stays.
    void cancel_render();

private:
    std::string path_;
    SpriteStyle style_;
    std::uint32_t tint_;
    ImageSignal image_;
    std::optional<qel_core::present::TaskId> pending_render_;
    std::uint32_t rendered_width_ = 0;
};

// A signal, created under the current owner, that receives the decoded raster asset. It stays empty
// when the asset is missing or does not decode. The load cannot be cancelled.
ImageSignal load_image(std::string path);

// Rasterises an SVG document `width` pixels wide, its height following the document's aspect
// ratio, recoloured as `style` says, and encodes it as PNG. Nothing when the document does not
// parse, has no usable size, the pixmap cannot be made (a zero or too large size) or encoding fails.
// Pure, so it runs on any thread.
std::optional<std::vector<std::uint8_t>> render_svg(std::span<const std::uint8_t> svg, SpriteStyle style,
                                                    std::uint32_t tint, std::uint32_t width);

}  // namespace gamekit::sprites
