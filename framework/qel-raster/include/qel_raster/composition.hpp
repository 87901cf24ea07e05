#pragma once
// A canvas's frame as pieces laid one over another, for a renderer that keeps what it was handed
// across frames: the pictures of kept layers (`LayerCache`) where the frame shows them as they
// are, and the frame's own pixels elsewhere, cut into the squares of a grid, each by the part of it
// that holds ink. A renderer that uploads a piece once and lays it again in later frames then
// uploads only what changed: a layer that only moved by whole pixels is the same picture at
// another place, and a square of the frame whose pixels are those of the frame before is the same
// piece again.
//
// The frame is drawn whole, as ever, and only then cut: a kept picture laid at rest on whole
// device pixels stands for the squares of the frame that hold its very pixels (nothing drawn over
// it there, nothing of what lies under it showing through), and those squares are left out of the
// frame's own pixels. A frame whose first record paints it whole in one opaque colour has that
// colour for ground, laid under every piece, and its own pixels of that colour are left to it. The
// pieces laid in order are therefore the frame to the pixel, whatever was kept, as a renderer that
// lays a picture over clear pixels copies it.

#include "qel/cairo_handles.hpp"
#include "qel_raster/draw_list.hpp"
#include "qel_raster/replay.hpp"

#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace qel_raster {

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
    // A kept picture: every pixel of the image is opaque. The frame's own pixels: every pixel of
    // `shown` is.
    bool opaque = false;
    // The frame's own pixels: the square of the frame's grid they lie in (`frame_square`), and
    // whether all of that square's pixels are those it had in the frame before (`FrameMemory`), so
    // that what the renderer made of them then serves again.
    int square = -1;
    bool unchanged = false;

    bool kept() const { return slot != nullptr; }
};

// A frame of `width` × `height` device pixels: its ground, if any (an opaque premultiplied ARGB32
// pixel laid over every pixel of the frame first), then its pieces, bottom first.
struct Composition {
    int width = 0, height = 0;
    std::optional<std::uint32_t> ground;
    std::vector<FramePiece> pieces;
};

// The frame's own pixels are handed by the squares of a grid of `kFrameSquare` pixels a side laid
// from the frame's corner, row by row; `frame_square` is the one that holds a frame pixel. Larger
// than 128: GTK's GL renderer packs each new texture of up to 128 pixels a side into a shared
// atlas, which cost the main thread of a board whose squares were mostly new each frame (sliding
// tiles) 9.6 ms a frame at 1920 × 1080 against 5.6 with squares of 129. Kept pictures are cut into
// squares of the same size (`kPictureSquare`).
inline constexpr int kFrameSquare = 256;
inline int frame_squares_across(int width) { return (width + kFrameSquare - 1) / kFrameSquare; }
inline int frame_square(int width, int x, int y) {
    return y / kFrameSquare * frame_squares_across(width) + x / kFrameSquare;
}

// What a canvas keeps of the frame it handed last, for the next: that frame's image as cut (its
// kept pictures' squares cleared), its ground, and, for each square of its grid, the part of it
// that held ink (empty: none) and whether that part was opaque. Compared with it, a square of the
// next frame that holds the same pixels is marked unchanged.
struct FrameMemory {
    struct Square {
        PixelRect ink;
        bool opaque = false;
    };
    qel::CairoSurface image;
    std::optional<std::uint32_t> ground;
    std::vector<Square> squares;
};

// Whether the list's first record paints every pixel of a frame of `width` × `height` device
// pixels opaque by itself: a fill of one colour without transparency over the whole canvas (a
// board's field), drawn before anything else could have changed where or how it paints. What a
// frame's image held before is then painted over, and the frame has that colour for ground.
bool paints_whole_frame_opaque(const DrawList& list, double scale, int width, int height);

// Replays the list onto `cr` as `replay_draw_list` does, then cuts the frame into pieces: the kept
// pictures the replay laid at rest on whole pixels, each by the squares of its own of
// `kPictureSquare` pixels a side (cut to what the frame shows of it) that hold its pixels unchanged
// in the frame, then the frame's own pixels elsewhere, by the part of each square of the frame's
// grid that holds ink (pixels neither clear nor the ground's), widened by a pixel of what it lies
// in where the square has one (so a piece shown scaled or between pixels blends its edge with the
// same neighbours the whole image would). The pictures' squares are cleared in `cr`'s target, which
// is the frame: an ARGB32 image surface, clear, or painted over whole by the list's first record
// when `opaque` tells so (`paints_whole_frame_opaque`; the frame then has its colour for ground).
// Given `memory`, the frame's squares are compared with the frame it holds, and it is made to hold
// this one; the target must then be another image than the one it holds.
inline constexpr int kPictureSquare = kFrameSquare;
Composition compose_draw_list(cairo_t* cr, const DrawList& list, double scale, LayerCache& layers, bool opaque = false,
                              FrameMemory* memory = nullptr);

// The ground and the pieces laid in order with cairo, over clear pixels of the frame's size: what a
// renderer that blends each piece over the ones before shows (GTK's cairo renderer does so to the
// pixel), where a piece marked opaque takes the place of what lies under it, as for a renderer
// handed only what such pieces leave uncovered (the GTK backend leaves out what they hide). A piece
// marked opaque that holds see-through pixels shows them so, not what a blend would show.
qel::CairoSurface flatten(const Composition& composition);

}  // namespace qel_raster
