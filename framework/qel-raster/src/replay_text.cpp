// Canvas text and images: the font description shared with text measurement, text placement by
// alignment code, and images drawn from the backend's image table.

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <hb-ot.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "cairo_safe.hpp"
#include "clip_watch.hpp"
#include "drawing_context.hpp"
#include "image_sampling.hpp"
#include "pixbuf_surface.hpp"
#include "qel/cairo_handles.hpp"
#include "qel/gobject_ref.hpp"
#include "qel/saturating.hpp"
#include "qel_spec/lower.hpp"
#include "qel_spec/markup.hpp"
#include "qel_raster/image_lookup.hpp"
#include "qel_raster/replay.hpp"
#include "replay_internal.hpp"

namespace qel_raster {

// The types this file's room in the drawing context holds: outside the anonymous namespace, as
// the room is declared in drawing_context.hpp, and private to this file all the same.
namespace replay_text_types {

// Canvas text of one thread: one Pango context, brought up to date with the target's font options
// before each text, and the layouts made in it. The layouts are kept by font and text: a board
// draws the same few numbers in every cell and again at every frame, and each layout shaped its
// text anew. A layout is made at the one layout size and shown at any size through the cairo
// transformation, so one layout serves a text at every size. The context keeps no transformation:
// Pango lays a kept layout out again by itself when the context's font options change.
struct LayoutKey {
    FontDescription font;
    std::string text;
};
struct LayoutKeyHash {
    std::size_t operator()(const LayoutKey& key) const {
        return std::hash<std::string>{}(key.text) * 31 + pango_font_description_hash(key.font.get());
    }
};
struct LayoutKeyEqual {
    bool operator()(const LayoutKey& a, const LayoutKey& b) const {
        return a.text == b.text && pango_font_description_equal(a.font.get(), b.font.get()) != FALSE;
    }
};
// Enough for every text of a busy frame; past it the kept layouts are dropped and made again.
constexpr std::size_t kKeptLayouts = 512;
// The outlines of a layout's glyphs in its own units, made once for the layout as it stands.
struct KeptOutline {
    bool made = false;
    // The layout's serial the outlines were made at: Pango lays it out again when the context's
    // font options change, and the glyphs may then lie elsewhere.
    guint serial = 0;
    // None when the text cannot be drawn as outlines (a colour glyph has more than its outline).
    qel::CairoPath path;
    // The box of the outline's points, control points included: the outline lies within it.
    double left = 0, top = 0, right = 0, bottom = 0;
};
// Which of a layout's outlines a text is filled from.
enum class OutlineForm : std::uint8_t {
    // The glyphs as the font hints them at the layout size, which is what cairo shows of a text
    // drawn at that size: a turned text reads as the same glyphs drawn straight.
    hinted,
    // The glyphs as drawn, unhinted: hinting at the layout size moves an edge by up to a pixel of
    // it, which a text magnified past what cairo rasterises would show dozens of pixels large,
    // where cairo's own glyphs just below that size are hinted at their size, hardly at all.
    unhinted,
};
// A layout and, once a text of it is drawn from outlines, those of its glyphs at the layout size.
struct KeptLayout {
    qel::ObjectRef layout;
    std::array<KeptOutline, 2> outlines;
    // The layout's ink and logical extents and its baseline, as read at its serial `metrics_serial`
    // (none yet at 0, a serial Pango never gives): a frame's texts are mostly the last frame's, and
    // reading them again cost a twentieth of drawing a kept text.
    guint metrics_serial = 0;
    PangoRectangle ink{}, logical{};
    int baseline = 0;
};
struct CanvasText {
    qel::ObjectRef context;
    std::unordered_map<LayoutKey, KeptLayout, LayoutKeyHash, LayoutKeyEqual> layouts;
};

// The pixels [first, last) of an image line that a source span samples: those whose centres lie in
// it, or the one pixel under its middle when the span is narrower than that.
struct SampleRange {
    int first = 0, last = 0;
};

// The pixbuf's pixels as cairo image surfaces for one replay of a list: the image itself and, as
// they are first wanted, copies halved again and again. A sprite sheet drawn a thousand times in a
// frame was converted (premultiplied into a fresh surface) a thousand times, and every draw of a
// sprite shown at a third of its size ran cairo's downscaling filter over three times its pixels.
// The copies go with the replay, so an image drawn once (a tile's picture) keeps no second copy.
constexpr int kHalvings = 4;
// The sampled part of an image (its rectangle in the image's pixels) halved `level` times.
struct HalvedPart {
    SampleRange columns;
    SampleRange rows;
    int level = 0;
    qel::CairoSurface surface;
};
// The sampled part reduced 2^level_x times across and 2^level_y times down, for a turned or
// squashed draw.
// Or, `padded`, the sampled part at its own size with its edge pixels again around it, for a
// turned or fractionally placed draw at its own size or larger.
struct ReducedPart {
    SampleRange columns;
    SampleRange rows;
    int level_x = 0, level_y = 0;
    qel::CairoSurface surface;
    bool padded = false;
};
struct KeptSurfaces {
    qel::CairoSurface whole;
    std::vector<HalvedPart> halved;
    std::vector<ReducedPart> reduced;
};
// The surfaces of the images the replays of this thread drew lately. Converting a picture (a sheet of
// sprites) into a surface costs more than drawing from it, and a canvas of play draws the same
// pictures every frame: they are kept while replays keep drawing them, and let go once none drew
// them for a few seconds or when they hold too many pixels. A picture's pixels never change once
// it is in the image table, so its pixbuf names them.
struct KeptImage {
    qel::ObjectRef image;
    KeptSurfaces surfaces;
    std::int64_t used = 0;  // monotonic microseconds
    // Drawn by a canvas's replay: kept after it. What only off-screen replays drew (a worker
    // thread's, which may never replay again) is let go when they end.
    bool lasting = false;
};

// What the draws of an open image run that show one image at one size share: all draw_image and
// lay_kept_in_run find for such a draw but where it lies. A trail's thousands of sprites are a few
// images at a few sizes, and each draw found its image's size, sampled pixels, kept copy and
// reductions anew, through the library and a search of the kept images, before a pixel was laid.
// The draws of a run are placed under its one matrix (see detail::ImageRun), so that only their
// place differs; what a draw finds from its place is found as draw_image finds it, in its sums.
struct RunSprite {
    std::uint64_t run = 0;  // detail::ImageRun::serial() of the run it was found in; 0 for none
    const void* image = nullptr;
    std::uint64_t width = 0, height = 0;  // the draw's size, bit for bit
    // Something shows: draw_image returns before drawing for none.
    bool shows = false;
    // Laid from a kept copy where its placement is kept: an image kept with the replay under an
    // unturned run, as kept_run_draw_of finds it.
    bool kept = false;
    SampleRange columns, rows;
    double scale_x = 1, scale_y = 1;
    // The shown rectangle from the draw's place, and its size.
    double offset_x = 0, offset_y = 0, shown_width = 0, shown_height = 0;
    // The matrix a draw is laid under but for its move, and what its move adds to the moved one's
    // (a product of zeros, kept so that the sum is cairo's to the zero's sign).
    cairo_matrix_t linear{};
    double zero_x = 0, zero_y = 0;
    cairo_surface_t* copy = nullptr;  // held by the image's kept surfaces while the run is open
    detail::PixelBounds bounds;
    cairo_matrix_t to_image{};
};

// Enough for a trail's head, body and tail, at a size or two.
constexpr std::size_t kRunSprites = 6;
struct RunSprites {
    std::array<RunSprite, kRunSprites> sprites{};
    std::size_t next = 0;
};

}  // namespace replay_text_types

using replay_text_types::CanvasText;
using replay_text_types::HalvedPart;
using replay_text_types::KeptImage;
using replay_text_types::KeptLayout;
using replay_text_types::KeptOutline;
using replay_text_types::KeptSurfaces;
using replay_text_types::kHalvings;
using replay_text_types::kKeptLayouts;
using replay_text_types::kRunSprites;
using replay_text_types::LayoutKey;
using replay_text_types::OutlineForm;
using replay_text_types::ReducedPart;
using replay_text_types::RunSprite;
using replay_text_types::RunSprites;
using replay_text_types::SampleRange;

// What the text and image drawing keeps on a thread.
struct detail::TextRoom {
    // The Pango context canvas text is laid out in, and the layouts kept in it by font and text.
    CanvasText text;
    // How this thread's replays find an image's pixels by its id: installed by whoever replays here.
    ImagePixbufLookup image_lookup;
    // The surfaces of the images the replays drew lately (see kept_surfaces), for the next frame.
    std::vector<KeptImage> kept_images;
    // What the open image run's draws of one image at one size share, for its next such draw.
    RunSprites run_sprites;
};
void detail::RoomDeleter::operator()(TextRoom* room) const { delete room; }

namespace {

detail::TextRoom& text_room() { return detail::room(detail::drawing_context().text); }

// Pango weights of the CSS weight classes 100..900: class i is CSS weight 100 × (i + 1), which is
// also Pango's number for it (100 thin, 200 ultralight, 800 ultrabold, 900 heavy). Text measurement
// describes fonts through the same table, so a text measures the size it is drawn at.
constexpr std::array<PangoWeight, 9> kClassWeights = {
    PANGO_WEIGHT_THIN,     PANGO_WEIGHT_ULTRALIGHT, PANGO_WEIGHT_LIGHT,     PANGO_WEIGHT_NORMAL, PANGO_WEIGHT_MEDIUM,
    PANGO_WEIGHT_SEMIBOLD, PANGO_WEIGHT_BOLD,       PANGO_WEIGHT_ULTRABOLD, PANGO_WEIGHT_HEAVY,
};

// The family that stands for the desktop's interface font when no reader answers.
struct OffscreenFamily {
    std::mutex mutex;
    std::optional<std::string> family;
};

// Never destroyed: text may be drawn on another thread while the program ends.
OffscreenFamily& offscreen_family() {
    static auto* kept = new OffscreenFamily;
    return *kept;
}

// Constant-initialised, so that a reader installed while the program's statics are made is kept
// whatever order they are made in.
constinit std::atomic<DesktopFontFamilyReader> installed_desktop_font_family_reader{nullptr};

// The family of the desktop's interface font as the installed reader reads it; while it has no
// desktop to ask (off-screen use without a display) the one set for that.
std::optional<std::string> interface_font_family() {
    if (DesktopFontFamilyReader reader = installed_desktop_font_family_reader.load(std::memory_order_acquire)) {
        if (DesktopFontFamily desktop = reader(); desktop.asked) return std::move(desktop.family);
    }
    OffscreenFamily& offscreen = offscreen_family();
    std::lock_guard lock(offscreen.mutex);
    return offscreen.family;
}

CanvasText& canvas_text(cairo_t* cr) {
    CanvasText& text = text_room().text;
    PangoFontMap* font_map = pango_cairo_font_map_get_default();
    if (!text.context || pango_context_get_font_map(text.context.as<PangoContext>()) != font_map) {
        text.layouts.clear();
        text.context = qel::ObjectRef::adopt(pango_font_map_create_context(font_map));
    }
    // The target's font options, as a context made for the text alone would take them; setting
    // options equal to the current ones leaves the context and its layouts as they are.
    qel::CairoFontOptions options(cairo_font_options_create());
    cairo_surface_get_font_options(cairo_get_target(cr), options.get());
    qel::CairoFontOptions own(cairo_font_options_create());
    cairo_get_font_options(cr, own.get());
    cairo_font_options_merge(options.get(), own.get());
    pango_cairo_context_set_font_options(text.context.as<PangoContext>(), options.get());
    return text;
}

// The layout of `text` in `font`, made in the thread's context or kept from an earlier draw.
KeptLayout& canvas_layout(CanvasText& canvas, FontDescription font, std::string_view text) {
    LayoutKey key{std::move(font), std::string(text)};
    if (auto kept = canvas.layouts.find(key); kept != canvas.layouts.end()) return kept->second;
    if (canvas.layouts.size() >= kKeptLayouts) canvas.layouts.clear();
    qel::ObjectRef layout = qel::ObjectRef::adopt(pango_layout_new(canvas.context.as<PangoContext>()));
    pango_layout_set_font_description(layout.as<PangoLayout>(), key.font.get());
    pango_layout_set_single_paragraph_mode(layout.as<PangoLayout>(), TRUE);
    int length = static_cast<int>(std::min<std::size_t>(text.size(), INT_MAX));
    pango_layout_set_text(layout.as<PangoLayout>(), text.empty() ? "" : text.data(), length);
    KeptLayout& kept = canvas.layouts[std::move(key)];
    kept.layout = std::move(layout);
    return kept;
}

// Whether a font of the layout draws glyphs in colour (emoji), which an outline filled in the
// text's colour would lose.
bool has_colour_glyphs(PangoLayout* layout) {
    for (GSList* line = pango_layout_get_lines_readonly(layout); line != nullptr; line = line->next) {
        for (GSList* run = static_cast<PangoLayoutLine*>(line->data)->runs; run != nullptr; run = run->next) {
            PangoFont* font = static_cast<PangoGlyphItem*>(run->data)->item->analysis.font;
            hb_font_t* shaper = font != nullptr ? pango_font_get_hb_font(font) : nullptr;
            if (shaper == nullptr) continue;
            hb_face_t* face = hb_font_get_face(shaper);
            if (hb_ot_color_has_layers(face) || hb_ot_color_has_png(face) || hb_ot_color_has_svg(face)) return true;
        }
    }
    return false;
}

// The path of `layout`'s glyphs, its top left corner at the origin; null when it has none to give.
qel::CairoPath layout_path(PangoLayout* layout) {
    qel::CairoSurface scratch(cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1));
    qel::CairoContext cr(detail::create_watched(scratch.get()));
    cairo_move_to(cr.get(), 0, 0);
    pango_cairo_layout_path(cr.get(), layout);
    qel::CairoPath path(cairo_copy_path(cr.get()));
    if (path && path->status == CAIRO_STATUS_SUCCESS) return path;
    return qel::CairoPath();
}

// The path of `layout`'s glyphs unhinted, on its baseline: the same text laid out in a context of
// its own that differs from the layout's in its hinting alone. Glyphs are placed as unhinted as
// hinted (their advances come from the shaper, rounded alike), and the baseline, which hinted
// metrics may round otherwise, is the layout's.
qel::CairoPath unhinted_layout_path(PangoLayout* layout, std::string_view text) {
    PangoContext* context = pango_layout_get_context(layout);
    qel::ObjectRef own = qel::ObjectRef::adopt(pango_font_map_create_context(pango_context_get_font_map(context)));
    const cairo_font_options_t* options = pango_cairo_context_get_font_options(context);
    qel::CairoFontOptions unhinted(options != nullptr ? cairo_font_options_copy(options) : cairo_font_options_create());
    cairo_font_options_set_hint_style(unhinted.get(), CAIRO_HINT_STYLE_NONE);
    pango_cairo_context_set_font_options(own.as<PangoContext>(), unhinted.get());
    qel::ObjectRef copy = qel::ObjectRef::adopt(pango_layout_new(own.as<PangoContext>()));
    pango_layout_set_font_description(copy.as<PangoLayout>(), pango_layout_get_font_description(layout));
    pango_layout_set_single_paragraph_mode(copy.as<PangoLayout>(), TRUE);
    const int length = static_cast<int>(std::min<std::size_t>(text.size(), INT_MAX));
    pango_layout_set_text(copy.as<PangoLayout>(), text.empty() ? "" : text.data(), length);
    qel::CairoPath path = layout_path(copy.as<PangoLayout>());
    if (!path) return path;
    const double drop =
        static_cast<double>(pango_layout_get_baseline(layout) - pango_layout_get_baseline(copy.as<PangoLayout>())) /
        PANGO_SCALE;
    for (int i = 0; i < path->num_data; i += path->data[i].header.length) {
        for (int point = 1; point < path->data[i].header.length; ++point) path->data[i + point].point.y += drop;
    }
    return path;
}

// The outlines of the layout of `text` in `form`, made once per layout; null when the text is not
// to be drawn from outlines.
const KeptOutline* layout_outline(KeptLayout& kept, std::string_view text, OutlineForm form) {
    PangoLayout* layout = kept.layout.as<PangoLayout>();
    KeptOutline& outline = kept.outlines[static_cast<std::size_t>(form)];
    const guint serial = pango_layout_get_serial(layout);
    if (!outline.made || outline.serial != serial) {
        outline.made = true;
        outline.serial = serial;
        outline.path.reset();
        if (!has_colour_glyphs(layout)) {
            outline.path = form == OutlineForm::hinted ? layout_path(layout) : unhinted_layout_path(layout, text);
        }
        if (const cairo_path_t* path = outline.path.get(); path != nullptr) {
            constexpr double kFar = std::numeric_limits<double>::infinity();
            double left = kFar, top = kFar, right = -kFar, bottom = -kFar;
            for (int i = 0; i < path->num_data; i += path->data[i].header.length) {
                for (int point = 1; point < path->data[i].header.length; ++point) {
                    const double x = path->data[i + point].point.x, y = path->data[i + point].point.y;
                    left = std::fmin(left, x), right = std::fmax(right, x);
                    top = std::fmin(top, y), bottom = std::fmax(bottom, y);
                }
            }
            if (!(left <= right)) left = right = top = bottom = 0;
            outline.left = left, outline.top = top, outline.right = right, outline.bottom = bottom;
        }
    }
    return outline.path ? &outline : nullptr;
}

// The largest em a text's glyphs are rasterised at by cairo, in the target's pixels; a larger text
// is filled from its glyphs' outlines. The font library refuses a size of 65,536 pixels or more,
// and cairo then marks the font's face failed for the rest of the process: every later text in that
// face at a size cairo had not yet made a font of shows nothing. Well below that, cairo's
// rasterising a glyph costs far more than filling its outline (a line of fifteen glyphs took 28 ms
// the first time at 1,000 pixels, 240 ms at 4,000 and 1.1 s at 10,000, where their outlines fill
// in 8 to 18 ms), and no canvas shows text so large.
constexpr double kLargestRasterisedText = 1024;

// The em of a text of `size` units under `ctm` in the target's pixels, along the axis it stretches
// most: at least what the font library is asked for along either of its axes.
double text_em_pixels(cairo_t* cr, const cairo_matrix_t& ctm, double size) {
    double scale_x = 1, scale_y = 1;
    cairo_surface_get_device_scale(cairo_get_group_target(cr), &scale_x, &scale_y);
    const double stretch = std::fmax(std::hypot(ctm.xx, ctm.yx), std::hypot(ctm.xy, ctm.yy));
    return size * stretch * std::fmax(std::fabs(scale_x), std::fabs(scale_y));
}

// The box of the layout's ink and logical boxes, in its own units.
struct LayoutBox {
    double left = 0, top = 0, right = 0, bottom = 0;
};
// `kept` with its layout's extents and baseline read as the layout stands.
const KeptLayout& with_metrics(KeptLayout& kept) {
    PangoLayout* layout = kept.layout.as<PangoLayout>();
    const guint serial = pango_layout_get_serial(layout);
    if (kept.metrics_serial == 0 || kept.metrics_serial != serial) {
        pango_layout_get_extents(layout, &kept.ink, &kept.logical);
        kept.baseline = pango_layout_get_baseline(layout);
        kept.metrics_serial = serial;
    }
    return kept;
}

LayoutBox layout_box(const KeptLayout& kept) {
    const PangoRectangle& ink = kept.ink;
    const PangoRectangle& logical = kept.logical;
    constexpr double kUnit = PANGO_SCALE;
    // Summed as doubles: a layout of a million bytes spans more Pango units than an int holds, and
    // Pango's own extents of it are then past any sum of two of them.
    auto end = [](int from, int size) { return static_cast<double>(from) + static_cast<double>(size); };
    return {std::fmin(ink.x, logical.x) / kUnit, std::fmin(ink.y, logical.y) / kUnit,
            std::fmax(end(ink.x, ink.width), end(logical.x, logical.width)) / kUnit,
            std::fmax(end(ink.y, ink.height), end(logical.y, logical.height)) / kUnit};
}

// Whether the layout's box lies within cairo's reach under the context's matrix.
bool layout_within_reach(cairo_t* cr, const LayoutBox& box) {
    const std::array<double, 8> corners{box.left,  box.top,    box.right, box.top,
                                        box.right, box.bottom, box.left,  box.bottom};
    return detail::within_reach(cr, corners);
}

// The target's pixels the layout's box may cover under the context's matrix: those of the box
// around it on the device, within what the clip lets through. None on a target that keeps what is
// drawn rather than its pixels (a shadow's recording, a page), where whatever lays those pixels
// later pays for them.
double covered_pixels(cairo_t* cr, const LayoutBox& box) {
    if (cairo_surface_get_type(cairo_get_group_target(cr)) != CAIRO_SURFACE_TYPE_IMAGE) return 0;
    cairo_matrix_t ctm;
    cairo_get_matrix(cr, &ctm);
    double left = std::numeric_limits<double>::infinity(), top = left, right = -left, bottom = -left;
    for (auto [x, y] :
         {std::pair{box.left, box.top}, {box.right, box.top}, {box.right, box.bottom}, {box.left, box.bottom}}) {
        cairo_matrix_transform_point(&ctm, &x, &y);
        left = std::fmin(left, x), right = std::fmax(right, x);
        top = std::fmin(top, y), bottom = std::fmax(bottom, y);
    }
    double shown_left = 0, shown_top = 0, shown_right = 0, shown_bottom = 0;
    cairo_identity_matrix(cr);
    cairo_clip_extents(cr, &shown_left, &shown_top, &shown_right, &shown_bottom);
    cairo_set_matrix(cr, &ctm);
    double scale_x = 1, scale_y = 1;
    cairo_surface_get_device_scale(cairo_get_group_target(cr), &scale_x, &scale_y);
    const double width = std::fmin(right, shown_right) - std::fmax(left, shown_left);
    const double height = std::fmin(bottom, shown_bottom) - std::fmax(top, shown_top);
    if (!(width > 0 && height > 0)) return 0;
    return width * height * std::fabs(scale_x * scale_y);
}

// What a text's glyphs are charged of the list's work (see detail::charge_work), by the way they
// are shown: the meter charges its record, its layout and the pixels of its box. A text is charged
// alike at every replay, as every list is, whether its layout and glyphs were kept from the last
// frame or not.
namespace text_work {
// In the meter's units (replay.cpp), as the optimised build shows a text it met before; one met for
// the first time (its layout made, its glyphs rasterised) costs a few times that, which the bound
// leaves room for. Showing a glyph, a byte of text, besides its pixels (the em squared, charged
// besides).
constexpr std::uint64_t kGlyph = 1024;
// Making a byte's glyph outline and filling it, besides the pixels the fill covers.
constexpr std::uint64_t kOutlinedByte = 16384;
// A pixel an outline's fill may cover.
constexpr std::uint64_t kOutlinedPixel = 4;
}  // namespace text_work

// `count` times `each`, at most the largest charge.
std::uint64_t times(std::uint64_t count, double each) {
    return qel::saturating_cast<std::uint64_t>(static_cast<double>(count) * each);
}

// How deep a curve of a text's outline is split in two at most while it is flattened: a million
// pixels of curve in pieces of a quarter pixel.
constexpr int kDeepestSplit = 22;

// Adds the outline of a layout's glyphs under the context's matrix. cairo holds a path's points in
// fixed point, and the outline of a text far larger than the target reaches beyond its range (see
// kReach): each of its sub-paths is then handed over as a polygon cut to the reach, its curves
// flattened within cairo's tolerance where they may cross the target's pixels and replaced by their
// chords elsewhere. A curve lies within the hull of its four points, so a chord that replaces one
// wholly off the target changes no pixel of it.
void add_text_outline(cairo_t* cr, const KeptOutline& kept) {
    const cairo_path_t* outline = kept.path.get();
    const std::array<double, 8> box{kept.left,  kept.top,    kept.right, kept.top,
                                    kept.right, kept.bottom, kept.left,  kept.bottom};
    if (detail::within_reach(cr, box)) {
        cairo_append_path(cr, outline);
        return;
    }
    cairo_matrix_t ctm;
    cairo_get_matrix(cr, &ctm);
    // What the target shows, in device units, a pixel wider all round.
    double shown_left = 0, shown_top = 0, shown_right = 0, shown_bottom = 0;
    cairo_identity_matrix(cr);
    cairo_clip_extents(cr, &shown_left, &shown_top, &shown_right, &shown_bottom);
    cairo_set_matrix(cr, &ctm);
    const double margin = 1 + cairo_get_tolerance(cr);
    shown_left = std::fmax(shown_left, -detail::kReach) - margin;
    shown_top = std::fmax(shown_top, -detail::kReach) - margin;
    shown_right = std::fmin(shown_right, detail::kReach) + margin;
    shown_bottom = std::fmin(shown_bottom, detail::kReach) + margin;
    const double tolerance = cairo_get_tolerance(cr);

    using Point = detail::OutlinePoint;
    auto device = [&ctm](Point p) {
        cairo_matrix_transform_point(&ctm, &p.x, &p.y);
        return p;
    };
    std::vector<Point> polygon;
    auto flush = [&] {
        if (polygon.size() >= 3) detail::add_closed_outline(cr, polygon);
        polygon.clear();
    };
    // The curve from the last point of the polygon through c1 and c2 to `to`, as points after it.
    auto add_curve = [&](auto& self, Point from, Point c1, Point c2, Point to, int depth) -> void {
        const Point d0 = device(from), d1 = device(c1), d2 = device(c2), d3 = device(to);
        const double left = std::fmin(std::fmin(d0.x, d1.x), std::fmin(d2.x, d3.x));
        const double right = std::fmax(std::fmax(d0.x, d1.x), std::fmax(d2.x, d3.x));
        const double top = std::fmin(std::fmin(d0.y, d1.y), std::fmin(d2.y, d3.y));
        const double bottom = std::fmax(std::fmax(d0.y, d1.y), std::fmax(d2.y, d3.y));
        // Off the target (or not a number): its chord. The curve strays from its chord by at most
        // three quarters of its control points' distance from the points a third of the way along
        // the chord.
        const bool off = !(right >= shown_left && left <= shown_right && bottom >= shown_top && top <= shown_bottom);
        const double strays = 0.75 * std::fmax(std::hypot(d1.x - (2 * d0.x + d3.x) / 3, d1.y - (2 * d0.y + d3.y) / 3),
                                               std::hypot(d2.x - (d0.x + 2 * d3.x) / 3, d2.y - (d0.y + 2 * d3.y) / 3));
        if (off || !(strays > tolerance) || depth >= kDeepestSplit) {
            polygon.push_back(to);
            return;
        }
        auto mid = [](Point a, Point b) { return Point{(a.x + b.x) / 2, (a.y + b.y) / 2}; };
        const Point a = mid(from, c1), b = mid(c1, c2), c = mid(c2, to);
        const Point ab = mid(a, b), bc = mid(b, c), middle = mid(ab, bc);
        self(self, from, a, ab, middle, depth + 1);
        self(self, middle, bc, c, to, depth + 1);
    };
    Point start;
    for (int i = 0; i < outline->num_data; i += outline->data[i].header.length) {
        const cairo_path_data_t* data = &outline->data[i];
        switch (data->header.type) {
            case CAIRO_PATH_MOVE_TO:
                flush();
                start = {data[1].point.x, data[1].point.y};
                polygon.push_back(start);
                break;
            case CAIRO_PATH_LINE_TO:
                if (polygon.empty()) polygon.push_back(start);
                polygon.push_back({data[1].point.x, data[1].point.y});
                break;
            case CAIRO_PATH_CURVE_TO:
                if (polygon.empty()) polygon.push_back(start);
                add_curve(add_curve, polygon.back(), {data[1].point.x, data[1].point.y},
                          {data[2].point.x, data[2].point.y}, {data[3].point.x, data[3].point.y}, 0);
                break;
            case CAIRO_PATH_CLOSE_PATH:
                flush();
                break;
        }
    }
    flush();
}

bool repeated_turned(std::string_view text) {
    const std::vector<const char*>* repeated = detail::drawing_context().repeated_turned_texts;
    return repeated != nullptr && !text.empty() && std::binary_search(repeated->begin(), repeated->end(), text.data());
}

// Images smaller than this on the device, in either direction, are not drawn.
constexpr double kMinImageDevicePixels = 0.01;

bool at_least_visible(cairo_t* cr, double width, double height) {
    double wx = width, wy = 0, hx = 0, hy = height;
    cairo_user_to_device_distance(cr, &wx, &wy);
    cairo_user_to_device_distance(cr, &hx, &hy);
    return std::hypot(wx, wy) >= kMinImageDevicePixels && std::hypot(hx, hy) >= kMinImageDevicePixels;
}

// Whether a source pixel of an image drawn `scale_x` by `scale_y` units a pixel spans at most 32,768
// device pixels either way. pixman reads the transformation from the device back to the image's
// pixels in 16.16 fixed point, and one magnifying further rounds to nothing there: cairo then fails
// the whole context ("out of memory"), as a sprite 16 pixels tall drawn 10^30 units tall did. Across
// any window such an image shows a pixel or two of its source; it is left out.
bool within_magnification(cairo_t* cr, double scale_x, double scale_y) {
    double ax = scale_x, ay = 0, bx = 0, by = scale_y;
    cairo_user_to_device_distance(cr, &ax, &ay);
    cairo_user_to_device_distance(cr, &bx, &by);
    constexpr double kMost = 32768;
    return std::hypot(ax, ay) <= kMost && std::hypot(bx, by) <= kMost;
}

// Whether the rectangle (x, y, width, height), as the transformation lays it on the device, meets
// the clip's box there. pixman places an image by the image's point at the device's origin, in
// 16.16 fixed point: an image far from it (a sprite two billion pixels away, a strip 10^155 units
// long lying beside the canvas) is beyond that reach, and cairo then fails the whole context; such
// an image shows nothing. Its parallelogram and the clip's box are apart when they are along one
// of the device's axes or across one of the parallelogram's sides. An image whose pixels all lie
// well within that reach is drawn and cut by the clip as any shape is: a game's sprite is told so
// without the clip's box, which cost most of what telling took (a court's sprites each asked for
// about a thousand instructions).
bool meets_clip(cairo_t* cr, double x, double y, double width, double height) {
    double ox = x, oy = y, ax = width, ay = 0, bx = 0, by = height;
    cairo_user_to_device(cr, &ox, &oy);
    cairo_user_to_device_distance(cr, &ax, &ay);
    cairo_user_to_device_distance(cr, &bx, &by);
    for (const double v : {ox, oy, ax, ay, bx, by}) {
        if (!std::isfinite(v)) return true;
    }
    {
        cairo_surface_t* target = cairo_get_group_target(cr);
        double scale_x = 1, scale_y = 1, offset_x = 0, offset_y = 0;
        cairo_surface_get_device_scale(target, &scale_x, &scale_y);
        cairo_surface_get_device_offset(target, &offset_x, &offset_y);
        // The farthest any corner lies from the target's first pixel, in its pixels, each way.
        const double across = std::fabs(ox * scale_x + offset_x) + std::fabs(ax * scale_x) + std::fabs(bx * scale_x);
        const double down = std::fabs(oy * scale_y + offset_y) + std::fabs(ay * scale_y) + std::fabs(by * scale_y);
        constexpr double kWellWithin = 16384;
        if (across <= kWellWithin && down <= kWellWithin) return true;
    }
    double clip[4];
    cairo_clip_extents(cr, &clip[0], &clip[1], &clip[2], &clip[3]);
    std::array<std::pair<double, double>, 4> box;
    int corner = 0;
    for (double cx : {clip[0], clip[2]}) {
        for (double cy : {clip[1], clip[3]}) {
            cairo_user_to_device(cr, &cx, &cy);
            box[static_cast<std::size_t>(corner++)] = {cx, cy};
        }
    }
    // Along the direction (nx, ny): the parallelogram's reach and the box's.
    auto apart_along = [&](double nx, double ny) {
        const double o = nx * ox + ny * oy, a = nx * ax + ny * ay, b = nx * bx + ny * by;
        const double low = o + std::fmin(0.0, a) + std::fmin(0.0, b), high = o + std::fmax(0.0, a) + std::fmax(0.0, b);
        double box_low = INFINITY, box_high = -INFINITY;
        for (const auto& [px, py] : box) {
            box_low = std::fmin(box_low, nx * px + ny * py);
            box_high = std::fmax(box_high, nx * px + ny * py);
        }
        return high < box_low || box_high < low;
    };
    auto across = [](double dx, double dy) {
        const double length = std::hypot(dx, dy);
        return length > 0 && std::isfinite(length) ? std::pair{-dy / length, dx / length} : std::pair{0.0, 0.0};
    };
    const auto [n1x, n1y] = across(ax, ay);
    const auto [n2x, n2y] = across(bx, by);
    return !(apart_along(1, 0) || apart_along(0, 1) || ((n1x != 0 || n1y != 0) && apart_along(n1x, n1y)) ||
             ((n2x != 0 || n2y != 0) && apart_along(n2x, n2y)));
}

SampleRange sampled_pixels(double from, double to, int size) {
    double first = std::clamp(std::floor(from + 0.5), 0.0, static_cast<double>(size));
    double last = std::clamp(std::ceil(to - 0.5), 0.0, static_cast<double>(size));
    if (last <= first) {
        first = std::clamp(std::floor((from + to) / 2), 0.0, static_cast<double>(size - 1));
        last = first + 1;
    }
    return {static_cast<int>(first), static_cast<int>(last)};
}

constexpr std::int64_t kKeptImageMicroseconds = 3'000'000;
constexpr std::size_t kKeptImageBytes = 96u << 20;

std::size_t surface_bytes(cairo_surface_t* surface) {
    if (surface == nullptr || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE) return 0;
    return static_cast<std::size_t>(cairo_image_surface_get_stride(surface)) *
           static_cast<std::size_t>(cairo_image_surface_get_height(surface));
}

std::size_t kept_bytes(const KeptSurfaces& kept) {
    std::size_t bytes = surface_bytes(kept.whole.get());
    for (const auto& part : kept.halved) bytes += surface_bytes(part.surface.get());
    for (const auto& part : kept.reduced) bytes += surface_bytes(part.surface.get());
    return bytes;
}

// Lets go what no replay drew lately, then the least lately drawn while too much is kept.
void trim_kept_images() {
    std::vector<KeptImage>& images = text_room().kept_images;
    const std::int64_t now = g_get_monotonic_time();
    std::erase_if(images,
                  [&](const KeptImage& kept) { return !kept.lasting || now - kept.used > kKeptImageMicroseconds; });
    std::size_t bytes = 0;
    for (const KeptImage& kept : images) bytes += kept_bytes(kept.surfaces);
    while (bytes > kKeptImageBytes && !images.empty()) {
        auto oldest = std::min_element(images.begin(), images.end(),
                                       [](const KeptImage& a, const KeptImage& b) { return a.used < b.used; });
        bytes -= std::min(bytes, kept_bytes(oldest->surfaces));
        images.erase(oldest);
    }
}

KeptSurfaces& kept_surfaces(GdkPixbuf* pixbuf, KeptSurfaces& fallback) {
    detail::DrawingContext& context = detail::drawing_context();
    if (context.replays == 0) return fallback;
    std::vector<KeptImage>& images = detail::room(context.text).kept_images;
    const std::int64_t now = g_get_monotonic_time();
    // Cast once: the checked cast is a call into the type system, and a run of sprites asks for
    // its image's surfaces at every draw.
    const gpointer wanted = G_OBJECT(pixbuf);
    for (KeptImage& kept : images) {
        if (kept.image.get() == wanted) {
            kept.used = now;
            kept.lasting = kept.lasting || context.lasting_replay;
            return kept.surfaces;
        }
    }
    images.push_back({qel::ObjectRef::retain(pixbuf), KeptSurfaces{}, now, context.lasting_replay});
    return images.back().surfaces;
}

// The pixbuf's own pixels as a cairo surface. Null when cairo could not make it.
cairo_surface_t* whole_surface(cairo_t* cr, GdkPixbuf* pixbuf, KeptSurfaces& kept) {
    if (kept.whole) return kept.whole.get();
    kept.whole = detail::surface_from_pixbuf(cairo_get_target(cr), pixbuf);
    return kept.whole.get();
}

// Half the width and height of `larger`, each pixel the average of the four it covers.
qel::CairoSurface halved(cairo_surface_t* larger, int width, int height) {
    qel::CairoSurface half(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width / 2, height / 2));
    {
        qel::CairoContext draw(detail::create_watched(half.get()));
        cairo_scale(draw.get(), 0.5, 0.5);
        cairo_set_source_surface(draw.get(), larger, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(draw.get()), CAIRO_FILTER_GOOD);
        cairo_set_operator(draw.get(), CAIRO_OPERATOR_SOURCE);
        cairo_paint(draw.get());
    }
    cairo_surface_flush(half.get());
    if (cairo_surface_status(half.get()) != CAIRO_STATUS_SUCCESS) return qel::CairoSurface();
    return half;
}

// The sampled part halved `level` times (level 1 or more), made once and kept with the image. Null when cairo could
// not make it.
cairo_surface_t* halved_part(cairo_t* cr, GdkPixbuf* pixbuf, KeptSurfaces& kept, SampleRange columns, SampleRange rows,
                             int level) {
    for (const HalvedPart& part : kept.halved) {
        if (part.level == level && part.columns.first == columns.first && part.columns.last == columns.last &&
            part.rows.first == rows.first && part.rows.last == rows.last) {
            return part.surface.get();
        }
    }
    cairo_surface_t* whole = whole_surface(cr, pixbuf, kept);
    if (whole == nullptr) return nullptr;
    int width = columns.last - columns.first;
    int height = rows.last - rows.first;
    qel::CairoSurface current(cairo_surface_create_for_rectangle(whole, columns.first, rows.first, width, height));
    for (int step = 0; step < level && current; ++step) {
        current = halved(current.get(), width, height);
        width /= 2;
        height /= 2;
    }
    if (!current) return nullptr;
    kept.halved.push_back({columns, rows, level, std::move(current)});
    return kept.halved.back().surface.get();
}

// How many times a turned or squashed draw may reduce an image along either axis: a card turned
// edge-on shows its face at a fiftieth of its width.
constexpr int kMostReductions = 7;

// The sampled part reduced (level_x, level_y) times, made once and kept with the image, and
// `padded` with its edge pixels again around it (see padded_part). Null when it could not be made.
cairo_surface_t* reduced_part(cairo_t* cr, GdkPixbuf* pixbuf, KeptSurfaces& kept, SampleRange columns, SampleRange rows,
                              int level_x, int level_y, bool padded) {
    for (const ReducedPart& part : kept.reduced) {
        if (part.padded == padded && part.level_x == level_x && part.level_y == level_y &&
            part.columns.first == columns.first && part.columns.last == columns.last && part.rows.first == rows.first &&
            part.rows.last == rows.last) {
            return part.surface.get();
        }
    }
    cairo_surface_t* whole = whole_surface(cr, pixbuf, kept);
    if (whole == nullptr) return nullptr;
    qel::CairoSurface copy = detail::reduced_copy(
        whole, detail::PixelBounds{columns.first, rows.first, columns.last, rows.last}, level_x, level_y);
    if (copy && padded) {
        copy = detail::padded_copy(copy.get(), detail::PixelBounds{0, 0, cairo_image_surface_get_width(copy.get()),
                                                                   cairo_image_surface_get_height(copy.get())});
    }
    if (!copy) return nullptr;
    kept.reduced.push_back({columns, rows, level_x, level_y, std::move(copy), padded});
    return kept.reduced.back().surface.get();
}

// The sampled part with its edge pixels again around it, made once and kept with the image. Null
// when it could not be made.
cairo_surface_t* padded_part(cairo_t* cr, GdkPixbuf* pixbuf, KeptSurfaces& kept, SampleRange columns,
                             SampleRange rows) {
    for (const ReducedPart& part : kept.reduced) {
        if (part.padded && part.level_x == 0 && part.level_y == 0 && part.columns.first == columns.first &&
            part.columns.last == columns.last && part.rows.first == rows.first && part.rows.last == rows.last) {
            return part.surface.get();
        }
    }
    cairo_surface_t* whole = whole_surface(cr, pixbuf, kept);
    if (whole == nullptr) return nullptr;
    qel::CairoSurface copy =
        detail::padded_copy(whole, detail::PixelBounds{columns.first, rows.first, columns.last, rows.last});
    if (!copy) return nullptr;
    kept.reduced.push_back({columns, rows, 0, 0, std::move(copy), true});
    return kept.reduced.back().surface.get();
}

// How many times an image is halved along each of its axes before it is sampled under `ctm` on
// `target`: by the device pixels each of its pixels spans along that axis.
std::pair<int, int> reductions_under(const cairo_matrix_t& ctm, cairo_surface_t* target) {
    double device_x = 1, device_y = 1;
    cairo_surface_get_device_scale(target, &device_x, &device_y);
    // hypot of a length and a zero is the length's magnitude exactly: an unturned sprite's (every
    // one of a trail) takes no call into libm for it.
    auto length = [](double a, double b) { return b == 0 ? std::fabs(a) : a == 0 ? std::fabs(b) : std::hypot(a, b); };
    const double across = length(ctm.xx * device_x, ctm.yx * device_y);
    const double down = length(ctm.xy * device_x, ctm.yy * device_y);
    return {detail::reductions_for(across, kMostReductions), detail::reductions_for(down, kMostReductions)};
}

// Draws the sampled pixels of `pixbuf` through the coverage of the current path (a turned or
// fractionally placed image's rectangle) on an image target, the image point (origin_x, origin_y)
// at the user-space origin and padded beyond the sampled pixels with their own edge pixels. An
// image shown at under half its size along an axis is sampled from a copy reduced by powers of two
// along that axis to the nearest size at or above the size shown, so that each pixel's sample
// reads a few pixels however small the image is drawn, and every pixel of the image counts. False
// where cairo is to draw it.
bool composite_sampled(cairo_t* cr, GdkPixbuf* pixbuf, SampleRange columns, SampleRange rows, double origin_x,
                       double origin_y, double alpha) {
    cairo_surface_t* target = cairo_get_group_target(cr);
    if (target == nullptr || cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE) return false;
    KeptSurfaces alone;
    KeptSurfaces& kept = kept_surfaces(pixbuf, alone);
    cairo_matrix_t ctm;
    cairo_get_matrix(cr, &ctm);
    const auto [level_x, level_y] = reductions_under(ctm, target);
    cairo_matrix_t to_image;
    if (level_x == 0 && level_y == 0) {
        // A kept image's part is sampled from a copy with its edge pixels around it, where the
        // samples along its edges (every edge pixel of a turned card) read as those within; an
        // image drawn once takes its edge pixels again at each of them instead of being copied.
        if (&kept != &alone) {
            if (cairo_surface_t* padded = padded_part(cr, pixbuf, kept, columns, rows)) {
                const int width = columns.last - columns.first, height = rows.last - rows.first;
                cairo_matrix_init_translate(&to_image, origin_x - columns.first + 1, origin_y - rows.first + 1);
                return detail::composite_image_through_coverage(
                    cr, padded, detail::PixelBounds{1, 1, width + 1, height + 1, true}, to_image, alpha);
            }
        }
        cairo_surface_t* whole = whole_surface(cr, pixbuf, kept);
        if (whole == nullptr) return false;
        cairo_matrix_init_translate(&to_image, origin_x, origin_y);
        return detail::composite_image_through_coverage(
            cr, whole, detail::PixelBounds{columns.first, rows.first, columns.last, rows.last}, to_image, alpha);
    }
    // A kept image's reduced copy is kept padded too.
    const bool padded = &kept != &alone;
    cairo_surface_t* copy = reduced_part(cr, pixbuf, kept, columns, rows, level_x, level_y, padded);
    if (copy == nullptr) return false;
    const double factor_x = 1 << level_x, factor_y = 1 << level_y;
    const int pad = padded ? 1 : 0;
    cairo_matrix_init(&to_image, 1 / factor_x, 0, 0, 1 / factor_y, (origin_x - columns.first) / factor_x + pad,
                      (origin_y - rows.first) / factor_y + pad);
    return detail::composite_image_through_coverage(
        cr, copy,
        detail::PixelBounds{pad, pad, cairo_image_surface_get_width(copy) - pad,
                            cairo_image_surface_get_height(copy) - pad, padded},
        to_image, alpha);
}

// What lay_kept_in_run hands the sampler for a draw of an open run: the copy sampled and the
// bounds it is sampled within, the draw's matrix and the mapping of user space to the copy's pixels.
struct KeptRunDraw {
    cairo_surface_t* copy = nullptr;
    detail::PixelBounds bounds;
    cairo_matrix_t ctm{}, to_image{};
};

// The copy, bounds and matrices composite_sampled would hand the sampler for a draw of an open
// image run, found without the context's save and transformation. False where the draw is to go
// the whole way.
bool kept_run_draw_of(cairo_t* cr, GdkPixbuf* pixbuf, SampleRange columns, SampleRange rows, double x, double y,
                      double scale_x, double scale_y, double origin_x, double origin_y, KeptRunDraw& out) {
    KeptSurfaces alone;
    KeptSurfaces& kept = kept_surfaces(pixbuf, alone);
    if (&kept == &alone) return false;
    const cairo_matrix_t& base = detail::ImageRun::base();
    // The matrix try_translate and try_scale would leave.
    cairo_matrix_t moving, moved, scaling;
    cairo_matrix_t& ctm = out.ctm;
    cairo_matrix_init_translate(&moving, x, y);
    if (!detail::matrix_is_usable(moving)) return false;
    cairo_matrix_multiply(&moved, &moving, &base);
    if (!detail::matrix_is_usable(moved)) return false;
    cairo_matrix_init_scale(&scaling, scale_x, scale_y);
    if (!detail::matrix_is_usable(scaling)) return false;
    cairo_matrix_multiply(&ctm, &scaling, &moved);
    if (!detail::matrix_is_usable(ctm)) return false;
#if !defined(NDEBUG)
    {
        cairo_matrix_t now, set;
        cairo_get_matrix(cr, &now);
        const std::uint64_t saved = detail::save_watched(cr);
        const bool made = detail::try_translate(cr, x, y) && detail::try_scale(cr, scale_x, scale_y);
        cairo_get_matrix(cr, &set);
        detail::restore_watched(cr, saved);
        if (std::memcmp(&now, &base, sizeof now) != 0 || !made || std::memcmp(&set, &ctm, sizeof set) != 0) {
            std::fprintf(stderr, "a run's sprite is placed under another matrix than the context's\n");
            std::abort();
        }
    }
#endif
    cairo_surface_t* target = cairo_get_group_target(cr);
    if (target == nullptr || cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE) return false;
    const auto [level_x, level_y] = reductions_under(ctm, target);
    if (level_x == 0 && level_y == 0) {
        cairo_surface_t* padded = padded_part(cr, pixbuf, kept, columns, rows);
        if (padded == nullptr) return false;
        const int width = columns.last - columns.first, height = rows.last - rows.first;
        cairo_matrix_init_translate(&out.to_image, origin_x - columns.first + 1, origin_y - rows.first + 1);
        out.copy = padded;
        out.bounds = detail::PixelBounds{1, 1, width + 1, height + 1, true};
        return true;
    }
    cairo_surface_t* copy = reduced_part(cr, pixbuf, kept, columns, rows, level_x, level_y, true);
    if (copy == nullptr) return false;
    const double factor_x = 1 << level_x, factor_y = 1 << level_y;
    cairo_matrix_init(&out.to_image, 1 / factor_x, 0, 0, 1 / factor_y, (origin_x - columns.first) / factor_x + 1,
                      (origin_y - rows.first) / factor_y + 1);
    out.copy = copy;
    out.bounds = detail::PixelBounds{1, 1, cairo_image_surface_get_width(copy) - 1,
                                     cairo_image_surface_get_height(copy) - 1, true};
    return true;
}

// Lays a draw of an open image run from the pixels kept for its placement, where they are, with
// the image, matrix and bounds composite_sampled would hand the sampler and without the context's
// save, path and transformation (see detail::lay_kept_run_draw). False, with nothing drawn, where
// the draw is to go the whole way.
bool lay_kept_in_run(cairo_t* cr, GdkPixbuf* pixbuf, SampleRange columns, SampleRange rows, double x, double y,
                     double scale_x, double scale_y, const std::array<double, 4>& shown, double origin_x,
                     double origin_y, double alpha) {
    KeptRunDraw draw;
    return kept_run_draw_of(cr, pixbuf, columns, rows, x, y, scale_x, scale_y, origin_x, origin_y, draw) &&
           detail::lay_kept_run_draw(cr, draw.copy, draw.bounds, draw.ctm, shown, draw.to_image, alpha);
}

// How many halvings the draw can use: as many as leave the sampled part at least as large as it is
// shown (at most four), and only while its width and height halve to whole pixels, so that no edge
// row or column of a sprite-sheet tile is dropped or taken from its neighbour.
int halvings_for(cairo_t* cr, SampleRange columns, SampleRange rows) {
    double ux = 1, uy = 0, vx = 0, vy = 1;
    cairo_user_to_device_distance(cr, &ux, &uy);
    cairo_user_to_device_distance(cr, &vx, &vy);
    const double shown = std::fmax(std::hypot(ux, uy), std::hypot(vx, vy));
    int level = 0;
    while (level < kHalvings && std::isfinite(shown) && shown * static_cast<double>(2 << level) <= 1.0) {
        const int step = 2 << level;
        if ((columns.last - columns.first) % step != 0 || (rows.last - rows.first) % step != 0) break;
        ++level;
    }
    return level;
}

// Whether the rectangle lies on the device's pixel grid under the user-to-device transformation
// `ctm`, unturned and with whole-pixel edges: its clip is then a region of pixels, which cairo
// composites as one box.
bool on_whole_pixels(const cairo_matrix_t& ctm, double x, double y, double width, double height) {
    if (ctm.xy != 0 || ctm.yx != 0) return false;
    double x0 = x, y0 = y, x1 = x + width, y1 = y + height;
    // As cairo_user_to_device carries them.
    cairo_matrix_transform_point(&ctm, &x0, &y0);
    cairo_matrix_transform_point(&ctm, &x1, &y1);
    auto whole = [](double v) { return std::fabs(v - std::round(v)) < 1e-9; };
    return whole(x0) && whole(y0) && whole(x1) && whole(y1);
}

// Makes the sampled pixels of `pixbuf` the source, with the image point (origin_x, origin_y) at the
// user-space origin, padded beyond them with their own edge pixels: an enlarged image keeps its
// colour up to its border, and a sprite-sheet tile takes nothing from its neighbours in the sheet.
// False when cairo could not make the pattern.
bool set_sampled_source(cairo_t* cr, GdkPixbuf* pixbuf, SampleRange columns, SampleRange rows, double origin_x,
                        double origin_y) {
    KeptSurfaces alone;
    KeptSurfaces& kept = kept_surfaces(pixbuf, alone);
    int level = halvings_for(cr, columns, rows);
    qel::CairoSurface part;
    if (level > 0) {
        if (cairo_surface_t* small = halved_part(cr, pixbuf, kept, columns, rows, level)) {
            part = qel::CairoSurface(cairo_surface_reference(small));
        } else {
            level = 0;
        }
    }
    if (level == 0) {
        cairo_surface_t* whole = whole_surface(cr, pixbuf, kept);
        if (whole == nullptr) return false;
        part = qel::CairoSurface(cairo_surface_create_for_rectangle(
            whole, columns.first, rows.first, columns.last - columns.first, rows.last - rows.first));
    }
    const int factor = 1 << level;
    qel::CairoPattern pattern(cairo_pattern_create_for_surface(part.get()));
    cairo_pattern_set_extend(pattern.get(), CAIRO_EXTEND_PAD);
    // A halved copy is shown at between half and all of its size: sampling between its pixels is
    // as sharp as the full filter there, at a fraction of its cost.
    if (level > 0) cairo_pattern_set_filter(pattern.get(), CAIRO_FILTER_BILINEAR);
    cairo_matrix_t matrix;
    cairo_matrix_init_scale(&matrix, 1.0 / factor, 1.0 / factor);
    cairo_matrix_translate(&matrix, origin_x - columns.first, origin_y - rows.first);
    cairo_pattern_set_matrix(pattern.get(), &matrix);
    if (cairo_pattern_status(pattern.get()) != CAIRO_STATUS_SUCCESS) return false;
    cairo_set_source(cr, pattern.get());
    return true;
}

// What a draw of `image` at width by height in the open run shares with the run's other draws of it,
// found as draw_image and lay_kept_in_run find it (the whole image as its source: a run is drawn
// only without an image source pending).
void find_run_sprite(cairo_t* cr, GdkPixbuf* pixbuf, double width, double height, RunSprite& out) {
    out = RunSprite{};
    out.image = pixbuf;
    out.width = std::bit_cast<std::uint64_t>(width), out.height = std::bit_cast<std::uint64_t>(height);
    const double image_width = gdk_pixbuf_get_width(pixbuf), image_height = gdk_pixbuf_get_height(pixbuf);
    const ImageSourceRect source{0, 0, image_width, image_height};
    if (!(source.width > 0 && source.height > 0)) return;
    const double left = std::fmax(source.x, 0.0), top = std::fmax(source.y, 0.0);
    const double right = std::fmin(source.x + source.width, image_width);
    const double bottom = std::fmin(source.y + source.height, image_height);
    if (!(left < right && top < bottom)) return;
    if (!(width > 0 && height > 0)) return;
    if (!at_least_visible(cr, width, height)) return;
    out.shows = true;
    out.scale_x = width / source.width, out.scale_y = height / source.height;
    out.columns = sampled_pixels(left, right, static_cast<int>(image_width));
    out.rows = sampled_pixels(top, bottom, static_cast<int>(image_height));
    out.offset_x = (left - source.x) * out.scale_x, out.offset_y = (top - source.y) * out.scale_y;
    out.shown_width = (right - left) * out.scale_x, out.shown_height = (bottom - top) * out.scale_y;
    const cairo_matrix_t& base = detail::ImageRun::base();
    if (base.xy != 0 || base.yx != 0) return;
    // Found at the origin: the matrices' entries but their moves do not depend on the place.
    KeptRunDraw draw;
    if (!kept_run_draw_of(cr, pixbuf, out.columns, out.rows, 0, 0, out.scale_x, out.scale_y, source.x, source.y,
                          draw)) {
        return;
    }
    cairo_matrix_t moving, moved;
    cairo_matrix_init_translate(&moving, 0, 0);
    cairo_matrix_multiply(&moved, &moving, &base);
    out.linear = draw.ctm;
    out.zero_x = 0.0 * moved.xx + 0.0 * moved.xy, out.zero_y = 0.0 * moved.yx + 0.0 * moved.yy;
    out.copy = draw.copy;
    out.bounds = draw.bounds;
    out.to_image = draw.to_image;
    out.kept = true;
}

// The shared part of a draw of the open run, found for its first draw of that image and size.
const RunSprite& run_sprite(cairo_t* cr, GdkPixbuf* pixbuf, double width, double height) {
    const std::uint64_t run = detail::ImageRun::serial();
    const std::uint64_t width_bits = std::bit_cast<std::uint64_t>(width);
    const std::uint64_t height_bits = std::bit_cast<std::uint64_t>(height);
    RunSprites& kept = text_room().run_sprites;
    for (const RunSprite& sprite : kept.sprites) {
        if (sprite.run == run && sprite.image == pixbuf && sprite.width == width_bits && sprite.height == height_bits) {
            return sprite;
        }
    }
    RunSprite& made = kept.sprites[kept.next];
    kept.next = (kept.next + 1) % kRunSprites;
    find_run_sprite(cr, pixbuf, width, height, made);
    made.run = run;
    return made;
}

// What lay_run_sprite did with a draw.
enum class RunSpriteDone {
    drawn,      // laid, or nothing of it shows
    whole_way,  // not laid from a kept placement: it is to be drawn the whole way
    not_known,  // not looked at: draw_image is to take it from the start
};

// Lays a draw of the open run from its kept placement where there is one, with what it shares
// with the run's other draws of its image and size (see RunSprite) and the rest found from its
// place: the bytes draw_image lays.
RunSpriteDone lay_run_sprite(cairo_t* cr, const DrawRecord& r) {
    auto* pixbuf = static_cast<GdkPixbuf*>(const_cast<void*>(detail::ImageRun::image()));
    if (pixbuf == nullptr) return RunSpriteDone::drawn;
    const RunSprite& sprite = run_sprite(cr, pixbuf, r.box().width, r.box().height);
#if !defined(NDEBUG)
    {
        RunSprite again;
        find_run_sprite(cr, pixbuf, r.box().width, r.box().height, again);
        auto same = [](const RunSprite& a, const RunSprite& b) {
            auto bits = [](const auto& u, const auto& v) { return std::memcmp(&u, &v, sizeof u) == 0; };
            return a.image == b.image && a.width == b.width && a.height == b.height && a.shows == b.shows &&
                   a.kept == b.kept && a.columns.first == b.columns.first && a.columns.last == b.columns.last &&
                   a.rows.first == b.rows.first && a.rows.last == b.rows.last && bits(a.scale_x, b.scale_x) &&
                   bits(a.scale_y, b.scale_y) && bits(a.offset_x, b.offset_x) && bits(a.offset_y, b.offset_y) &&
                   bits(a.shown_width, b.shown_width) && bits(a.shown_height, b.shown_height) &&
                   bits(a.linear, b.linear) && bits(a.zero_x, b.zero_x) && bits(a.zero_y, b.zero_y) &&
                   a.copy == b.copy && a.bounds == b.bounds && bits(a.to_image, b.to_image);
        };
        if (!same(again, sprite)) {
            std::fprintf(stderr, "a run's sprite shares another part with the run's draws than its own\n");
            std::abort();
        }
    }
#endif
    if (!sprite.shows) return RunSpriteDone::drawn;
    if (!sprite.kept) return RunSpriteDone::not_known;
    const double x = r.box().x, y = r.box().y;
    const double shown_x = x + sprite.offset_x, shown_y = y + sprite.offset_y;
    const double alpha = std::fmax(0.0, std::fmin(r.image_opacity(), 1.0));
    // As on_whole_pixels finds it under the run's matrix, which is unturned: cairo's sums for a
    // point under a matrix, in its order.
    const cairo_matrix_t& base = detail::ImageRun::base();
    auto to_device = [&base](double px, double py, double& dx, double& dy) {
        dx = base.xx * px + base.xy * py + base.x0, dy = base.yx * px + base.yy * py + base.y0;
    };
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    to_device(shown_x, shown_y, x0, y0);
    to_device(shown_x + sprite.shown_width, shown_y + sprite.shown_height, x1, y1);
    auto whole = [](double v) { return std::fabs(v - std::round(v)) < 1e-9; };
    const bool on_whole = whole(x0) && whole(y0) && whole(x1) && whole(y1);
#if !defined(NDEBUG)
    cairo_matrix_t now;
    cairo_get_matrix(cr, &now);
    if (on_whole != on_whole_pixels(now, shown_x, shown_y, sprite.shown_width, sprite.shown_height)) {
        std::fprintf(stderr, "a run's sprite is found on whole pixels otherwise than the context finds it\n");
        std::abort();
    }
#endif
    if (on_whole) return RunSpriteDone::whole_way;
    // The matrix kept_run_draw_of finds: the move under the run's matrix, then the scale, whose
    // entries but the move are the same for every draw of the sprite.
    cairo_matrix_t ctm = sprite.linear;
    const double moved_x = x * base.xx + y * base.xy + base.x0, moved_y = x * base.yx + y * base.yy + base.y0;
    ctm.x0 = sprite.zero_x + moved_x, ctm.y0 = sprite.zero_y + moved_y;
    const bool usable = std::isfinite(x) && std::isfinite(y) && std::isfinite(moved_x) && std::isfinite(moved_y) &&
                        std::isfinite(ctm.x0) && std::isfinite(ctm.y0);
#if !defined(NDEBUG)
    {
        KeptRunDraw draw;
        const bool found =
            kept_run_draw_of(cr, pixbuf, sprite.columns, sprite.rows, x, y, sprite.scale_x, sprite.scale_y, 0, 0, draw);
        if (found != usable || (found && (draw.copy != sprite.copy || !(draw.bounds == sprite.bounds) ||
                                          std::memcmp(&draw.ctm, &ctm, sizeof ctm) != 0 ||
                                          std::memcmp(&draw.to_image, &sprite.to_image, sizeof ctm) != 0))) {
            std::fprintf(stderr, "a run's sprite is laid under other matrices than its own\n");
            std::abort();
        }
    }
#endif
    if (!usable) return RunSpriteDone::whole_way;
    return detail::lay_kept_run_draw(cr, sprite.copy, sprite.bounds, ctm,
                                     {shown_x, shown_y, sprite.shown_width, sprite.shown_height}, sprite.to_image,
                                     alpha)
               ? RunSpriteDone::drawn
               : RunSpriteDone::whole_way;
}

}  // namespace

FontDescription font_description(const CanvasTextStyle& style, double size) {
    FontDescription description(pango_font_description_new());
    if (!style.family.empty()) {
        pango_font_description_set_family(description.get(), style.family.c_str());
    } else if (std::optional<std::string> family = interface_font_family()) {
        pango_font_description_set_family(description.get(), family->c_str());
    }
    PangoWeight weight = PANGO_WEIGHT_NORMAL;
    if (style.weight > 0) {
        weight = kClassWeights[qel_draw::canvas::weight_index(
            qel_spec::font_weight_class(qel::saturating_cast<std::uint16_t>(style.weight)))];
    }
    pango_font_description_set_weight(description.get(), weight);
    pango_font_description_set_style(description.get(), style.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    // Pango keeps sizes as ints of 1/1024 units and refuses negative ones with a critical warning.
    double units = std::max(0, qel::saturating_cast<int>(size * PANGO_SCALE));
    pango_font_description_set_absolute_size(description.get(), units);
    return description;
}

void set_offscreen_interface_font_family(std::optional<std::string> family) {
    OffscreenFamily& offscreen = offscreen_family();
    std::lock_guard lock(offscreen.mutex);
    offscreen.family = std::move(family);
}

void set_desktop_font_family_reader(DesktopFontFamilyReader reader) {
    installed_desktop_font_family_reader.store(reader, std::memory_order_release);
}

ImagePixbufLookup set_image_pixbuf_lookup(ImagePixbufLookup lookup) {
    return std::exchange(text_room().image_lookup, std::move(lookup));
}

PixbufRef lookup_image_pixbuf(std::uint64_t image_id) {
    const ImagePixbufLookup& installed = text_room().image_lookup;
    if (!installed) return PixbufRef();
    // A lookup that installs another must not destroy itself while it runs.
    ImagePixbufLookup lookup = installed;
    return lookup(image_id);
}

namespace detail {

RepeatedTurnedTexts::RepeatedTurnedTexts(std::vector<const char*> texts)
    : texts_(std::move(texts)), previous_(drawing_context().repeated_turned_texts) {
    std::sort(texts_.begin(), texts_.end());
    drawing_context().repeated_turned_texts = &texts_;
}

RepeatedTurnedTexts::~RepeatedTurnedTexts() { drawing_context().repeated_turned_texts = previous_; }

ReplayImages::ReplayImages(bool lasting) {
    DrawingContext& context = drawing_context();
    if (context.replays++ == 0) context.lasting_replay = lasting;
}

ReplayImages::~ReplayImages() {
    if (--drawing_context().replays == 0) trim_kept_images();
}

void draw_text(const RecordConditions& is, const DrawRecord& r, std::string_view text,
               const PendingModifiers& pending) {
    cairo_t* const cr = is.cr();
    // The factor from the layout's size to the size shown; text at no size shows nothing.
    double factor = r.text_size() / kCanvasLayoutSize;
    if (!(factor > 0) || !std::isfinite(factor)) return;
    // Its layout was charged with its record; its glyphs are charged before they are paid.
    const std::uint64_t bytes = text.size();
    set_source_packed(cr, decode_color(r.color_word()));
    // The layout keeps the target's font options but not the transformation: the glyphs are placed
    // in the layout's own units and cairo draws them through the whole transformation below.
    KeptLayout& kept = canvas_layout(
        canvas_text(cr), font_description(pending.text_style.value_or(CanvasTextStyle{}), kCanvasLayoutSize), text);
    PangoLayout* layout = kept.layout.as<PangoLayout>();

    // A text the transformation turns or slants, drawn so once or twice, is filled from its glyphs'
    // outlines: each new turn (a number on a rolling ball) would otherwise have the font hint and
    // rasterise every glyph anew, which costs far more than filling its outline once, while hinting
    // glyphs that lie across the pixel grid makes them no sharper. Copies of one text drawn at one
    // turn again and again share the glyphs rasterised for the first (see `RepeatedTurnedTexts`).
    // A text larger than cairo is given glyphs of is filled from its outlines at any turn; one with
    // colour glyphs, which have no outline to fill, is shown at the largest size cairo is given.
    double em = text_em_pixels(cr, is.ctm(), r.text_size());
    if (!(em <= kLargestRasterisedText) && has_colour_glyphs(layout)) {
        factor *= kLargestRasterisedText / em;
        em = kLargestRasterisedText;
        if (!(factor > 0) || !std::isfinite(factor)) return;
    }
    const bool too_large = !(em <= kLargestRasterisedText);
    const bool outlined = too_large || (is.turned() && !repeated_turned(text));

    double x = r.x(), y = r.y();
    auto [horizontal, vertical] = qel_spec::decode_text_alignment(r.text_alignment());
    using Horizontal = qel_draw::canvas::HorizontalTextAlignment;
    using Vertical = qel_draw::canvas::VerticalTextAlignment;
    if (horizontal != kind_code(Horizontal::Start) || vertical != kind_code(Vertical::Top)) {
        const PangoRectangle& logical = with_metrics(kept).logical;
        const double unit = factor / PANGO_SCALE;
        double width = logical.width * unit;
        double height = logical.height * unit;
        double baseline = kept.baseline * unit;
        if (horizontal == kind_code(Horizontal::Center)) x -= width / 2;
        if (horizontal == kind_code(Horizontal::End)) x -= width;
        if (vertical == kind_code(Vertical::Middle)) y -= height / 2;
        if (vertical == kind_code(Vertical::Baseline)) y -= baseline;
        if (vertical == kind_code(Vertical::Bottom)) y -= height;
    }
    // Moved and scaled by a positive factor below, the text is turned as the record is.
    const std::uint64_t saved = save_watched(cr);
    if (try_translate(cr, x, y) && try_scale(cr, factor, factor)) {
        // cairo places glyphs in fixed point too, and one beyond its range shows somewhere else
        // (a text 2^24 pixels off shows on the canvas): such a text is filled from its outlines,
        // which are cut to the reach, or, with none, not drawn.
        const LayoutBox box = layout_box(with_metrics(kept));
        const bool far = !layout_within_reach(cr, box);
        const KeptOutline* outline = nullptr;
        if (outlined || far) {
            const double covered = covered_pixels(cr, box);
            if (charge_work(times(bytes, text_work::kOutlinedByte) + times(text_work::kOutlinedPixel, covered))) {
                outline = layout_outline(kept, text, too_large ? OutlineForm::unhinted : OutlineForm::hinted);
            }
        }
        if (outline != nullptr) {
            // Text the target or the context draws without smoothing stays so.
            qel::CairoFontOptions options(cairo_font_options_create());
            cairo_surface_get_font_options(cairo_get_target(cr), options.get());
            qel::CairoFontOptions own(cairo_font_options_create());
            cairo_get_font_options(cr, own.get());
            cairo_font_options_merge(options.get(), own.get());
            if (cairo_font_options_get_antialias(options.get()) == CAIRO_ANTIALIAS_NONE) {
                cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
            }
            cairo_new_path(cr);
            add_text_outline(cr, *outline);
            cairo_fill(cr);
        } else if (!far && !too_large && !work_spent() &&
                   charge_work(times(bytes, static_cast<double>(text_work::kGlyph) + em * em))) {
            cairo_move_to(cr, 0, 0);
            pango_cairo_show_layout(cr, layout);
        }
    }
    restore_watched(cr, saved);
    cairo_new_path(cr);
}

void draw_image(const RecordConditions& is, const DrawRecord& r, const PendingModifiers& pending) {
    cairo_t* const cr = is.cr();
    // A run's draw is laid with what it shares with the run's others, where it can be.
    bool kept_tried = false;
    if (ImageRun::open() && !pending.image_source) {
        const RunSpriteDone done = lay_run_sprite(cr, r);
        if (done == RunSpriteDone::drawn) return;
        kept_tried = done == RunSpriteDone::whole_way;
    }
    // A run of image draws found its images before drawing any (see detail::ImageRun).
    PixbufRef pixbuf = ImageRun::open() ? qel::ObjectRef::retain(const_cast<void*>(ImageRun::image()))
                                        : lookup_image_pixbuf(qel::saturating_cast<std::uint64_t>(r.image_id()));
    if (!pixbuf) return;
    double image_width = gdk_pixbuf_get_width(pixbuf.as<GdkPixbuf>());
    double image_height = gdk_pixbuf_get_height(pixbuf.as<GdkPixbuf>());
    ImageSourceRect source = pending.image_source.value_or(ImageSourceRect{0, 0, image_width, image_height});
    if (!(source.width > 0 && source.height > 0)) return;
    // The part of the source that lies on the image; the rest of the source has nothing to show.
    double left = std::fmax(source.x, 0.0), top = std::fmax(source.y, 0.0);
    double right = std::fmin(source.x + source.width, image_width);
    double bottom = std::fmin(source.y + source.height, image_height);
    if (!(left < right && top < bottom)) return;

    auto [x, y, width, height] = r.box();
    if (!(width > 0 && height > 0)) return;
    // Shrinking an image that far makes cairo build a filter too large to allocate, which leaves the
    // context in its out-of-memory state for the rest of the frame; such an image shows nothing anyway.
    if (!at_least_visible(cr, width, height)) return;
    if (!meets_clip(cr, x, y, width, height)) return;

    double scale_x = width / source.width, scale_y = height / source.height;
    if (!within_magnification(cr, scale_x, scale_y)) return;
    SampleRange columns = sampled_pixels(left, right, gdk_pixbuf_get_width(pixbuf.as<GdkPixbuf>()));
    SampleRange rows = sampled_pixels(top, bottom, gdk_pixbuf_get_height(pixbuf.as<GdkPixbuf>()));

    const double shown_x = x + (left - source.x) * scale_x, shown_y = y + (top - source.y) * scale_y;
    const double shown_width = (right - left) * scale_x, shown_height = (bottom - top) * scale_y;
    const double alpha = std::fmax(0.0, std::fmin(r.image_opacity(), 1.0));
    const bool whole_pixels = on_whole_pixels(is.ctm(), shown_x, shown_y, shown_width, shown_height);
    // A sprite of a run at a place met before is laid from its kept pixels straight away.
    if (ImageRun::open() && !kept_tried && !whole_pixels &&
        lay_kept_in_run(cr, pixbuf.as<GdkPixbuf>(), columns, rows, x, y, scale_x, scale_y,
                        {shown_x, shown_y, shown_width, shown_height}, source.x, source.y, alpha)) {
        return;
    }
    if (ImageRun::open()) ImageRun::lay_waiting();
    const std::uint64_t saved = save_watched(cr);
    add_rectangle(cr, shown_x, shown_y, shown_width, shown_height);
    // A turned or fractionally placed image goes through its rectangle's coverage in one composite
    // (sampled here on an image target, by cairo elsewhere); one on whole pixels is a box cairo
    // composites at once through the clip.
    if (whole_pixels) {
        clip_watched(cr);
        if (try_translate(cr, x, y) && try_scale(cr, scale_x, scale_y) &&
            set_sampled_source(cr, pixbuf.as<GdkPixbuf>(), columns, rows, source.x, source.y)) {
            cairo_paint_with_alpha(cr, alpha);
        }
    } else if (try_translate(cr, x, y) && try_scale(cr, scale_x, scale_y) &&
               !composite_sampled(cr, pixbuf.as<GdkPixbuf>(), columns, rows, source.x, source.y, alpha) &&
               set_sampled_source(cr, pixbuf.as<GdkPixbuf>(), columns, rows, source.x, source.y)) {
        if (!clip_on_whole_pixels(cr) || !fill_through_coverage(cr, alpha)) {
            clip_watched(cr);
            cairo_paint_with_alpha(cr, alpha);
        }
    }
    cairo_new_path(cr);
    restore_watched(cr, saved);
}

void count_image_memories(DrawnShapeMemories& into) {
    into.placements.kept = 0;
    for (const KeptImage& kept : text_room().kept_images) {
        for (const ReducedPart& part : kept.surfaces.reduced) {
            if (part.surface) into.placements.kept += kept_placements(part.surface.get());
        }
    }
    into.placements.found = placements_found();
    into.coverage_room = coverage_room_bytes();
}

void forget_image_memories() {
    for (KeptImage& kept : text_room().kept_images) {
        for (ReducedPart& part : kept.surfaces.reduced) {
            if (part.surface) forget_placements(part.surface.get());
        }
    }
}

}  // namespace detail

}  // namespace qel_raster
