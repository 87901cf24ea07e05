// Renders the home tile's board to the picture the home screen shows: the tile is the same still
// board at every start, and its several thousand small shapes took cairo longer to draw than the
// rest of the first home frame's tiles together. The board is drawn by the game's own drawing at the
// tile's size and replayed as a canvas replays it, at twice the scale.
//   matchthree_tile_art <output.png> <side in pixels of the tile> <scale>

#include <cairo.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "matchthree/screen.hpp"
#include "qel/cairo_handles.hpp"
#include "qel_spec/lower.hpp"
#include "qel_toolkit_gtk/replay.hpp"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <output.png> <side> <scale>\n", argv[0]);
        return 2;
    }
    const double side = std::strtod(argv[2], nullptr);
    const double scale = std::strtod(argv[3], nullptr);
    if (!(side >= 1 && side <= 4096 && scale >= 1 && scale <= 4)) {
        std::fprintf(stderr, "%s: a side of 1 to 4096 pixels and a scale of 1 to 4\n", argv[0]);
        return 2;
    }
    qel_pieces::canvas::Painter painter;
    matchthree::draw_tile(painter, side, side);
    const qel_spec::DrawList list = qel_spec::lower_canvas(painter.commands);
    const int pixels = static_cast<int>(side * scale);
    qel::CairoSurface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixels, pixels));
    cairo_surface_set_device_scale(surface.get(), scale, scale);
    {
        qel::CairoContext cr(cairo_create(surface.get()));
        qel_toolkit_gtk::replay_draw_list(cr.get(), list.ops, list.strings, scale);
        if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) {
            std::fprintf(stderr, "%s: %s\n", argv[0], cairo_status_to_string(cairo_status(cr.get())));
            return 1;
        }
    }
    cairo_surface_flush(surface.get());
    const cairo_status_t written = cairo_surface_write_to_png(surface.get(), argv[1]);
    if (written != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "%s: %s: %s\n", argv[0], argv[1], cairo_status_to_string(written));
        return 1;
    }
    return 0;
}
