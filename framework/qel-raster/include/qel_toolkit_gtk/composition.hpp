#pragma once
// A canvas's frame as pieces laid one over another, for a renderer that keeps pictures across
// frames: the pictures of kept layers (`LayerCache`) where the frame shows them as they are, and
// the frame's own pixels elsewhere, cut to the bands that hold ink. A renderer that uploads a
// picture once and lays it again in later frames then uploads only the rest; a layer that only
// moved by whole pixels is the same picture at another place.
//
// The frame is drawn whole, as ever, and only then cut: a kept picture laid at rest on whole
// device pixels stands for the squares of the frame that hold its very pixels (nothing drawn over
// it there, nothing of what lies under it showing through), and those squares are left out of the
// frame's own pixels. The pieces laid in order are therefore the frame to the pixel, whatever was
// kept, as a renderer that lays a picture over clear pixels copies it.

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

    bool kept() const { return slot != nullptr; }
};

// A frame of `width` × `height` device pixels, its pieces bottom first.
struct Composition {
    int width = 0, height = 0;
    std::vector<FramePiece> pieces;
};

// Replays the list onto `cr` as `replay_draw_list` does, then cuts the frame into pieces: the kept
// pictures the replay laid at rest on whole pixels, each by the squares of its own of
// `kPictureSquare` pixels a side (cut to what the frame shows of it) that hold its pixels unchanged
// in the frame, and the frame's own pixels elsewhere, by their inked bands. Those squares are
// cleared in `cr`'s target, which is the frame: an ARGB32 image surface, clear (or painted over
// whole by the list's first record, when `opaque` tells that it holds no clear pixel at the end,
// and is handed whole if no picture stands for any of it).
inline constexpr int kPictureSquare = 128;
Composition compose_draw_list(cairo_t* cr, const DrawList& list, double scale, LayerCache& layers, bool opaque = false);

// The pieces laid in order with cairo, over clear pixels of the frame's size: what a renderer that
// blends each piece over the ones before shows (GTK's cairo renderer does so to the pixel).
qel::CairoSurface flatten(const Composition& composition);

}  // namespace qel_toolkit_gtk
