#pragma once
// Images turned, squashed or placed between pixels, composited onto an image target without
// pixman's general path. pixman samples such an image through its generic affine fetcher (over a
// hundred instructions a pixel for a bilinear sample, several hundred for the box filter cairo
// picks for an image shown at under three quarters of its size) and then combines the fetched row
// with the mask and the target in passes of their own; a board of thirty turning cards or a
// hundred and sixty tilted fruit spent most of its frame there. Here each pixel of the shape's
// coverage is sampled, weighed by its coverage and laid over the target in one pass, with the
// arithmetic pixman uses for each step, so the pixels are cairo's within a step of rounding.

#include <cairo.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "qel/cairo_handles.hpp"

namespace qel_raster::detail {

// A rectangle of an image surface's pixels, [x0, x1) by [y0, y1): sampling never reads beyond it,
// and takes its edge pixels again for points outside it (a sprite-sheet tile takes nothing of its
// neighbours).
// `padded`: the pixels one beyond each side of the rectangle hold its edge pixels again (a copy
// made by padded_copy), so that a sample reaching past an edge reads them as they lie rather
// than taking the edge pixels again itself.
struct PixelBounds {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool padded = false;
    friend bool operator==(const PixelBounds&, const PixelBounds&) = default;
};

// The part `bounds` of an ARGB32 or RGB24 image surface reduced 2^level_x times across and
// 2^level_y times down: each pixel is the average of the block of the part's pixels it covers,
// the part's edge pixels taken again where a block reaches past it. Its size is the part's divided
// by the two factors, rounded up. Null when the part is empty, the surface is of another kind or
// cairo cannot make the copy.
qel::CairoSurface reduced_copy(cairo_surface_t* image, PixelBounds bounds, int level_x, int level_y);

// The part `bounds` of an ARGB32 or RGB24 image surface as an ARGB32 surface one pixel larger on
// every side, that pixel its nearest edge pixel again: sampled through PixelBounds{1, 1, width + 1,
// height + 1, true}, it shows what the part itself shows. Null when the part is empty, the surface
// is of another kind or cairo cannot make the copy.
qel::CairoSurface padded_copy(cairo_surface_t* image, PixelBounds bounds);

// How often an image is reduced along one of its axes for a draw that shows one of its pixels over
// `shown` device pixels along it: as often as leaves the copy at least as large as it is shown, at
// most `most` times. A copy is then sampled at between half and all of its size, which a bilinear
// sample covers without skipping pixels.
int reductions_for(double shown, int most);

// Composites `image` (ARGB32 or RGB24, premultiplied as cairo keeps it) over the context's image
// target through the coverage of the current path, at `alpha`: each pixel the path covers takes
// the bilinear sample of the image at its centre, `to_image` mapping user space to the image's
// pixels, kept within `bounds`. The path is used up. False, with the path and the context as
// they were, where the fast path does not apply and cairo is to draw: a target that is not an
// ARGB32 image at whole device offsets, an operator other than OVER, antialiasing other than the
// default, a clip that is not made of rectangles on whole pixels, a box too large for a mask.
// An unturned draw of a padded copy (whose pixels do not change) whose box lies wholly within the
// clip and the target, at a place within a pixel met twice before for that copy with the same
// size, opacity and sample points, is laid from the pixels sampled the second time, kept with the
// copy: the bytes are the same. The path must then be the image's rectangle, as every caller's is.
bool composite_image_through_coverage(cairo_t* cr, cairo_surface_t* image, PixelBounds bounds,
                                      const cairo_matrix_t& to_image, double alpha);

// The image a context draws on, where drawing straight into its pixels gives what cairo would: an
// ARGB32 image under the plain blend (OVER, default antialiasing) at a whole-pixel device offset.
// Its device scale and offset come with it. False where any of that does not hold.
// No target is one while the canvas's own pixel writers are declined (see use_pixel_writers).
struct PixelTarget {
    cairo_surface_t* surface = nullptr;
    double scale_x = 1, scale_y = 1, offset_x = 0, offset_y = 0;
};
bool plain_pixel_target(cairo_t* cr, PixelTarget& target);

// Whether the canvas writes shapes and images straight into an image's pixels where it can, as it
// does unless told otherwise. use_pixel_writers(false) declines every such writer in this process
// (the fills, polygons, rounds, lines and images laid here, and the fills through a coverage of
// their own), so that cairo draws every shape and the two pictures can be compared; it returns
// whether they were in use. Every writer asks plain_pixel_target, or this, before it writes.
// Inline, as plain_pixel_target asks it for every shape and image drawn.
inline std::atomic<bool> pixel_writers_in_use{true};
inline bool pixel_writers_on() { return pixel_writers_in_use.load(std::memory_order_relaxed); }
bool use_pixel_writers(bool on);
// The clip as the target's memory pixels it leaves, [box[0], box[2]) across and [box[1], box[3])
// down; false unless it is one rectangle on whole pixels, or none, which leaves none. `ctm` is the
// context's matrix, put back once the clip is read under the identity.
bool clip_on_target_pixels(cairo_t* cr, const PixelTarget& on, const cairo_matrix_t& ctm, std::array<int, 4>& box);

// One row of a path's coverage: `bytes[i]` is the coverage of the memory pixel (left + i, y), for
// i in [first, end); the row's other pixels are not covered.
struct CoverageRow {
    int y = 0, left = 0, first = 0, end = 0;
    const unsigned char* bytes = nullptr;
};
using CoverageRowSink = void (*)(void* context, const CoverageRow& row);

// The coverage of the current path within the memory pixels [x0, x1) × [y0, y1) of `on`'s target
// at opacity `alpha` (a byte, as a fill at that opacity writes a mask): each pixel the area of the
// outline within it, handed to `sink` row by row, top to bottom, with no mask of the whole shape
// written or read. Where the outline's edges cross a pixel this departs from cairo's coverage,
// which reads the outline on a grid of fifteen rows a pixel, by up to a grid row (seventeen steps),
// most pixels by a step or none; inside and outside it is cairo's. The path must be one convex
// outline (a rectangle at any turn); for any other, false, with nothing handed. The path is left
// as it was. Defined with the canvas's exact-area fill (replay_rounds.cpp).
bool cover_outline_rows(cairo_t* cr, const PixelTarget& on, int x0, int y0, int x1, int y1, unsigned alpha,
                        CoverageRowSink sink, void* context);
template <class Sink>
bool cover_outline_rows(cairo_t* cr, const PixelTarget& on, int x0, int y0, int x1, int y1, unsigned alpha,
                        Sink& sink) {
    return cover_outline_rows(
        cr, on, x0, y0, x1, y1, alpha,
        [](void* context, const CoverageRow& row) { (*static_cast<Sink*>(context))(row); }, &sink);
}

// Whether this process runs the sampler's wide loop (AVX2, as wide_loops() chooses), which lays
// four pixels where the baseline x86-64 loop lays two, and lays a kept placement's edges eight
// pixels at a time where the baseline lays four, with the same bytes. use_wide_sampling(false)
// keeps to the baseline loop, so that the two can be compared, and returns whether the wide one was
// in use; use_wide_sampling(true) takes the wide one again only where the process runs it.
bool wide_sampling_supported();
bool use_wide_sampling(bool wide);

// A run of image draws one after another onto one target under one clip (the sprites of a trail),
// each at its place in user space under the matrix `base`, unturned. Where a later draw of the run
// shows the same image at the same size at full opacity, every pixel wholly inside it whose
// samples all lie within its image's opaque inside is laid opaque by it, whatever lay there: an
// earlier draw leaves such pixels out and the run's bytes are those of drawing each whole. The
// opaque inside is a rectangle of the kept copy sampled (see PixelBounds::padded), whose pixels do
// not change; each later draw's is found from the earlier one's by the distance between the two,
// within a margin the samples' fixed point cannot cross. While a run is open on this thread,
// composite_image_through_coverage takes the draw it lays as the run's draw `at`. Each draw's image
// is found once for the run, before any of it is drawn, so that a later draw known to show the same
// image shows it whatever the lookup answers meanwhile.
struct RunDraw {
    double x = 0, y = 0, width = 0, height = 0;
    const void* image = nullptr;  // the pixbuf it shows, held by the run's maker; none shows nothing
    double alpha = 0;
};
class ImageRun {
public:
    ImageRun(std::vector<RunDraw> draws, const cairo_matrix_t& base);
    ~ImageRun();
    ImageRun(const ImageRun&) = delete;
    ImageRun& operator=(const ImageRun&) = delete;
    // The draw laid next is the run's draw `index`.
    void at(std::size_t index);
    static bool open();
    // A number no other run opened on this thread before has: what one run found the same for all
    // its draws is not taken for another's.
    static std::uint64_t serial();
    // The matrix the run's draws are placed under.
    static const cairo_matrix_t& base();
    // The image of the draw laid next, while a run is open.
    static const void* image();
    // Lays the run's draws that wait to be laid from kept placements (see lay_kept_run_draw), as a
    // draw about to go another way must first.
    static void lay_waiting();
    // The later draws an earlier one looks to: a sprite is covered by the few drawn after it.
    static constexpr std::size_t kLaterDraws = 6;
};

// Lays the draw of an open run (see ImageRun) at a placement whose pixels are kept (see
// composite_image_through_coverage) from them, without the context's round trip: its matrix `ctm`
// as the draw would set it (the run's own, moved and scaled to the image), the rectangle `rect`
// (x, y, width and height under the run's matrix) as the draw would add it to the path, and the
// target and clip as the run's first draw found them, each draw having restored what it changed.
// The bytes are those composite_image_through_coverage lays, written when the run lays its
// waiting draws (see ImageRun::lay_waiting), each leaving out what later ones copy opaque. False,
// with nothing drawn and no kept placement met, where the draw is to go the whole way: a
// placement not kept or not laid yet, a turned run, a target or clip the sampler does not take.
bool lay_kept_run_draw(cairo_t* cr, cairo_surface_t* image, PixelBounds bounds, const cairo_matrix_t& ctm,
                       const std::array<double, 4>& rect, const cairo_matrix_t& to_image, double alpha);
// use_direct_kept_draws(false) sends every draw of a run the whole way, so that the two can be
// compared; returns whether the direct one was in use. direct_kept_draws() counts the draws laid
// directly on this thread.
bool use_direct_kept_draws(bool direct);
std::uint64_t direct_kept_draws();
// How many pixels of kept placements a run's draws left out on this thread, as later draws copy
// them opaque.
std::uint64_t kept_pixels_left_out();

// The placements kept with `image` (a padded copy) and laid from later, and letting them go; how
// many draws on this thread were laid from one. The bytes of the room the coverage of an image's
// draw is worked out in (the largest box drawn so far).
std::size_t kept_placements(cairo_surface_t* image);
void forget_placements(cairo_surface_t* image);
std::uint64_t placements_found();
std::size_t coverage_room_bytes();

// Whether the context clips to nothing but rectangles on whole pixels, through which a mask shows
// exactly what a fill would. `device` maps the clip's units, read under the identity, to pixels.
bool clip_is_whole_pixels(cairo_t* cr, const cairo_matrix_t& device);
// The same for the context's own target and its device scale, whatever its matrix: a fill through
// the shape's coverage (fill_through_coverage) and one cairo cuts to the clip then lay the same
// edges. Across pixels the mask's edge would be weighed by the clip's a second time, where cairo
// cuts the shape by the clip and covers what is left.
bool clip_on_whole_pixels(cairo_t* cr);

}  // namespace qel_raster::detail
