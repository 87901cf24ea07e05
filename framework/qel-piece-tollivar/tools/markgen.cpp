// Renders an SVG file to a PNG file of the given square size: the build's step that turns the
// piece's authored artwork into the raster the settings show.
//
//   markgen <input.svg> <output.png> <pixels>

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: markgen <input.svg> <output.png> <pixels>\n");
        return 2;
    }
    const int pixels = std::atoi(argv[3]);
    GError* error = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_file(argv[1], &error);
    if (handle == nullptr) {
        std::fprintf(stderr, "markgen: %s\n", error != nullptr ? error->message : "cannot read the SVG");
        return 1;
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixels, pixels);
    cairo_t* context = cairo_create(surface);
    RsvgRectangle viewport{0, 0, static_cast<double>(pixels), static_cast<double>(pixels)};
    const bool drawn = rsvg_handle_render_document(handle, context, &viewport, &error) != FALSE;
    cairo_destroy(context);
    const bool written = drawn && cairo_surface_write_to_png(surface, argv[2]) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    g_object_unref(handle);
    if (!written) {
        std::fprintf(stderr, "markgen: %s\n", error != nullptr ? error->message : "cannot write the PNG");
        return 1;
    }
    return 0;
}
