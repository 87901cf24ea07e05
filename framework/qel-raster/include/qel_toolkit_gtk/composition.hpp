#pragma once
// A canvas's frame as pieces laid one over another, for a renderer that keeps pictures across
// frames: the pictures of kept layers (`LayerCache`) handed as they are, and between and around
// them the pixels drawn anew, cut to the bands that hold ink. A renderer that uploads a picture
// once and lays it again in later frames then uploads only what was drawn anew; a layer that only
// moved by whole pixels is the same picture at another place.
//
// Only a picture that the replay lays exactly as a renderer blends a picture is handed: at rest on
// whole device pixels, under the plain blend, through one rectangle of whole pixels or no clip, at
// the list's top (not within a group the list blends otherwise, nor inside another layer). Every
// other layer is laid into the pixels drawn anew, as the whole frame's replay lays it.

#include "qel/cairo_handles.hpp"
#include "qel_toolkit_gtk/draw_list.hpp"
#include "qel_toolkit_gtk/replay.hpp"

#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace qel_toolkit_gtk {

// A stretch of an image's rows that holds ink, and the columns the ink spans within them, in
// pixels: [top, bottom) x [left, right).
struct InkBand {
    int top = 0, bottom = 0, left = 0, right = 0;
    friend bool operator==(const InkBand&, const InkBand&) = default;
};
// The bands of a premultiplied 32-bit image that hold ink (any pixel not fully transparent), top
// first and apart: runs of inked rows, those fewer than 16 empty rows apart joined, each widened by
// a pixel of transparency where the image has one (so a band shown scaled or between pixels blends
// its edge with the same transparent neighbours the whole image would). At most 8: beyond that the
// closest are joined. A canvas hands a frame to GTK as these bands.
std::vector<InkBand> ink_bands(const std::uint8_t* data, std::size_t stride, int width, int height);

// Device pixels [x, x + width) × [y, y + height).
struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// What a renderer keeps made of a kept picture (its texture), held for as long as the picture is
// kept and let go with it; empty until the renderer first hangs something on it.
struct KeptPictureSlot {
    std::shared_ptr<void> held;
};

// One piece of a frame: an ARGB32 image (premultiplied) whose pixel (0, 0) lies on the frame's
// device pixel (`at.x`, `at.y`), of which the frame pixels `shown` (within `at`) are laid over the
// pieces before it.
struct FramePiece {
    qel::CairoSurface pixels;
    PixelRect at;
    PixelRect shown;
    // A kept layer's picture (never written while it is kept): what the renderer made of it is kept
    // here. Null for pixels drawn anew this frame.
    std::shared_ptr<KeptPictureSlot> slot;
    // Every pixel of the image is opaque.
    bool opaque = false;
    // A layer's picture, kept or drawn for this frame alone (a layer met for the first time),
    // rather than pixels drawn outside any layer.
    bool layer = false;

    bool kept() const { return slot != nullptr; }
};

// A frame of `width` × `height` device pixels, its pieces bottom first.
struct Composition {
    int width = 0, height = 0;
    std::vector<FramePiece> pieces;
    // How many times the pixels drawn so far were cut out into pieces of their own, for a picture
    // handed over them: each cut reads the frame's image once.
    int cuts = 0;
};

// Replays the list onto `cr` as `replay_draw_list` does, with the kept layers that can be (above)
// handed as pieces instead of laid. `cr`'s target is the frame: an ARGB32 image surface, clear (or
// painted over whole by the list's first record). Where a picture is handed over pixels drawn
// before it, those are cut out of the image into pieces of their own (at most `kMostCuts` a frame;
// past them pictures are laid into the image); what the image holds at the end is the last piece,
// cut to its inked bands. `opaque` tells that the image holds no clear pixel at the end (the list
// paints it whole), when it is handed whole, as one piece, rather than by its bands.
inline constexpr int kMostCuts = 3;
Composition compose_draw_list(cairo_t* cr, const DrawList& list, double scale, LayerCache& layers, bool opaque = false);

// The pieces laid in order with cairo, over clear pixels of the frame's size: what a renderer that
// blends each piece over the ones before shows (GTK's cairo renderer does so to the pixel).
qel::CairoSurface flatten(const Composition& composition);

}  // namespace qel_toolkit_gtk
