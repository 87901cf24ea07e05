#include "clip_watch.hpp"

#include <cstring>

#include "image_sampling.hpp"

namespace qel_toolkit_gtk::detail {

namespace {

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

bool same_question(const WholePixelsAsked& a, const WholePixelsAsked& b) {
    return a.target == b.target && a.scale_x == b.scale_x && a.scale_y == b.scale_y && a.offset_x == b.offset_x &&
           a.offset_y == b.offset_y && std::memcmp(&a.ctm, &b.ctm, sizeof a.ctm) == 0 &&
           std::memcmp(&a.device, &b.device, sizeof a.device) == 0;
}

thread_local int t_watches = 0;
thread_local std::uint64_t t_changes = 0;
thread_local KeptClip t_kept;
thread_local KeptWholePixels t_kept_whole;

}  // namespace

// A watch's start and end are changes too: what came before or comes after it, unwatched, may
// have changed any clip, and a context let go may be followed by another at the same address.
ClipWatch::ClipWatch() {
    ++t_watches;
    count_clip_change();
}

ClipWatch::~ClipWatch() {
    --t_watches;
    count_clip_change();
    if (t_watches == 0) {
        t_kept = KeptClip{};
        t_kept_whole = KeptWholePixels{};
    }
}

std::uint64_t clip_changes() { return t_changes; }

void count_clip_change() { ++t_changes; }

std::uint64_t save_watched(cairo_t* cr) {
    cairo_save(cr);
    return t_changes;
}

void restore_watched(cairo_t* cr, std::uint64_t saved) {
    cairo_restore(cr);
    if (t_changes != saved) count_clip_change();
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
    cairo_pop_group_to_source(cr);
    count_clip_change();
}

cairo_t* create_watched(cairo_surface_t* target) {
    count_clip_change();
    return cairo_create(target);
}

bool kept_clip(cairo_t* cr, const PixelTarget& on, bool& usable, std::array<int, 4>& box) {
    const KeptClip& kept = t_kept;
    if (t_watches == 0 || !kept.held || kept.changes != t_changes || kept.cr != cr || kept.on.surface != on.surface ||
        kept.on.scale_x != on.scale_x || kept.on.scale_y != on.scale_y || kept.on.offset_x != on.offset_x ||
        kept.on.offset_y != on.offset_y) {
        return false;
    }
    usable = kept.usable;
    box = kept.box;
    return true;
}

void keep_clip(cairo_t* cr, const PixelTarget& on, bool usable, const std::array<int, 4>& box) {
    if (t_watches == 0) return;
    t_kept = KeptClip{true, cr, on, t_changes, usable, box};
}

bool kept_whole_pixels(cairo_t* cr, const WholePixelsAsked& asked, bool& whole) {
    const KeptWholePixels& kept = t_kept_whole;
    if (t_watches == 0 || !kept.held || kept.changes != t_changes || kept.cr != cr ||
        !same_question(kept.asked, asked)) {
        return false;
    }
    whole = kept.whole;
    return true;
}

void keep_whole_pixels(cairo_t* cr, const WholePixelsAsked& asked, bool whole) {
    if (t_watches == 0) return;
    t_kept_whole = KeptWholePixels{true, cr, asked, t_changes, whole};
}

}  // namespace qel_toolkit_gtk::detail
