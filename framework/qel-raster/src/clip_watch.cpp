#include "clip_watch.hpp"

#include <cstring>

#include "drawing_context.hpp"
#include "image_sampling.hpp"
#include "qel/cairo_handles.hpp"

namespace qel_raster::detail {

// The types the thread's room of this file holds: outside the anonymous namespace, as the room is
// declared in drawing_context.hpp, and private to this file all the same.
namespace clip_watch_types {

// The last clip read on this thread, and what it was read for: the context, its target with the
// target's scale and offset (the box is in the target's memory pixels), and the count of changes.
struct KeptClip {
    bool held = false;
    cairo_t* cr = nullptr;
    PixelTarget on;
    std::uint64_t changes = 0;
    bool usable = false;
    std::array<int, 4> box{};
};

// The last answer of clip_is_whole_pixels, and what it was found for.
struct KeptWholePixels {
    bool held = false;
    cairo_t* cr = nullptr;
    WholePixelsAsked asked;
    std::uint64_t changes = 0;
    bool whole = false;
};

}  // namespace clip_watch_types

using clip_watch_types::KeptClip;
using clip_watch_types::KeptWholePixels;

namespace {

bool same_question(const WholePixelsAsked& a, const WholePixelsAsked& b) {
    return a.target == b.target && a.scale_x == b.scale_x && a.scale_y == b.scale_y && a.offset_x == b.offset_x &&
           a.offset_y == b.offset_y && std::memcmp(&a.ctm, &b.ctm, sizeof a.ctm) == 0 &&
           std::memcmp(&a.device, &b.device, sizeof a.device) == 0;
}

}  // namespace

// What the clip watch keeps on a thread while a watch is open, each for the context and count of
// changes it was found at: asked again with neither changed, the answer is the same.
struct ClipRoom {
    // The last clip read (kept_clip).
    KeptClip clip;
    // The last answer of clip_is_whole_pixels.
    KeptWholePixels whole_pixels;
};
void RoomDeleter::operator()(ClipRoom* room) const { delete room; }

// A watch's start and end are changes too: what came before or comes after it, unwatched, may
// have changed any clip, and a context let go may be followed by another at the same address.
ClipWatch::ClipWatch() {
    DrawingContext& context = drawing_context();
    ++context.clip_watches;
    ++context.clip_changes;
}

ClipWatch::~ClipWatch() {
    DrawingContext& context = drawing_context();
    --context.clip_watches;
    ++context.clip_changes;
    if (context.clip_watches == 0 && context.clip) *context.clip = ClipRoom{};
}

std::uint64_t clip_changes() { return drawing_context().clip_changes; }

void count_clip_change() { ++drawing_context().clip_changes; }

std::uint64_t save_watched(cairo_t* cr) {
    cairo_save(cr);
    return drawing_context().clip_changes;
}

void restore_watched(cairo_t* cr, std::uint64_t saved) {
    cairo_restore(cr);
    std::uint64_t& changes = drawing_context().clip_changes;
    if (changes != saved) ++changes;
}

void restore_watched(cairo_t* cr) {
    cairo_restore(cr);
    count_clip_change();
}

void clip_watched(cairo_t* cr) {
    cairo_clip(cr);
    count_clip_change();
}

void reset_clip_watched(cairo_t* cr) {
    cairo_reset_clip(cr);
    count_clip_change();
}

void push_group_watched(cairo_t* cr) {
    cairo_push_group(cr);
    count_clip_change();
}

cairo_pattern_t* pop_group_watched(cairo_t* cr) {
    cairo_pattern_t* group = cairo_pop_group(cr);
    count_clip_change();
    return group;
}

void pop_group_to_source_watched(cairo_t* cr) {
    // cairo_pop_group_to_source lets go of no pattern it fails to set (a group under a save left
    // open, a group surface cairo could not make): each such pattern is a leak. The context fails
    // alike either way.
    const qel::CairoPattern group(cairo_pop_group(cr));
    if (cairo_pattern_status(group.get()) == CAIRO_STATUS_SUCCESS) cairo_set_source(cr, group.get());
    count_clip_change();
}

cairo_t* create_watched(cairo_surface_t* target) {
    count_clip_change();
    return cairo_create(target);
}

bool kept_clip(cairo_t* cr, const PixelTarget& on, bool& usable, std::array<int, 4>& box) {
    const DrawingContext& context = drawing_context();
    if (context.clip_watches == 0 || !context.clip) return false;
    const KeptClip& kept = context.clip->clip;
    if (!kept.held || kept.changes != context.clip_changes || kept.cr != cr || kept.on.surface != on.surface ||
        kept.on.scale_x != on.scale_x || kept.on.scale_y != on.scale_y || kept.on.offset_x != on.offset_x ||
        kept.on.offset_y != on.offset_y) {
        return false;
    }
    usable = kept.usable;
    box = kept.box;
    return true;
}

void keep_clip(cairo_t* cr, const PixelTarget& on, bool usable, const std::array<int, 4>& box) {
    DrawingContext& context = drawing_context();
    if (context.clip_watches == 0) return;
    room(context.clip).clip = KeptClip{true, cr, on, context.clip_changes, usable, box};
}

bool kept_whole_pixels(cairo_t* cr, const WholePixelsAsked& asked, bool& whole) {
    const DrawingContext& context = drawing_context();
    if (context.clip_watches == 0 || !context.clip) return false;
    const KeptWholePixels& kept = context.clip->whole_pixels;
    if (!kept.held || kept.changes != context.clip_changes || kept.cr != cr || !same_question(kept.asked, asked)) {
        return false;
    }
    whole = kept.whole;
    return true;
}

void keep_whole_pixels(cairo_t* cr, const WholePixelsAsked& asked, bool whole) {
    DrawingContext& context = drawing_context();
    if (context.clip_watches == 0) return;
    room(context.clip).whole_pixels = KeptWholePixels{true, cr, asked, context.clip_changes, whole};
}

}  // namespace qel_raster::detail
