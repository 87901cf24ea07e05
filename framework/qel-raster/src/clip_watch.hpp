#pragma once
// The clip the replay's direct writers read, kept from one change of it to the next. Every shape
// written straight into a target's pixels (a translucent disc, a polygon, a kept picture) lays
// itself within the clip as the target's pixels; cairo hands that out only as a new list of
// rectangles, copied and freed for each shape, while a list's clip changes a few dozen times in
// the thousand or more shapes of a frame. cairo tells no one its clip changed, so the replay counts
// the changes itself: every call of its own that may change a context's clip or the target it
// draws on goes through one of the calls below, which advance this thread's count, and a clip read
// is kept only for the same context, target and count. A restore undoes a clip only where one was
// set since its save: a save and its restore with no change between (a shape drawn under its own
// translation) leave the count as it was.
//
// Only while a ClipWatch lives on this thread (a list's replay, where every change is the
// replay's own) is a read kept; elsewhere each read is made anew. Debug builds read the clip anew
// at every kept one too and stop the program where the two differ: a change made past these calls
// is then found by any test that draws a shape after it.

#include <cairo.h>

#include <array>
#include <cstdint>

namespace qel_raster::detail {

struct PixelTarget;

class ClipWatch {
public:
    ClipWatch();
    ~ClipWatch();
    ClipWatch(const ClipWatch&) = delete;
    ClipWatch& operator=(const ClipWatch&) = delete;
};

// The number of changes to any clip counted on this thread so far.
std::uint64_t clip_changes();
// Counts a change: the next read of any clip reads it anew.
void count_clip_change();

// cairo_save, returning the count for the restore that undoes it.
std::uint64_t save_watched(cairo_t* cr);
// cairo_restore of the save that returned `saved`: a change, unless none was counted since then.
void restore_watched(cairo_t* cr, std::uint64_t saved);
// cairo_restore of a save whose count was not kept: always a change.
void restore_watched(cairo_t* cr);
// cairo_clip, cairo_reset_clip, the group calls and a new context, each a change.
void clip_watched(cairo_t* cr);
void reset_clip_watched(cairo_t* cr);
void push_group_watched(cairo_t* cr);
cairo_pattern_t* pop_group_watched(cairo_t* cr);
void pop_group_to_source_watched(cairo_t* cr);
cairo_t* create_watched(cairo_surface_t* target);

// The clip read for `cr` on `on` at the present count, as clip_on_target_pixels reads it: true
// with `usable` and `box` where one is kept.
bool kept_clip(cairo_t* cr, const PixelTarget& on, bool& usable, std::array<int, 4>& box);
// Keeps a clip just read for `cr` on `on`, while a ClipWatch lives.
void keep_clip(cairo_t* cr, const PixelTarget& on, bool usable, const std::array<int, 4>& box);

// What clip_is_whole_pixels answers depends on besides the clip: the target with its scale and
// offset, the context's matrix the clip is read under, and the matrix its edges are carried by.
struct WholePixelsAsked {
    cairo_surface_t* target = nullptr;
    double scale_x = 1, scale_y = 1, offset_x = 0, offset_y = 0;
    cairo_matrix_t ctm{}, device{};
};
// Its answer for `cr` at the present count, where one is kept for the same question.
bool kept_whole_pixels(cairo_t* cr, const WholePixelsAsked& asked, bool& whole);
// Keeps an answer just found, while a ClipWatch lives.
void keep_whole_pixels(cairo_t* cr, const WholePixelsAsked& asked, bool whole);

}  // namespace qel_raster::detail
