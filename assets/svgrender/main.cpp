// svgrender <input.svg> <output.png> <width> <height>
//
// Renders an SVG source to a PNG of exactly the given size: the build's art step, which turns the
// authored sprite sheets into the raster files the games read. The document is scaled to fill the
// image; a source whose view box has another shape is refused, because its frames would land off the
// grid the game cuts the sheet by. The PNG is written beside its final name and then renamed, so an
// interrupted build never leaves half a sheet behind.

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace {

struct HandleRelease {
    void operator()(RsvgHandle* handle) const { g_object_unref(handle); }
};
struct SurfaceRelease {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextRelease {
    void operator()(cairo_t* context) const { cairo_destroy(context); }
};
struct ErrorRelease {
    void operator()(GError* error) const { g_error_free(error); }
};

// A size of 1 to 16384 pixels; none for anything else.
std::optional<int> pixels(std::string_view text) {
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 1 || value > 16384) return std::nullopt;
    return value;
}

int fail(const std::string& message) {
    std::fprintf(stderr, "svgrender: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: svgrender <input.svg> <output.png> <width> <height>\n");
        return 2;
    }
    const std::string input = argv[1];
    const std::filesystem::path output = argv[2];
    const std::optional<int> width = pixels(argv[3]);
    const std::optional<int> height = pixels(argv[4]);
    if (!width || !height) return fail("the size must be two whole numbers of pixels from 1 to 16384");

    GError* raw_error = nullptr;
    std::unique_ptr<RsvgHandle, HandleRelease> handle(rsvg_handle_new_from_file(input.c_str(), &raw_error));
    std::unique_ptr<GError, ErrorRelease> error(raw_error);
    if (!handle) return fail(input + ": " + (error ? error->message : "cannot read the SVG"));

    gboolean has_width = FALSE, has_height = FALSE, has_view_box = FALSE;
    RsvgLength intrinsic_width{}, intrinsic_height{};
    RsvgRectangle view_box{};
    rsvg_handle_get_intrinsic_dimensions(handle.get(), &has_width, &intrinsic_width, &has_height, &intrinsic_height,
                                         &has_view_box, &view_box);
    if (!has_view_box || view_box.width <= 0 || view_box.height <= 0) {
        return fail(input + ": the sheet needs a viewBox, which fixes the grid its frames are drawn on");
    }
    // Half a pixel of the output either way: more would shift the last frame of a row off its cell.
    const double expected_height = view_box.height * *width / view_box.width;
    if (std::abs(expected_height - *height) > 0.5) {
        return fail(input + ": its viewBox is " + std::to_string(view_box.width) + " by " +
                    std::to_string(view_box.height) + ", which does not scale to " + argv[3] + " by " + argv[4]);
    }

    std::unique_ptr<cairo_surface_t, SurfaceRelease> surface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, *width, *height));
    std::unique_ptr<cairo_t, ContextRelease> context(cairo_create(surface.get()));
    const RsvgRectangle viewport{0, 0, static_cast<double>(*width), static_cast<double>(*height)};
    raw_error = nullptr;
    const bool drawn = rsvg_handle_render_document(handle.get(), context.get(), &viewport, &raw_error) != FALSE;
    error.reset(raw_error);
    if (!drawn) return fail(input + ": " + (error ? error->message : "cannot render the SVG"));
    context.reset();
    cairo_surface_flush(surface.get());

    std::error_code file_error;
    std::filesystem::create_directories(output.parent_path(), file_error);
    if (file_error) return fail(output.parent_path().string() + ": " + file_error.message());
    const std::filesystem::path partial = std::filesystem::path(output).concat(".partial");
    if (cairo_surface_write_to_png(surface.get(), partial.c_str()) != CAIRO_STATUS_SUCCESS) {
        std::filesystem::remove(partial, file_error);
        return fail(partial.string() + ": cannot write the PNG");
    }
    std::filesystem::rename(partial, output, file_error);
    if (file_error) {
        std::filesystem::remove(partial, file_error);
        return fail(output.string() + ": cannot write the PNG");
    }
    return 0;
}
