#pragma once
// Painting a canvas display list onto a cairo context. The same replay serves the on-screen canvas,
// off-screen rasterising and PDF pages; it keeps nothing between calls but what a canvas asks it
// to keep (`LayerCache`).
//
// A list is records of nine doubles (op code, then a1..a8) plus a side list of strings taken in order
// by the records that carry text, outlines, gradient stops or dashes (`qel_spec::lower_canvas`
// writes it). Modifier records (gradient, stroke style, text style, image source, offsets) apply to
// the drawing record that follows them and are then dropped.
//
// Nothing in a list is an error: unknown codes draw nothing, malformed strings lose only the entries
// that do not parse, and numbers that cairo would reject (a singular transform, an arc with a
// non-finite angle, an invalid dash list) are kept away from it, so one bad record never poisons
// the context for the records after it. So are coordinates and line widths beyond what its fixed
// point holds: an outline reaching farther (an ellipse's and an arc's too) is cut to what it covers
// of the target, and a point list or path of more corners than cairo draws in time (2,048) draws
// nothing. A gradient's offsets, positions and angle are bounded as its record is read, and one of
// more stops than pixman paints in time (256) paints nothing.

#include "qel/c_handle.hpp"
#include "qel/saturating.hpp"
#include "qel_pieces/draw.hpp"
#include "qel_raster/draw_list.hpp"

#include <cairo.h>
#include <pango/pango.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qel_raster {

namespace detail {
class Composer;
}

// Records ----------------------------------------------------------------------------------------

// The op code a record of `op` carries. A record's code is any number its list holds, known or
// not: it is compared and switched on as this number, and an unknown one draws nothing.
constexpr std::int32_t op_code(qel_spec::DrawOp op) { return static_cast<std::int32_t>(op); }
// The number a record's word carries for a kind the lowering names (`qel_spec::ClipKind`,
// `qel_draw::canvas::BlendMode`, ...), to compare a decoded word with as `op_code` is for a code.
template <typename Kind>
constexpr std::int32_t kind_code(Kind kind) {
    return static_cast<std::int32_t>(kind);
}

struct BoundingBox {
    double x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const BoundingBox&, const BoundingBox&) = default;
};

// One record as the replay reads it: the decoded op code and the eight argument words as written.
// The words are read by the names below, each for the records that carry it as the lowering
// writes them (`qel_spec::lower_canvas`); a1..a8 stay for what reads or writes them as a list.
struct DrawRecord {
    std::int32_t code = 0;
    double a1 = 0, a2 = 0, a3 = 0, a4 = 0, a5 = 0, a6 = 0, a7 = 0, a8 = 0;

    bool is(qel_spec::DrawOp op) const { return code == op_code(op); }

    // Rectangles, rounded rectangles, ellipses, arcs, clips of a box, images, image sources and
    // layers: the box, x and y its corner.
    BoundingBox box() const { return {a1, a2, a3, a4}; }
    // A text's anchor; a shadow's offset.
    double x() const { return a1; }
    double y() const { return a2; }
    // A line's two ends.
    double from_x() const { return a1; }
    double from_y() const { return a2; }
    double to_x() const { return a3; }
    double to_y() const { return a4; }
    // A rounded rectangle's (or rounded clip's) corner radius.
    double corner_radius() const { return a5; }
    // An arc's start and sweep, in degrees.
    double arc_start() const { return a5; }
    double arc_sweep() const { return a6; }
    // A path fill's even-odd flag (a path clip's is `clip_even_odd`).
    double even_odd_word() const { return a6; }
    // Every shape's line width (a fill's too: cairo is given it either way) and its packed colour
    // word, as a text's and a shadow's colour.
    double line_width() const { return a7; }
    double color_word() const { return a8; }
    // A text's size and its alignment word (`qel_spec::decode_text_alignment`).
    double text_size() const { return a5; }
    double text_alignment() const { return a6; }
    // An image's number in the image table and its opacity.
    double image_id() const { return a5; }
    double image_opacity() const { return a6; }
    // A clip's kind word (a `qel_spec::ClipKind`) and a path clip's even-odd flag.
    double clip_kind() const { return a6; }
    double clip_even_odd() const { return a5; }
    // A shadow's blur.
    double shadow_blur() const { return a3; }
    // A layer's motion: its scale less one (0 at rest), its move, and 1 when it is lasting.
    double layer_growth() const { return a5; }
    double layer_dx() const { return a6; }
    double layer_dy() const { return a7; }
    double layer_lasting() const { return a8; }
    // A gradient's kind word (a `qel_spec::GradientKind`); a blend's mode word (a
    // `qel_draw::canvas::BlendMode`); a stroke style's cap, join (`LineCap`, `LineJoin`), miter limit
    // and dash offset; a text style's weight and italic flag; the count of offsets that follow.
    double gradient_kind() const { return a6; }
    double blend_mode() const { return a1; }
    double cap_word() const { return a1; }
    double join_word() const { return a2; }
    double miter_limit() const { return a3; }
    double dash_offset() const { return a4; }
    double font_weight() const { return a1; }
    double italic_word() const { return a2; }
    double offset_count() const { return a1; }
};

// Op codes and the small kind selectors (clip kind, blend mode, line cap and join): clamped to the
// signed 32-bit range and truncated toward zero; NaN reads as 0. Inline, as the record reading
// below: a frame reads tens of thousands of records, walking its layers and looking ahead.
inline std::int32_t decode_code(double word) { return qel::saturating_cast<std::int32_t>(word); }

// The record at `index`; the caller keeps `index` below the record count.
inline DrawRecord read_record(std::span<const double> ops, std::size_t index) {
    const double* words = ops.data() + index * DrawList::kRecordWords;
    return {decode_code(words[0]), words[1], words[2], words[3], words[4], words[5], words[6], words[7], words[8]};
}
// A packed 0xAARRGGBB colour word: negative and NaN give 0, values above 4294967295 saturate.
std::uint32_t decode_color(double word);
// Even-odd and italic flags.
inline bool decode_flag(double word) { return word > 0.5; }

// Pending modifiers ------------------------------------------------------------------------------

struct ColorStop {
    double offset = 0;
    std::uint32_t color = 0;  // 0xAARRGGBB
    friend bool operator==(const ColorStop&, const ColorStop&) = default;
};

// Gradient kind: linear (g1, g2 to g3, g4), radial (centre g1, g2, radius g3) or conic (centre g1,
// g2, start angle g3 in degrees). The display list carries it as a number; one it does not know
// paints as linear. Positions are fractions of the bounding box of the shape drawn with it.
using GradientKind = qel_spec::GradientKind;
struct PendingGradient {
    GradientKind kind = GradientKind::Linear;
    double g1 = 0, g2 = 0, g3 = 0, g4 = 0;
    std::vector<ColorStop> stops;
};

struct PendingStrokeStyle {
    std::int32_t cap = 0;   // a `qel_draw::canvas::LineCap`: round, square, else butt
    std::int32_t join = 0;  // a `qel_draw::canvas::LineJoin`: round, bevel, else miter
    double miter_limit = 10;
    double dash_offset = 0;
    std::vector<double> dashes;
};

// The text style of canvas text (also what text measurement describes fonts with).
struct CanvasTextStyle {
    std::string family;  // empty: the desktop's interface font family
    double weight = 0;   // 0 unset, else a CSS weight 100..900
    bool italic = false;
};

// The family that stands for the desktop's interface font while there is no desktop to ask (drawing
// and measuring off-screen); none leaves the family to the font system.
void set_offscreen_interface_font_family(std::optional<std::string> family);

// The desktop's interface font family as a reader of the desktop's settings finds it: `asked` is
// false while there is no desktop to ask, and `family` is none when the setting names no family
// (which leaves the family to the font system).
struct DesktopFontFamily {
    bool asked = false;
    std::optional<std::string> family;
};
// Asked at every text described with the interface font, on any thread that draws or measures, so
// it answers from what it keeps. The GTK backend installs one reading GTK's font setting.
using DesktopFontFamilyReader = DesktopFontFamily (*)();
// Installs `reader` (null: none, so the off-screen family serves); safe while statics are made.
void set_desktop_font_family_reader(DesktopFontFamilyReader reader);

// The part of an image drawn, in image pixels.
struct ImageSourceRect {
    double x = 0, y = 0, width = 0, height = 0;
};

struct PendingModifiers {
    std::optional<PendingGradient> gradient;
    std::optional<PendingStrokeStyle> stroke_style;
    std::optional<CanvasTextStyle> text_style;
    std::optional<ImageSourceRect> image_source;
};

struct ShadowState {
    bool on = false;
    double offset_x = 0, offset_y = 0;
    double blur = 0;
    std::uint32_t color = 0;
    friend bool operator==(const ShadowState&, const ShadowState&) = default;
};

// Strings ----------------------------------------------------------------------------------------

// Any decimal floating-point text (an optional sign, exponents, "inf" and "nan" included); the whole
// text must be the number.
std::optional<double> parse_number(std::string_view text);
// "offset,aarrggbb" entries separated by spaces; entries that do not parse are skipped.
std::vector<ColorStop> parse_stop_list(std::string_view text);
// Numbers separated by spaces; entries that do not parse are skipped.
std::vector<double> parse_dash_list(std::string_view text);

// Adds path text ("M x y", "L x y", "Q x1 y1 x y", "C x1 y1 x2 y2 x y", "Z", tokens separated by
// any white space) to the current path and returns the box of the end points drawn, (0, 0, 0, 0)
// when nothing was drawn. A command whose numbers do not all parse is dropped.
BoundingBox add_path_text(cairo_t* cr, std::string_view text);
// Adds the closed outline of a point list ("x,y" pairs separated by spaces) and returns the box of
// its points; none, and no outline, when no pair parses.
std::optional<BoundingBox> add_point_list(cairo_t* cr, std::string_view text);

// Replay -----------------------------------------------------------------------------------------

// Replays `ops` and `strings` onto `cr`. `scale` is the device scale of the target (device pixels
// per user unit); only shadows use it, to blur at the target's resolution.
void replay_draw_list(cairo_t* cr, std::span<const double> ops, std::span<const std::string> strings, double scale);

// What a canvas keeps of the layers of the lists it replayed (`qel_draw::canvas::BeginLayer`): the
// picture of each, with the records, strings, transformation and pixels it was painted from. A
// layer of a list is shown from a picture only when one kept was painted from the same records,
// strings, transformation and pixels, so a layer is never shown from what an earlier list held. A
// layer met for the first time is drawn in place, and its picture painted when a later list brings
// it again: what changes with every list costs no picture. A layer that only moved by whole device
// pixels (the same records, strings, turn and scale) is shown from the picture moved by as many
// pixels. The picture of a layer the clip cuts covers the whole of it while the clip leaves at
// least half, so that it serves as the layer moves along or across the canvas's edge. A layer in
// motion is shown from its picture at rest, scaled and moved, however it is drawn; its picture is
// painted the first time it is met, as a lasting layer's is.
//
// A layer a list no longer has stays kept for the next `kSpareLists` lists, as long as the layers
// so kept hold at most `kSpareBytes` (the oldest go first), so a layer that alternates between a
// few forms (a trail whose drawn points shift by one with every point it drops) is shown from
// pictures once each form has been seen twice. Layers are found by a hash of what they are drawn
// from, so many kept layers cost no more to match than a few.
//
// A layer may hold layers of its own. Its picture is painted with them shown from their kept
// pictures, so a layer of many still parts (the middle of a long trail) costs one picture to show,
// and when one of its parts changes, painting it anew costs the parts' pictures rather than all
// their drawing. While a layer is shown from its picture, the layers it was painted from stay kept
// with it; when one of them is let go, so is it.
//
// The pixels of a picture let go are kept, up to `kPooledBytes`, for the next picture of about
// their size: a frame that paints new pictures as others go (the runs at a trail's ends) takes
// memory already mapped rather than having the allocator map and the system clear pages anew.
class LayerCache {
public:
    static constexpr std::uint64_t kSpareLists = 24;
    static constexpr std::size_t kSpareBytes = std::size_t{64} << 20;
    static constexpr std::size_t kPooledBytes = std::size_t{8} << 20;

    LayerCache();
    ~LayerCache();
    LayerCache(const LayerCache&) = delete;
    LayerCache& operator=(const LayerCache&) = delete;

    // Lets every picture go.
    void clear();
    // The layers the last list brought, and how many times a layer's picture was painted.
    std::size_t size() const { return in_list_; }
    std::uint64_t repaints() const { return repaints_; }
    // Every layer kept, the last list's and those kept beyond it; the bytes all of them hold and
    // those beyond the last list's (pictures and records).
    std::size_t kept() const { return entries_.size(); }
    std::size_t bytes() const { return bytes_; }
    std::size_t spare_bytes() const { return spare_bytes_; }
    // The bytes of pixels kept for pictures to come.
    std::size_t pooled_bytes() const;

    struct Entry;
    struct Pool;

private:
    friend class LayerReplay;
    friend class detail::Composer;
    std::vector<std::unique_ptr<Entry>> entries_;
    std::unordered_multimap<std::uint64_t, Entry*> by_hash_;
    // The kept layers by the number the lowering gave their records (`DrawList::layer_forms`), those
    // with one: a layer a list brings by a number is found without its hash or a comparison of its
    // records.
    std::unordered_multimap<std::uint64_t, Entry*> by_form_;
    std::uint64_t list_ = 1;  // the list being replayed, counted from the first
    std::size_t in_list_ = 0;
    std::size_t bytes_ = 0;
    std::size_t spare_bytes_ = 0;
    std::uint64_t repaints_ = 0;
    // Whether a layer of many records is kept the first time it is drawn: until one kept so goes
    // unshown by the list after it, and again from a list on a target of another size.
    bool keeps_costly_ = true;
    std::array<int, 2> target_size_{};
    std::size_t costly_bytes_ = 0;  // of the pictures the list under way kept so
    // While a layer's picture is painted: where the layers it holds are noted.
    std::vector<Entry*>* members_ = nullptr;
    // The layers the last list showed, in the order it met them outside any layer's painting, and
    // how many this list has met so far: a list mostly brings the same layers in the same order.
    std::vector<Entry*> by_order_;
    std::size_t order_ = 0;
    // Shared with the pictures made from it, which give their pixels back as they go, however long
    // they outlive the cache.
    std::shared_ptr<Pool> pool_;
    // While a list is replayed as pieces (`compose_draw_list`): what its kept pictures are offered to.
    detail::Composer* composer_ = nullptr;
};

// The same replay, each layer shown from `layers` where it is kept unchanged and kept there when it
// was painted; without a cache every layer is drawn as part of the list. A replay with a cache
// also keeps the surfaces it made of the list's images for the replays after it, while they keep
// drawing them.
void replay_draw_list(cairo_t* cr, std::span<const double> ops, std::span<const std::string> strings, double scale,
                      LayerCache* layers);
// The same, told the numbers the lowering gave the list's layers (`DrawList::layer_forms`, each
// layer's opening record in order; those missing count as 0): a layer kept under the same number
// is known to have the same records and strings. `forms` must be those lowered with `ops` and
// `strings`.
void replay_draw_list(cairo_t* cr, std::span<const double> ops, std::span<const std::string> strings, double scale,
                      LayerCache* layers, std::span<const std::uint64_t> forms);
// A lowered list with its layers' numbers.
inline void replay_draw_list(cairo_t* cr, const DrawList& list, double scale, LayerCache* layers) {
    replay_draw_list(cr, list.ops, list.strings, scale, layers, list.layer_forms);
}

// The work one list may ask of the replay: whatever its length and its numbers, a list is drawn
// within a bounded time. Each step a list asks for is charged before it draws, by about what it may
// cost at most: a device pixel of plain fill it may touch is a unit, a kind that costs more a pixel
// more, and each record read its share (replay.cpp has the figures). Once a list has asked for more
// than its bound, its rest draws nothing (logged once). A layer shown from its kept picture is
// charged what drawing it was, so that a list draws the same, and is charged the same, whichever of
// its layers are kept.
//
// What a frame honestly costs grows with the pixels it shows, and nothing beyond the clip and the
// target is charged, so the bound is one per device pixel of the target the list begins on (the
// device box of its clip): 512 units a pixel, never less than what a target of 2^23 pixels (four
// full-HD screens) asks, never more than a target of 2^24 pixels (a 5K screen's 14.7 million and a
// little more) asks. The floor is for what costs by its geometry rather than by the pixels it
// covers: a small window's frame still reads all its records, which costs what it does on any
// size, and an outline scattered over a full-HD frame costs cairo its edges over every row they
// span (a stroke through 2,000 corners, some 0.3 s, asks 0.7 of this bound, and would ask 2.8 of
// what a full-HD screen's pixels alone ask). A unit costs 0.05 to 0.2 ns of most kinds in the
// optimised build on any target (replay.cpp: a pixel written past what the processor's caches hold
// is charged what fetching it costs, and past the pixels the bound grows to, what the kinds
// reaching many rows add there), so the least bound is 0.15 to 0.7 s and the largest, a 5K or 8K
// screen's at scale 2, at most about 1 s (the units bench's "full_bound/" figures). A pixel's share
// lets a frame lay several layers of the dearest kinds over every pixel (a conic gradient over the
// whole target asks 400 units a pixel); on screens past 5K the pixels take the bound's growth on
// themselves. The heaviest frames the games draw ask for about two fifths of their bound or less
// at every size (a long trail on a 5K or 8K screen; at full HD, a tenth).
inline constexpr std::uint64_t kWorkPerPixel = 512;
inline constexpr std::uint64_t kLeastBoundPixels = std::uint64_t{1} << 23, kMostBoundPixels = std::uint64_t{1} << 24;
constexpr std::uint64_t list_work_bound(int device_width, int device_height) {
    const std::uint64_t width = device_width > 0 ? static_cast<std::uint64_t>(device_width) : 0;
    const std::uint64_t height = device_height > 0 ? static_cast<std::uint64_t>(device_height) : 0;
    const std::uint64_t pixels = width * height;
    return kWorkPerPixel * (pixels < kLeastBoundPixels  ? kLeastBoundPixels
                            : pixels > kMostBoundPixels ? kMostBoundPixels
                                                        : pixels);
}
struct ListWork {
    std::uint64_t charged = 0;
    bool spent = false;  // charged past the bound
    // The bound that applied to the list (`list_work_bound` of its target).
    std::uint64_t bound = list_work_bound(0, 0);
};
// What the last list replayed on this thread (the one under way, while it is) was charged.
ListWork last_list_work();

// Draws one drawing record: its shadow first when `shadow` is on, then the record. `base` is the
// matrix the context had when the replay began; shadow blur and offset are measured with it.
void draw_record(cairo_t* cr, const DrawRecord& record, std::string_view string, const PendingModifiers& pending,
                 const ShadowState& shadow, const cairo_matrix_t& base, double scale);
// Draws one record without shadow; codes that are no drawing records draw nothing.
void draw_record_plain(cairo_t* cr, const DrawRecord& record, std::string_view string, const PendingModifiers& pending);

// Shape memories ---------------------------------------------------------------------------------

// Besides the layer pictures a LayerCache holds, the replays on a thread keep what they worked out
// for a shape drawn at one place and size, and lay it again from that when a later list draws the
// same shape there: a polygon's coverage and the corners its point list reads as, a round's runs, a
// faint disc's coverage, a glow's raster (and which glows were asked for lately), the coverage of
// the last shape filled twice over, and a sprite's samples at its place within a pixel. Each is
// bounded on its own: the polygons to two generations of 2,048 of at most 4,096 pixels, the point
// lists to 8,192 slots, the rounds to two generations of 64, the discs to 4 MiB and the glows to
// 8 MiB of rasters (and 65,536 glows asked for), the fill to one coverage, the placements to 32 of
// at most 128 × 128 pixels for each image kept. What a window of another size no longer draws is
// pushed out by what it draws. (The room a sprite's coverage is worked out in, as large as the
// largest sprite's box, holds nothing from one draw to the next.)
struct ShapeMemory {
    std::size_t kept = 0;     // the shapes held
    std::uint64_t found = 0;  // how many times a replay on this thread found one there
};
struct DrawnShapeMemories {
    ShapeMemory polygons, point_lists, rounds, discs, glows, fills, placements;
    std::size_t glows_asked = 0;    // glows noted as asked for lately
    std::size_t coverage_room = 0;  // bytes, not let go
};
// This thread's memories.
DrawnShapeMemories drawn_shape_memories();
// Lets go of every shape held above on this thread, and of the layers' lowerings the lowering on
// this thread keeps (`qel_spec::forget_lowered_layers`), so that the next list lowered and replayed
// meets each of its shapes as a window drawn at a size for the first time meets them (a benchmark of
// such a frame calls it first). The memories' tables stay allocated, as a window resized finds them.
// What does not depend on where or how large a shape is drawn stays: the images' surfaces and the
// copies made of them, text layouts, glows' colour ramps and, with their cache, the layer pictures
// (`LayerCache::clear` lets those go). The counts found stay as they are.
void forget_drawn_shapes();

// Conic gradients --------------------------------------------------------------------------------

// One stretch of a conic gradient between two angles (degrees), colours packed 0xAARRGGBB.
struct ConicPiece {
    double start_angle = 0;
    double end_angle = 0;
    std::uint32_t start_color = 0;
    std::uint32_t end_color = 0;
    friend bool operator==(const ConicPiece&, const ConicPiece&) = default;
};

// The pieces of a conic gradient starting at `start_angle` degrees: one per 2 degrees of colour
// change, one per 30 degrees of flat colour. No stops, or a start angle that is not finite, give
// no pieces (the gradient paints nothing).
std::vector<ConicPiece> conic_pieces(std::span<const ColorStop> stops, double start_angle);
// Makes the conic gradient about (cx, cy), reaching `radius`, the source of `cr`; the current path
// is kept. Vector targets and image targets whose mesh rendering works get a mesh pattern, others
// a group of flat or linear wedges, laid over what may show of the gradient alone: within the clip,
// the disc of `radius` and, when a path is laid, the path's box widened by its line. Where the disc
// is many times larger than that, or reaches beyond the reach outlines are cut to, an image target
// is given a raster of those of its pixels, each the colour at the angle of its centre, and any
// other the pieces over that part only (annular pieces where the centre lies outside it, a centre
// far beyond moved towards it along the same line, which moves no angle seen there by more than a
// millionth of a radian), so that cairo neither holds numbers it cannot nor steps over patches far
// larger than what shows. A centre or start angle that is not finite, or no stop, paints nothing.
// `within`, where given, is the user box the shape drawn lies in (its line included): nothing is
// laid or worked out beyond it, however far the path cairo holds reaches. With `filled`, the path
// cairo holds is filled next, and the gradient is worked out on an image at the pixels it touches
// alone, into a raster on the image's pixels.
void set_conic_source(cairo_t* cr, std::span<const ColorStop> stops, double cx, double cy, double radius,
                      double start_angle, const BoundingBox* within = nullptr, bool filled = false);
// The two forms `set_conic_source` chooses between.
void set_conic_source_mesh(cairo_t* cr, std::span<const ColorStop> stops, double cx, double cy, double radius,
                           double start_angle);
void set_conic_source_wedges(cairo_t* cr, std::span<const ColorStop> stops, double cx, double cy, double radius,
                             double start_angle);
// Fills (0, 0, width, height) with a conic gradient whose centre is a fraction of that box; colours
// are resolved against the current theme.
void paint_conic_background(cairo_t* cr, const qel_pieces::canvas::ConicGradient& paint, double width, double height);
// Whether cairo's image backend paints mesh patterns here; checked once per process.
bool mesh_rendering_works();

// Shadows ----------------------------------------------------------------------------------------

// The largest shadow blur radius drawn, in device pixels; a larger blur is drawn as this one.
inline constexpr double kMaxShadowBlurRadius = 256;
// Shadow masks above this many pixels are not made; such a shadow is skipped.
inline constexpr double kMaxShadowPixels = 67108864;
// How far a shadow's mask reaches past what it may show, and past the shape's own ink, in device
// pixels, for a blur of `radius` device pixels: what lies that far from a pixel still bleeds into it.
double shadow_mask_padding(double radius);

// Blurs an 8-bit alpha image in place: an exact Gaussian below sigma 2, three box passes above.
// Nothing happens when a size or sigma is not above 0 or `pixels` is shorter than the image.
void blur_alpha(std::span<std::uint8_t> pixels, int width, int height, int stride, double sigma);

// Text -------------------------------------------------------------------------------------------

using FontDescription = qel::CHandle<PangoFontDescription, &pango_font_description_free>;

// The Pango font of `style` at `size` user-space units.
FontDescription font_description(const CanvasTextStyle& style, double size);

// Canvas text is laid out at this size and scaled to the size asked for. Pango sorts the system's
// fonts again for every size it is asked for (in a thread of its own each time), and a screen of
// drawings asks for dozens of fractional sizes; at one size it sorts once per family and weight.
// Glyphs are still rasterised by cairo at the size they are shown, up to an em of 1,024 pixels;
// a larger text is filled from its glyphs' outlines.
inline constexpr double kCanvasLayoutSize = 32;

}  // namespace qel_raster
