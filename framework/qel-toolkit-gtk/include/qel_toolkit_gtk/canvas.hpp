#pragma once
// A canvas's display list lives in the per-thread canvas table, keyed by its QelCanvas; the canvas's
// draw function copies it out and replays it with cairo on the next frame.

#include "qel_toolkit_gtk/draw_list.hpp"
#include "qel_raster/composition.hpp"
#include "qel_pieces/draw.hpp"

#include <gtk/gtk.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace qel_toolkit_gtk {

// The raster's replay under the backend's name, as the list it replays has one (draw_list.hpp).
using qel_raster::replay_draw_list;

// Lowers the canvas piece's commands (theme colours resolved now), stores the list and queues a
// redraw of the canvas.
void set_canvas_commands(GtkWidget* canvas, const qel_pieces::canvas::DrawCommands& commands);
// Stores a list for the canvas, dropping the one it replaces, and queues a redraw.
void store_canvas_draw_list(GtkWidget* canvas, DrawList list);
// The canvas's list, none before one was stored.
std::shared_ptr<const DrawList> canvas_draw_list(GtkWidget* canvas);

// The draw function of every QelCanvas.
void canvas_draw_func(GtkDrawingArea* area, cairo_t* cr, int width, int height, gpointer data);
// The body of the draw function: the list replayed at max(capture scale, the widget's scale factor
// where factors below 2 count as 1).
void draw_canvas(GtkWidget* canvas, cairo_t* cr);

// Paints a QelCanvas: its list replayed as pieces (`qel_raster::compose_draw_list`) at the drawing
// scale and appended in order on whole pixels: the colour the list's first record paints the whole
// canvas in, if it does, then each kept layer's picture by textures of its squares made once and
// handed again while the picture is kept (GTK keeps them uploaded), and the rest of the frame square
// by square, each square by a texture of the part of it that holds ink, the same texture again while
// the square's pixels stay the same. A canvas redraws only when its list changes, so the textures
// are what the frames between two lists show; drawing straight to pixels keeps no copy of every path
// and image the list names, which drawing through the toolkit's cairo node would (it records the
// calls and replays them when the frame is rendered).
// A canvas that lies wholly outside the scroll view it is in paints nothing, and one at its edge is
// first painted only where the view shows it: a grid of drawn tiles below the fold would otherwise
// be painted whole before the first frame. While the main window's first frame is still to show,
// one at the edge waits for that frame and is painted right after it. Either is painted whole as
// soon as anything may have shown more of it (see `redraw_culled_canvases`).
void snapshot_canvas(GtkWidget* canvas, GtkSnapshot* snapshot);
// Queues a redraw of every canvas left unpainted outside its scroll view, each of which paints or is
// left out again when next drawn. Called whenever a scroll view scrolls or changes its extent and
// whenever a view is moved, since any of these can bring such a canvas into view without changing
// its size (and so without the toolkit drawing it anew).
void redraw_culled_canvases();

// The process-wide capture scale: `QEL_CAPTURE_SCALE` when valid, read once; else 1.
double capture_scale();

}  // namespace qel_toolkit_gtk
