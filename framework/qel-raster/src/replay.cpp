// The replay loop: pending modifiers, offsets, the save stack with its shadow states, clips,
// transforms and blend operators.

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <gdk-pixbuf/gdk-pixbuf.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define QEL_WIDE_SQUARES 1
#endif

#include "cairo_safe.hpp"
#include "clip_watch.hpp"
#include "clip_work.hpp"
#include "composer.hpp"
#include "drawing_context.hpp"
#include "image_sampling.hpp"
#include "wide_loops.hpp"
#include "qel/cairo_handles.hpp"
#include "qel/log.hpp"
#include "qel/saturating.hpp"
#include "qel_raster/composition.hpp"
#include "qel_raster/image_lookup.hpp"
#include "qel_raster/replay.hpp"
#include "replay_internal.hpp"

namespace qel_raster {

namespace detail {

// The pixels of the target a layer covers: its bounds carried to the device, cut to the clip, and
// widened to whole pixels so that a layer shown from its picture and one drawn in place cover the
// same pixels. The `whole_` rectangle is the bounds widened to whole pixels without the clip.
struct LayerPixels {
    int x = 0, y = 0, width = 0, height = 0;
    double scale_x = 1, scale_y = 1;
    int whole_x = 0, whole_y = 0, whole_width = 0, whole_height = 0;
    friend bool operator==(const LayerPixels&, const LayerPixels&) = default;
};

// A kept layer's strings, one after another in one buffer, with each one's length: a layer holds
// dozens of outlines and stops, and a frame remembers a few dozen layers anew, each string of which
// would otherwise be an allocation of its own.
struct KeptStrings {
    std::string text;
    std::vector<std::size_t> lengths;

    void assign(std::span<const std::string> strings) {
        std::size_t total = 0;
        for (const std::string& string : strings) total += string.size();
        text.clear();
        text.reserve(total);
        lengths.clear();
        lengths.reserve(strings.size());
        for (const std::string& string : strings) {
            text += string;
            lengths.push_back(string.size());
        }
    }

    bool same_as(std::span<const std::string> strings) const {
        if (lengths.size() != strings.size()) return false;
        std::size_t at = 0;
        for (std::size_t i = 0; i < strings.size(); ++i) {
            const std::string& string = strings[i];
            if (lengths[i] != string.size() || text.compare(at, string.size(), string) != 0) return false;
            at += string.size();
        }
        return true;
    }
};

}  // namespace detail

// Where an outline of the list lies, in the list's units: its box, and for a point list how far its
// edges (the closing one among them) run across and down in all, and how many they are.
struct OutlineReach {
    std::optional<BoundingBox> box;
    double across = 0, down = 0, edges = 0;
};

namespace {

using detail::KeptStrings;
using detail::LayerPixels;

using qel_spec::ClipKind;
using BlendMode = qel_draw::canvas::BlendMode;

// The op codes by the names the replay reads them by, each the lowering's own.
enum Code : std::int32_t {
    kFillRect = op_code(qel_spec::DrawOp::FillRect),
    kStrokeRect = op_code(qel_spec::DrawOp::StrokeRect),
    kFillRoundedRect = op_code(qel_spec::DrawOp::FillRoundedRect),
    kFillEllipse = op_code(qel_spec::DrawOp::FillEllipse),
    kStrokeEllipse = op_code(qel_spec::DrawOp::StrokeEllipse),
    kStrokeArc = op_code(qel_spec::DrawOp::Arc),
    kStrokeLine = op_code(qel_spec::DrawOp::Line),
    kDrawText = op_code(qel_spec::DrawOp::Text),
    kSave = op_code(qel_spec::DrawOp::Save),
    kRestore = op_code(qel_spec::DrawOp::Restore),
    kTransform = op_code(qel_spec::DrawOp::Transform),
    kFillPolygon = op_code(qel_spec::DrawOp::FillPolygon),
    kStrokePolygon = op_code(qel_spec::DrawOp::StrokePolygon),
    kStrokeRoundedRect = op_code(qel_spec::DrawOp::StrokeRoundedRect),
    kSetGradient = op_code(qel_spec::DrawOp::Gradient),
    kFillPath = op_code(qel_spec::DrawOp::FillPath),
    kStrokePath = op_code(qel_spec::DrawOp::StrokePath),
    kClip = op_code(qel_spec::DrawOp::Clip),
    kSetStrokeStyle = op_code(qel_spec::DrawOp::StrokeStyle),
    kSetTextStyle = op_code(qel_spec::DrawOp::Font),
    kBeginOffsets = op_code(qel_spec::DrawOp::Positions),
    kAddOffsets = op_code(qel_spec::DrawOp::PositionBatch),
    kDrawImage = op_code(qel_spec::DrawOp::Image),
    kSetImageSource = op_code(qel_spec::DrawOp::ImageSource),
    kSetShadow = op_code(qel_spec::DrawOp::Shadow),
    kSetBlend = op_code(qel_spec::DrawOp::Blend),
    kLayer = op_code(qel_spec::DrawOp::Layer),
    kLayerEnd = op_code(qel_spec::DrawOp::LayerEnd),
};

constexpr bool is_drawing_record(std::int32_t code) {
    return (code >= kFillRect && code <= kDrawText) || code == kFillPolygon || code == kStrokePolygon ||
           code == kStrokeRoundedRect || code == kFillPath || code == kStrokePath || code == kDrawImage;
}

bool is_stroke_record(std::int32_t code) {
    // Of a few bits, as every drawing record is asked.
    constexpr std::uint32_t kStrokes = 1u << kStrokeRect | 1u << kStrokeEllipse | 1u << kStrokeArc | 1u << kStrokeLine |
                                       1u << kStrokePolygon | 1u << kStrokeRoundedRect | 1u << kStrokePath;
    return static_cast<std::uint32_t>(code) < 32 && (kStrokes >> code & 1u) != 0;
}

// Whether a record of `code` takes a string, for every code but a clip's, which takes one by its kind.
bool code_takes_string(std::int32_t code) {
    switch (code) {
        case kDrawText:
        case kFillPolygon:
        case kStrokePolygon:
        case kSetGradient:
        case kFillPath:
        case kStrokePath:
        case kSetStrokeStyle:
        case kSetTextStyle:
            return true;
        default:
            return false;
    }
}

bool takes_string(const DrawRecord& record) {
    if (record.code != kClip) return code_takes_string(record.code);
    const std::int32_t kind = decode_code(record.clip_kind());
    return kind == kind_code(ClipKind::Path) || kind == kind_code(ClipKind::PointList);
}

cairo_operator_t blend_operator(std::int32_t mode) {
    switch (mode) {
        case kind_code(BlendMode::Multiply):
            return CAIRO_OPERATOR_MULTIPLY;
        case kind_code(BlendMode::Screen):
            return CAIRO_OPERATOR_SCREEN;
        case kind_code(BlendMode::Overlay):
            return CAIRO_OPERATOR_OVERLAY;
        case kind_code(BlendMode::Darken):
            return CAIRO_OPERATOR_DARKEN;
        case kind_code(BlendMode::Lighten):
            return CAIRO_OPERATOR_LIGHTEN;
        case kind_code(BlendMode::Add):
            return CAIRO_OPERATOR_ADD;
        case kind_code(BlendMode::DestinationOut):
            return CAIRO_OPERATOR_DEST_OUT;
        default:
            return CAIRO_OPERATOR_OVER;
    }
}

void add_clip_outline(cairo_t* cr, const DrawRecord& record, std::string_view string) {
    const auto [x, y, w, h] = record.box();
    switch (decode_code(record.clip_kind())) {
        case kind_code(ClipKind::RoundedBox):
            detail::add_rounded_rect(cr, x, y, w, h, record.corner_radius());
            break;
        case kind_code(ClipKind::Ellipse):
            detail::add_ellipse(cr, x, y, w, h);
            break;
        case kind_code(ClipKind::Path):
            add_path_text(cr, string);
            if (decode_flag(record.clip_even_odd())) cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
            break;
        case kind_code(ClipKind::PointList):
            // Without a valid pair there is no outline and the clip removes everything.
            add_point_list(cr, string);
            break;
        default:
            detail::add_rectangle(cr, x, y, w, h);
            break;
    }
}

// A rounded rectangle clip whose box lies on whole pixels, laid for now as that box alone: what is
// drawn on whole pixels clear of its corners is cut by it as by the box, and cairo cuts by a box at
// once where a rounded outline costs it a polygon clip on every fill and every picture laid (a
// board's candies, each under the board's rounded edge). The outline itself is laid at the first
// drawing that may reach a corner.
struct DeferredCorners {
    DrawRecord record;
    cairo_matrix_t matrix;  // the transformation it was given under
    // In device pixels: the box, and how far its rounded corners reach into it.
    std::int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0, reach_x = 0, reach_y = 0;

    // Whether the pixels [left, right) × [top, bottom) lie wholly within the outline, clear of its corners.
    // What lies beyond the box is cut by the box and by the outline alike: only what lies within it
    // is to be clear of the corners (a candy falling in over the board's top edge, away from its
    // ends).
    bool clear_of_corners(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom) const {
        left = std::max(left, x0), top = std::max(top, y0);
        right = std::min(right, x1), bottom = std::min(bottom, y1);
        if (left >= right || top >= bottom) return true;
        const bool within_rows = left >= x0 && right <= x1 && top >= y0 + reach_y && bottom <= y1 - reach_y;
        const bool within_columns = left >= x0 + reach_x && right <= x1 - reach_x && top >= y0 && bottom <= y1;
        return within_rows || within_columns;
    }
};

// Layers within layers are shown from pictures of their own this many deep: a board, a piece on
// it and the parts of the piece nest three deep, and no drawing nests deeper than that. A layer
// begun deeper within is drawn as part of the layer around it, its opening and closing records
// passed over, as the canvas's rule for a layer begun inside a layer has it
// (`qel_draw::canvas::BeginLayer`): however deep a list nests, it costs at most this many pictures
// at once, and the replay at most this many of its frames on the stack.
constexpr int kMostLayerDepth = 8;

// While one lives, the replay on this thread draws a layer's records, one layer deeper.
class WithinLayer {
public:
    WithinLayer() { ++detail::drawing_context().layer_depth; }
    ~WithinLayer() { --detail::drawing_context().layer_depth; }
    WithinLayer(const WithinLayer&) = delete;
    WithinLayer& operator=(const WithinLayer&) = delete;
};

// What each step of a list is charged (see `list_work_bound`). A unit is what a device pixel of an
// opaque plain fill costs on a target the processor's caches hold, 0.07 ns in the optimised build,
// and each kind is charged so that a unit of it costs about as much, 0.05 to 0.2 ns, as the
// optimised build draws it, at a shape's usual size and across a frame alike (the units bench
// checks each kind's figure against the others at both): a translucent box, disc or rounded box
// 0.3 to 0.8 ns a pixel, an outline's exact area 0.3 to 1, a stroke a pixel of its line and a row
// its edges span, a linear gradient 6 and a conic one 50, a blend other than over 9, a shadow's
// mask and blur 30, an image 0.5 to 1.4 and a few hundred nanoseconds for each draw; on a larger
// target, a pixel written costs what fetching it from memory adds (`memory_pixel_work`), and on one
// past the pixels the bound grows to, a unit of the kinds reaching many rows more (`far_share`).
// What a shape may touch is its box, widened by its line, carried to the device and cut to what the
// list draws on (the clip it begins with): a shape beyond the canvas costs its record alone, and
// none costs more than the canvas. A record read costs about 40 ns, a string a little a byte; a text's
// layout is charged with its record, and its glyphs, which it may show rasterised or fill from
// their outlines, as it is drawn (replay_text.cpp).
namespace work {
constexpr std::uint64_t kRecord = 448;
constexpr std::uint64_t kStringByte = 4;
// A device pixel of each kind.
constexpr double kBoxPixel = 1, kRoundPixel = 5, kOutlinePixel = 7;
// A device pixel of a stroke's line (its width and a pixel of soft edge, along its length), and
// a row its edges span (see `line_work`). A round's is covered by cairo when opaque, by the
// writers else, both about as fast; a rounded box's costs the writers about 35 µs however small
// it is and little a row.
constexpr double kBoxStrokePixel = 4, kRoundStrokePixel = 150, kOpaqueRoundStrokePixel = 100, kRoundedStrokePixel = 4,
                 kOpaqueRoundedStrokePixel = 8, kLinePixel = 12;
constexpr double kStrokeEdgeRow = 1024, kRoundStrokeRow = 3200, kRoundedStrokeRow = 300;
constexpr std::uint64_t kRoundedStroke = 262144;
// A pixel of the box of a stroke cairo covers over its box (a translucent box's or rounded box's).
// About 0.3 ns a pixel of its box, from a 400 × 300 box to one across a 5K screen.
constexpr double kCoveredStrokePixel = 3;
// What a pixel written beyond the caches adds, and the target's pixels they hold (see
// `memory_pixel_work`).
constexpr double kMemoryPixel = 6, kCachedPixels = 1 << 21;
// What a row a stroke's edges span adds for each unit a pixel written adds there: a row of a large
// target is another page, past the caches (rings and lines filling the bound at 5120 × 2880, scale
// 2, cost 0.14-0.16 ns a unit without it).
constexpr double kMemoryRow = 0.04;
// What a unit of a kind adds for the share of the target past the pixels the bound grows to (see
// `far_share`), for each kind whose work a unit grows there. Measured each kind filled to its bound
// at 7680 × 4320, scale 2, against 5120 × 2880: a ring's line and rows cost 1.2-1.3 times as much a
// unit, a line's and a sprite's 1.1, a gradient's pixels 1.1, a shadow's mask and a layer's
// picture 1.1, as their rows lie further apart in memory and more of them miss the processor's
// tables of pages.
constexpr double kRoundStrokeFar = 0.8, kLineFar = 0.6, kImageFar = 0.25, kGradientFar = 0.7, kShadowFar = 0.25,
                 kPictureFar = 0.15;
constexpr double kImagePixel = 6, kTextPixel = 0.4;
constexpr double kLinearPixel = 43, kRadialPixel = 9, kConicPixel = 400;
// A row of a conic gradient's raster over a point list filled (see `filled_points_pixels`): a
// sliver across a 5K target at scale 2 cost 9 ms, most of it its raster's pages, 3 µs a row.
constexpr double kConicRasterRow = 32768;
constexpr double kBlendPixel = 65, kShadowPixel = 128;
// An image drawn, besides its pixels: its surface found and its pattern made.
constexpr std::uint64_t kImageDraw = 6144;
// A text drawn, besides its pixels: its layout found or made, and a byte of it laid out.
constexpr std::uint64_t kText = 8192, kLaidByte = 512;
// An image drawn larger than its pixels, past this many times as many device pixels, and looked up
// for its size from this many device pixels.
constexpr double kMagnifiedPixel = 5, kMostMagnified = 1.5, kLookedUpFrom = 16384;
// A device pixel of a sprite (an image too small to be looked up) shown on more device pixels than
// the list's units, which is sampled between its pixels unless it was made at the device's size:
// 40 × 24 sprites at scale 2 on a 5K target cost 12 µs each, 0.25 ns a unit as charged without it.
constexpr double kScaledSpritePixel = 16;
// What a shadow's mask adds a pixel on a target past the caches, for each unit a pixel of it
// written there adds (`memory_pixel_work`): its blur's passes then meet the mask in memory
// (frame-size shadows on a 5K target at scale 2 cost 0.21 ns a unit without it, 0.13 on full HD;
// 0.18 with three eighths of this, filled to the bound in 1.2 s).
constexpr double kShadowMemoryPixel = 40;
// A dash cairo lays, about 1 µs, and what its ends add (see `dash_end_work`): a row of a butt or
// square end's outline, and of one corner of a round end's fan.
constexpr double kDash = 1024, kDashRow = 640, kFanRow = 480;
// A row of pixels an edge of a stroked outline's own outline spans (see `outline_stroke_work`).
constexpr double kStrokeRow = 320;
// A row an edge of an outline filled in a gradient spans, for each of its edges (see
// `gradient_fill_work`).
constexpr double kGradientEdgeRow = 4;
// A layer's picture, cleared and laid, and a blend's group, pushed and laid: a unit a pixel each way.
constexpr double kPicturePixel = 2;
// A drawing cut by a clip cairo keeps as outlines (clip_work.hpp): the cut, each edge of the clip's
// outlines and the drawing's, each crossing of two of them, and each pair of edges the replay looks
// at to count those. Measured: a disc cut by a jewel's rim of 16 corners costs 10 µs more than
// uncut, by one of 500 corners 41 µs more; a polygon of 2,000 corners scattered at random, 1.8 to
// 2.3 µs each of its crossings with itself and the clip (500,000 with itself) more.
// The cut is charged the 10 µs it was measured at (charged half that, shapes filling the bound
// under a clip of many nested outlines cost 0.12-0.16 ns a unit, 1.1 s on a 5K or 8K screen).
constexpr double kClipCut = 90112, kClipEdge = 450, kCrossing = 14080, kCrossingLook = 50;
}  // namespace work

// Whether the list being replayed can still be charged `units` without spending its bound.
bool affords_work(std::uint64_t units) {
    const detail::ListWorkMeter& meter = detail::drawing_context().work;
    return meter.lists == 0 || units <= meter.room;
}

// Charges `units` where the list can afford them; else charges nothing and answers false.
bool charge_if_affordable(std::uint64_t units) { return affords_work(units) && detail::charge_work(units); }

// Where a list draws, for what its steps are charged: the device box of the clip it begins with,
// and the device pixels a device unit holds.
struct WorkArea {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    double pixels = 1;

    explicit WorkArea(cairo_t* cr) {
        const std::uint64_t saved = detail::save_watched(cr);
        cairo_identity_matrix(cr);
        cairo_clip_extents(cr, &x0, &y0, &x1, &y1);
        detail::restore_watched(cr, saved);
        double scale_x = 1, scale_y = 1;
        cairo_surface_get_device_scale(cairo_get_group_target(cr), &scale_x, &scale_y);
        pixels = std::fabs(scale_x * scale_y);
        // An unbounded target (a recording) is taken as the widest outline cairo holds.
        constexpr double kWidest = 1 << 24;
        x0 = std::isfinite(x0) ? std::clamp(x0, -kWidest, kWidest) : -kWidest;
        y0 = std::isfinite(y0) ? std::clamp(y0, -kWidest, kWidest) : -kWidest;
        x1 = std::isfinite(x1) ? std::clamp(x1, x0, kWidest) : kWidest;
        y1 = std::isfinite(y1) ? std::clamp(y1, y0, kWidest) : kWidest;
        if (!std::isfinite(pixels) || pixels > 256) pixels = 256;
    }

    double whole() const { return (x1 - x0) * (y1 - y0) * pixels; }

    // The device pixels the user box [x0, x1] × [y0, y1] may touch under `m`, a device unit more
    // each side for its soft edges, within the area. A number that is not one reaches across all of
    // it.
    [[gnu::always_inline]] double within(const cairo_matrix_t& m, double bx0, double by0, double bx1,
                                         double by1) const {
        const DeviceBox box = DeviceBox::of(m, bx0, by0, bx1, by1);
        return cut(box.left, box.top, box.right, box.bottom);
    }
    // The device pixels of the device box (left, top)–(right, bottom), a unit more each side,
    // within the area.
    double cut(double left, double top, double right, double bottom) const {
        // Compared rather than fmax'ed (a call each): what is not a number comes to the area's edge.
        left = left - 1 > x0 ? left - 1 : x0, top = top - 1 > y0 ? top - 1 : y0;
        right = right + 1 < x1 ? right + 1 : x1, bottom = bottom + 1 < y1 ? bottom + 1 : y1;
        if (!(right > left && bottom > top)) return 0;
        return (right - left) * (bottom - top) * pixels;
    }

    // A user box carried to the device by `m`: the box of its four corners there. A number that
    // is not one (NaN) widens it to the edges of any area.
    struct DeviceBox {
        double left = HUGE_VAL, top = HUGE_VAL, right = -HUGE_VAL, bottom = -HUGE_VAL;
        [[gnu::always_inline]] static DeviceBox of(const cairo_matrix_t& m, double bx0, double by0, double bx1,
                                                   double by1) {
            DeviceBox box;
            if (m.xy == 0 && m.yx == 0) {
                // Unturned, as most shapes are: two corners tell it. A NaN comes to the area's edges
                // when it is cut.
                const double ax = m.xx * bx0 + m.x0, bx = m.xx * bx1 + m.x0;
                const double ay = m.yy * by0 + m.y0, by = m.yy * by1 + m.y0;
                box.left = m.xx < 0 ? bx : ax, box.right = m.xx < 0 ? ax : bx;
                box.top = m.yy < 0 ? by : ay, box.bottom = m.yy < 0 ? ay : by;
                return box;
            }
            for (auto [cx, cy] : {std::pair{bx0, by0}, std::pair{bx1, by0}, std::pair{bx0, by1}, std::pair{bx1, by1}}) {
                const double x = m.xx * cx + m.xy * cy + m.x0, y = m.yx * cx + m.yy * cy + m.y0;
                box.left = x < box.left ? x : (x == x ? box.left : -HUGE_VAL);
                box.right = x > box.right ? x : (x == x ? box.right : HUGE_VAL);
                box.top = y < box.top ? y : (y == y ? box.top : -HUGE_VAL);
                box.bottom = y > box.bottom ? y : (y == y ? box.bottom : HUGE_VAL);
            }
            return box;
        }
    };
};

// The outermost list replayed on this thread is metered from its start (see `detail::charge_work`),
// within the bound of the device box of the clip it begins with.
class MeteredList {
public:
    explicit MeteredList(cairo_t* cr) {
        detail::ListWorkMeter& meter = detail::drawing_context().work;
        if (meter.lists++ > 0) return;
        const WorkArea area(cr);
        const double side = std::sqrt(area.pixels);
        // Rounded up, and held within what an int holds (the bound goes no higher long before).
        auto device = [&](double from, double to) {
            return static_cast<int>(std::fmin(std::ceil((to - from) * side), 1 << 30));
        };
        meter.bound = list_work_bound(device(area.x0, area.x1), device(area.y0, area.y1));
        meter.charged = 0, meter.room = meter.bound, meter.spent = false;
    }
    ~MeteredList() { --detail::drawing_context().work.lists; }
    MeteredList(const MeteredList&) = delete;
    MeteredList& operator=(const MeteredList&) = delete;
};

// The box a text record may draw within: a byte a size wide at most and each line one and a half
// sizes tall, laid beside its anchor as it is aligned, above or below it.
[[gnu::always_inline]] inline BoundingBox text_box(const DrawRecord& record, std::string_view string) {
    const double size = std::fabs(record.text_size());
    const double width = size * static_cast<double>(string.size());
    const double height = 1.5 * size * static_cast<double>(1 + std::count(string.begin(), string.end(), '\n'));
    const std::uint8_t horizontal = qel_spec::decode_text_alignment(record.text_alignment()).first;
    const double from = horizontal == kind_code(qel_draw::canvas::HorizontalTextAlignment::Center) ? width / 2
                        : horizontal == kind_code(qel_draw::canvas::HorizontalTextAlignment::End)  ? width
                                                                                                   : 0;
    return {record.x() - from, record.y() - height, width, 2 * height};
}

// What a device pixel of a gradient of `kind` adds to a drawing's own.
[[gnu::always_inline]] inline double gradient_pixel_work(GradientKind kind) {
    return kind == GradientKind::Radial  ? work::kRadialPixel
           : kind == GradientKind::Conic ? work::kConicPixel
                                         : work::kLinearPixel;
}

// What each kind of drawing record costs: a device pixel of it in a plain opaque colour and
// otherwise (translucent or in a gradient: the replay's own coverage), before a gradient's and a
// blend's own, and what each drawing of it adds besides its pixels, once and for each byte of its
// string. One row a kind, read by every reckoning of a record's charge (`Replay::drawing_work`);
// a drawing record the table gives no cost fails to build.
//
// Each kind also says where its pixels lie (`Geometry`): the reckoning reads a record's box, line,
// points, path or text by it alone, and a code that is no drawing has none.
enum class Geometry : std::uint8_t {
    kNone,     // no drawing
    kBox,      // a box, rounded box or ellipse filled: its box
    kOutline,  // a box, rounded box, ellipse or arc stroked: its line along the box's round
    kLine,     // a line: its line
    kPoints,   // a point list: its points' box, and its edges
    kPath,     // a path's text: its numbers' box, and its edges
    kText,     // a text: the box its bytes may take
    kImage,    // an image: its box
};
struct KindWork {
    double opaque = 0, otherwise = 0;
    std::uint64_t drawn = 0, byte = 0;
    Geometry geometry = Geometry::kNone;
    // The part of the pixels it is charged for that it writes (a text's glyphs cover a part of its
    // box), for what reaching them in memory adds (see `memory_pixel_work`).
    double written = 1;
    // A stroke's, for each row of the area its edges span (see `Replay::line_work`).
    double row = 0;
    // What a unit of its pixels and rows adds for each part of the target past the pixels the
    // bound grows to (see `far_share`).
    double far = 0;
};
constexpr std::array<KindWork, kLayerEnd + 1> kKindWork = [] {
    std::array<KindWork, kLayerEnd + 1> kinds{};
    kinds[kFillRect] = kinds[kFillRoundedRect] =
        kinds[kFillEllipse] = {work::kBoxPixel, work::kRoundPixel, 0, 0, Geometry::kBox};
    // A shape's stroke by the pixels of its line and the rows its edges span (a box's translucent
    // one, which cairo covers over the box, by its box's pixels).
    kinds[kStrokeRect] = {work::kBoxStrokePixel, work::kBoxStrokePixel, 0, 0, Geometry::kOutline, 1,
                          work::kStrokeEdgeRow};
    kinds[kStrokeEllipse] =
        kinds[kStrokeArc] = {work::kOpaqueRoundStrokePixel, work::kRoundStrokePixel, 0, 0, Geometry::kOutline, 1,
                             work::kRoundStrokeRow,         work::kRoundStrokeFar};
    kinds[kStrokeRoundedRect] = {
        work::kOpaqueRoundedStrokePixel, work::kRoundedStrokePixel, work::kRoundedStroke, 0, Geometry::kOutline, 1,
        work::kRoundedStrokeRow};
    kinds[kStrokeLine] = {work::kLinePixel,     work::kLinePixel, 0, 0, Geometry::kLine, 1,
                          work::kStrokeEdgeRow, work::kLineFar};
    kinds[kFillPolygon] = kinds[kStrokePolygon] = {work::kOutlinePixel, work::kOutlinePixel, 0, 0, Geometry::kPoints};
    kinds[kFillPath] = kinds[kStrokePath] = {work::kOutlinePixel, work::kOutlinePixel, 0, 0, Geometry::kPath};
    kinds[kDrawText] = {work::kTextPixel, work::kTextPixel, work::kText, work::kLaidByte, Geometry::kText, 0.25};
    kinds[kDrawImage] = {work::kImagePixel, work::kImagePixel, work::kImageDraw, 0, Geometry::kImage, 1, 0,
                         work::kImageFar};
    return kinds;
}();
constexpr bool every_drawing_kind_costs() {
    for (std::int32_t code = 0; code <= kLayerEnd; ++code) {
        const KindWork& kind = kKindWork[code];
        const bool costs = kind.opaque > 0 && kind.otherwise > 0 && kind.geometry != Geometry::kNone;
        if (is_drawing_record(code) != costs) return false;
    }
    return true;
}
static_assert(every_drawing_kind_costs(), "every drawing record, and no other, is charged its pixels");

// The kind of `code`: a code past the table's (none the replay draws) has no geometry.
[[gnu::always_inline]] inline const KindWork& kind_work(std::int32_t code) {
    static constexpr KindWork kNoDrawing{};
    return static_cast<std::uint32_t>(code) <= kLayerEnd ? kKindWork[code] : kNoDrawing;
}

// What reaching a written pixel in memory adds on a target of `pixels` device pixels. A target the
// processor's caches hold (full HD's 8 MB) is written at the cost the kinds' units were measured
// at; on a larger one each pixel is fetched from memory and written back, which costs a plain fill
// several times its own work (0.05-0.08 ns a pixel on a full-HD target, 0.38-0.54 on a 5K or 8K
// one): the part of the target past what the caches hold is charged that.
double memory_pixel_work(double pixels) {
    if (!(pixels > work::kCachedPixels)) return 0;
    return work::kMemoryPixel * (1 - work::kCachedPixels / pixels);
}

// The share of a target of `pixels` device pixels past those the bound grows to (`kMostBoundPixels`,
// a little more than a 5K screen's): none up to there, half on an 8K screen. Its rows lie further
// apart there than the processor's tables of pages reach, which a kind reaching many rows a unit
// meets (`KindWork::far`).
double far_share(double pixels) {
    constexpr double kMost = static_cast<double>(kMostBoundPixels);
    return pixels > kMost ? 1 - kMost / pixels : 0;
}

// What a pixel of a picture (a layer's, or a blend's group) of `pixels` costs, cleared and laid:
// its own, and reaching it beyond the caches as it is cleared, drawn on, read and laid (a 5K
// frame's layer across the window, at scale 2, cost 8 ms, 0.5 ns a pixel, where a full-HD one
// costs 0.07), and more where it is larger than four full-HD frames, which with the target no
// processor's caches come near (layers filling the bound cost 0.16 ns a unit at 5K without it, 0.05
// on full HD).
double picture_pixel_work(double pixels) {
    constexpr double kLarge = 1 << 23;
    const double large = pixels > kLarge ? work::kMemoryPixel * (1 - kLarge / pixels) : 0;
    return (work::kPicturePixel + 4 * memory_pixel_work(pixels) + 3 * large) *
           (1 + work::kPictureFar * far_share(pixels));
}

// What a drawing the list could never afford is charged: its rest draws nothing.
constexpr std::uint64_t kUnaffordable = std::uint64_t{1} << 62;

// Units for `pixels` of a kind charged `per_pixel` each, held below what a count holds.
std::uint64_t pixel_work(double pixels, double per_pixel) {
    // Truncated and one more, rather than rounded up: ceil is a call where the processor's baseline
    // has no instruction for it, and a frame charges thousands of shapes.
    // Below 2^62, a signed count holds it, which the processor converts to in one instruction.
    const double units = pixels * per_pixel;
    return units < 0x1p62 ? static_cast<std::uint64_t>(static_cast<std::int64_t>(units)) + 1 : std::uint64_t{1} << 62;
}

// What a device pixel of the drawing `record` costs as things stand: its kind's (an arc or line of
// no width is filled, an arc as an ellipse), and what a gradient (a text or an image has none), a
// blend other than over and reaching it in memory (`memory`, see `memory_pixel_work`) add, its
// kind's and a gradient's grown by the target's share past the bound's pixels (`far`, see
// `far_share`).
[[gnu::always_inline]] inline double record_pixel_work(const DrawRecord& record, bool stroke,
                                                       const std::optional<PendingGradient>& gradient, bool blending,
                                                       double memory, double far) {
    const std::int32_t code = !stroke && record.code == kStrokeArc ? kFillEllipse : record.code;
    const KindWork& kind = kind_work(code);
    const bool painted = code != kDrawText && code != kDrawImage;
    // The colour read only where it tells the two apart (not for an outline's, a text's, an image's).
    double per_pixel = kind.opaque;
    if (kind.otherwise != kind.opaque && (gradient || decode_color(record.color_word()) < 0xFF000000u)) {
        per_pixel = kind.otherwise;
    }
    per_pixel *= 1 + kind.far * far;
    if (gradient && painted) per_pixel += gradient_pixel_work(gradient->kind) * (1 + work::kGradientFar * far);
    per_pixel += memory * kind.written;
    return blending ? per_pixel + work::kBlendPixel : per_pixel;
}

// What the ends of one dash add to it, on a line `width` device pixels wide over a list's area
// `across` pixels wide or high at most (cairo lays no more of it than that). cairo outlines each
// dash apart, and every edge of the outline is walked over each row it spans: a butt or square
// end's edges span as many rows as the line is wide, and a round end is a fan of the corners of
// cairo's pen (a circle within its tolerance, a tenth of a pixel), each spanning half the width.
// 1,000 dashes a line 1,000 pixels wide cost cairo 80 ms with butt ends, 155 ms with square and
// 3.4 s with round ones; 10 pixels wide, 3, 4 and 7 ms.
double dash_end_work(double width, double across, std::int32_t cap) {
    if (!(width > 0)) return 0;
    width = std::fmin(width, detail::kReach / 4);  // as `detail::set_line_width` hands it to cairo
    if (cap == kind_code(qel_draw::canvas::LineCap::Round)) {
        const double radius = width / 2, tolerance = 0.1;
        // cairo's pen: as many corners as keep each side within the tolerance, four at least.
        const double corners = tolerance >= radius ? 4 : std::ceil(2 * M_PI / std::acos(1 - tolerance / radius));
        return work::kFanRow * std::fmax(corners, 4) * std::fmin(radius, across);
    }
    const bool square = cap == kind_code(qel_draw::canvas::LineCap::Square);
    return work::kDashRow * std::fmin(width, across) * (square ? 2 : 1);
}

// What stroking an outline of `edges` edges, which run `down` device pixels in all, costs cairo on a
// line `width` device pixels wide, where its box (its line included) spans `rows` rows of the list's
// area and `height` rows are the area's. cairo outlines the line along each edge by two edges along
// it and two across it, and its scan converter walks every edge over each row of the area it spans,
// 0.3 µs a row for each edge, nearly linearly in the rows the edges span however many edges cross
// a row (measured on a full-HD frame: 50 corners scattered within a 100-pixel square, a pixel wide,
// 1.2 ms; 200 scattered across the frame 40 ms, 2,000 0.3 s). A round join is a fan of the corners
// of cairo's pen, as a dash's round end is (2,040 corners 1,000 pixels wide: 3.4 s with round
// joins, 0.7 s without).
double outline_stroke_work(double edges, double down, double width, double rows, double height, std::int32_t join) {
    if (!(width > 0 && edges > 0 && rows > 0)) return 0;
    width = std::fmin(width, detail::kReach / 4);  // as `detail::set_line_width` hands it to cairo
    const double across = std::fmin(width, rows);
    // What is not a number spans every row.
    const double walked = std::fmin(down + edges * width, edges * rows);
    // The converter keeps the edges a row meets in order, a little more a row the more meet it:
    // as the logarithm of how many (2,000 corners scattered over the frame, some 700 a row, cost
    // six times a jewel's rim a row of each edge).
    const double meeting = walked / std::fmax(rows, 1);
    double units = work::kStrokeRow * 2 * (walked + edges * across) * (1 + 0.6 * std::log2(1 + meeting));
    if (join == kind_code(qel_draw::canvas::LineJoin::Round)) {
        units += edges * dash_end_work(width, height, kind_code(qel_draw::canvas::LineCap::Round));
    }
    return units;
}

// What filling an outline of `edges` edges in a gradient costs by its edges, where they span `rows`
// rows of the list's area in all (charged where that is more than its pixels). cairo fills such an outline from a raster of the gradient's
// colours, or from the gradient, span by span, and where its edges cross each other every row holds
// many: a point list of 2,000 corners scattered over a full-HD frame took 1.2 s in a radial
// gradient (0.18 s in a plain colour or a linear one), of 500 corners 0.1 s. It grows with the rows
// times the edges, about a nanosecond each, far less than the pixels of a jewel's facet or a
// pebble's rim.
double gradient_fill_work(double edges, double rows) {
    const double units = work::kGradientEdgeRow * edges * rows;
    return units >= 0 ? units : 0;
}

// The box of every number of a path's text, control points as well as end points: the outline lies
// within it. None for a text the replay's reading may take otherwise than these plain numbers (an
// exponent, "inf", a stray comma, a command of an odd count of numbers): what it draws is then taken
// to reach anywhere.
std::optional<BoundingBox> path_reach(std::string_view text) {
    double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
    std::size_t numbers = 0;
    double x = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == ' ' || (c >= '\t' && c <= '\r')) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && text[end] != ' ' && !(text[end] >= '\t' && text[end] <= '\r')) ++end;
        const std::string_view token = text.substr(i, end - i);
        i = end;
        if (token.size() == 1 &&
            (token[0] == 'M' || token[0] == 'L' || token[0] == 'Q' || token[0] == 'C' || token[0] == 'Z')) {
            if (numbers % 2 != 0) return std::nullopt;
            continue;
        }
        // A plain decimal: a leading minus, digits and at most one point.
        bool point = false, digits = false;
        for (std::size_t k = token[0] == '-' ? 1 : 0; k < token.size(); ++k) {
            if (token[k] >= '0' && token[k] <= '9') {
                digits = true;
            } else if (token[k] == '.' && !point) {
                point = true;
            } else {
                return std::nullopt;
            }
        }
        if (!digits) return std::nullopt;
        const std::optional<double> value = parse_number(token);
        if (!value) return std::nullopt;
        if (numbers++ % 2 == 0) {
            x = *value;
        } else {
            x0 = std::fmin(x0, x), x1 = std::fmax(x1, x);
            y0 = std::fmin(y0, *value), y1 = std::fmax(y1, *value);
        }
    }
    if (numbers % 2 != 0) return std::nullopt;
    if (numbers == 0) return BoundingBox{};
    return detail::spanning_box(x0, y0, x1, y1);
}

// `OutlineReach` of the points `detail::point_list_reach` just read of `text` into the box `box`.
OutlineReach point_list_outline(std::string_view text, std::optional<BoundingBox> box) {
    OutlineReach reach{box};
    const std::span<const detail::ListPoint> points = detail::reached_points(text);
    if (!box || points.empty()) return reach;
    const detail::ListPoint* last = &points.back();
    for (const detail::ListPoint& point : points) {
        reach.across += std::fabs(point.x - last->x), reach.down += std::fabs(point.y - last->y);
        last = &point;
    }
    reach.edges = static_cast<double>(points.size());
    return reach;
}

}  // namespace

// The boxes of the point lists and path texts charged lately, each found by its text: a frame draws
// the same facets and rims as the frame before, often several times, and reading all their numbers
// again to charge them cost a tenth of a painted frame of jewels, where the writers lay most of them
// from what they kept without reading them. A text is matched whole, so no outline is ever charged
// another's box. Each may lie in one of two slots, a new one putting the older out, within a budget
// of bytes; a text past it is read each time.
struct detail::WorkRoom {
    static constexpr std::size_t kSlots = 4096, kMostBytes = std::size_t{4} << 20;
    struct Slot {
        std::string text;  // empty: none
        bool path = false;
        OutlineReach reach;
    };
    std::vector<Slot> slots = std::vector<Slot>(kSlots);
    std::size_t held = 0;  // the texts' bytes
};
void detail::RoomDeleter::operator()(WorkRoom* room) const { delete room; }

namespace {

// The reach of the outline `text` holds: the box `detail::point_list_reach` (a point list) or
// `path_reach` (a path) finds of it, with a point list's edges, from those found lately where it is
// one of them; `kept_room` holds the thread's room of them once found.
OutlineReach outline_reach(std::string_view text, bool path, detail::WorkRoom*& kept_room) {
    auto read = [&] {
        return path ? OutlineReach{path_reach(text)} : point_list_outline(text, detail::point_list_reach(text));
    };
    if (text.empty()) return read();
    const std::uint64_t hash = detail::text_hash(text) ^ (path ? 0x5851F42D4C957F2Dull : 0);
    // Two slots it may lie in.
    if (kept_room == nullptr) kept_room = &detail::room(detail::drawing_context().work_room);
    detail::WorkRoom& room = *kept_room;
    detail::WorkRoom::Slot& first = room.slots[(hash ^ (hash >> 29)) % detail::WorkRoom::kSlots];
    detail::WorkRoom::Slot& second = room.slots[(hash >> 32) % detail::WorkRoom::kSlots];
    for (detail::WorkRoom::Slot* slot : {&first, &second}) {
        if (slot->path == path && slot->text.size() == text.size() &&
            std::memcmp(slot->text.data(), text.data(), text.size()) == 0) {
            return slot->reach;
        }
    }
    // The older of the two goes: the first is moved to the second's place, the new one takes the
    // first's.
    if (room.held - second.text.size() + text.size() > detail::WorkRoom::kMostBytes) return read();
    if (&second != &first) {
        // Member by member: a slot's text swaps its buffer, not its bytes.
        first.text.swap(second.text);
        std::swap(first.path, second.path);
        std::swap(first.reach, second.reach);
    }
    room.held = room.held - first.text.size() + text.size();
    first.text.assign(text);
    first.path = path;
    first.reach = read();
    return first.reach;
}

// Whether `op` blends through cairo's general pixel code, several times what over costs a pixel.
bool costs_more_a_pixel(cairo_operator_t op) {
    switch (op) {
        case CAIRO_OPERATOR_MULTIPLY:
        case CAIRO_OPERATOR_SCREEN:
        case CAIRO_OPERATOR_OVERLAY:
        case CAIRO_OPERATOR_DARKEN:
        case CAIRO_OPERATOR_LIGHTEN:
            return true;
        default:
            return false;
    }
}

// What a Save keeps besides cairo's own state.
struct SavedState {
    ShadowState shadow;
    bool collapsed = false;
    bool blending = false;
    std::optional<DeferredCorners> corners;
    std::uint64_t clip_changes = 0;  // as counted at the save (see clip_watch.hpp)
    // The clip's outlines' edges at the save, and those of them whose crossings were counted then.
    std::size_t clip_edges = 0, counted_edges = 0;
    std::uint64_t clip_crossings = 0;
};

// The user box [x0, x1] × [y0, y1] of `b`, given from either corner; a NaN corner reaches anywhere.
[[gnu::always_inline]] inline void user_box(const BoundingBox& b, double& x0, double& y0, double& x1, double& y1) {
    const double right = b.x + b.width, bottom = b.y + b.height;
    x0 = b.width < 0 ? right : b.x, x1 = b.width < 0 ? b.x : right;
    y0 = b.height < 0 ? bottom : b.y, y1 = b.height < 0 ? b.y : bottom;
    if (std::isnan(right)) x0 = -HUGE_VAL, x1 = HUGE_VAL;
    if (std::isnan(bottom)) y0 = -HUGE_VAL, y1 = HUGE_VAL;
}

// How far a line `width` units wide in `style` reaches past what it strokes: as far as a miter may
// take it where an outline's corners are sharp (`outline`). What is not a number reaches anywhere.
[[gnu::always_inline]] inline double line_reach(double width, const PendingStrokeStyle* style, bool outline) {
    const bool mitred = style == nullptr || (style->join != kind_code(qel_draw::canvas::LineJoin::Round) &&
                                             style->join != kind_code(qel_draw::canvas::LineJoin::Bevel));
    const double miter = style == nullptr ? 10 : style->miter_limit;
    const double reach = width * (outline && mitred ? std::fmax(1.0, std::fmin(miter, 1e9) / 2) : 1.0);
    return std::isnan(reach) ? HUGE_VAL : reach;
}

class Replay {
public:
    Replay(cairo_t* cr, std::span<const std::string> strings, double scale)
        : cr_(cr), strings_(strings), scale_(scale), area_(cr), blending_(costs_more_a_pixel(cairo_get_operator(cr))) {
        cairo_get_matrix(cr, &base_);
        // Charged from the target's own first pixel: a layer's records cost the same to the last
        // bit wherever its picture lies (the whole pixels it moved by are a shift of both the
        // area and the transformation), so that showing it from a picture painted elsewhere
        // charges what drawing it in place would.
        double offset_x = 0, offset_y = 0, scale_x = 1, scale_y = 1;
        cairo_surface_t* target = cairo_get_group_target(cr);
        cairo_surface_get_device_offset(target, &offset_x, &offset_y);
        cairo_surface_get_device_scale(target, &scale_x, &scale_y);
        if (offset_x != 0 || offset_y != 0) {
            origin_x_ = -offset_x / scale_x, origin_y_ = -offset_y / scale_y;
            if (!std::isfinite(origin_x_) || !std::isfinite(origin_y_)) origin_x_ = origin_y_ = 0;
            area_.x0 -= origin_x_, area_.x1 -= origin_x_, area_.y0 -= origin_y_, area_.y1 -= origin_y_;
        }
        matrix_ = base_;
        from_origin(matrix_);
        matrix_changed();
        memory_pixel_ = memory_pixel_work(area_.whole());
        far_share_ = far_share(area_.whole());
    }

    // Where the list draws, for what its steps are charged.
    const WorkArea& work_area() const { return area_; }
    // `detail::charge_work`, the charge that fits made here: every record of a frame is charged.
    bool charge(std::uint64_t units) {
        if (meter_.lists == 0 || units >= meter_.room) return detail::charge_work_past_room(units);
        meter_.room -= units;
        return true;
    }
    // What drawing `record` (a drawing record) may cost as things stand, from its kind's row of
    // `kKindWork`: each copy the offsets make, its shadow, its dashes, the clip's outlines. Most
    // records of a frame are a box, an ellipse or a rounded box filled once in a plain colour, or a
    // sprite, under an unturned transformation, with nothing pending: their charge is worked out
    // here, inline, in a few operations (a painted floor's thousands of tiles were charged a call
    // each that saved and restored what the whole reckoning needs, a twentieth of the frame), as
    // `any_drawing_work` works it out for any record, out of line.
    [[gnu::always_inline]] std::uint64_t drawing_work(const DrawRecord& record, std::string_view string) const {
        const bool image = record.code == kDrawImage;
        if ((record.code == kFillRect || record.code == kFillEllipse || record.code == kFillRoundedRect || image) &&
            plain_box_state()) {
            std::uint64_t units = 0;
            if (image) {
                if (sprite_work(record.a1, record.a2, record.a3, record.a4, shown_scale(), units)) return units;
            } else {
                const KindWork& kind = kKindWork[record.code];
                const double per_pixel =
                    (record.color_word() >= 0xFF000000u ? kind.opaque : kind.otherwise) + memory_pixel_;
                if (box_work(record.a1, record.a2, record.a3, record.a4, per_pixel, units)) return units;
            }
        }
        return any_drawing_work(record, string);
    }
    // A sprite's `drawing_work` at (x, y) of `w` × `h` units, drawn with `plain_box_state()` where a
    // unit squared is `scale` device pixels, into `units`: false where it is reckoned out of line
    // (shown on enough pixels to be looked up for its own size, or not finite on the device).
    [[gnu::always_inline]] bool sprite_work(double x, double y, double w, double h, double scale,
                                            std::uint64_t& units) const {
        // An image drawn into a box of no size, or one turned inside out, draws nothing.
        units = 0;
        if (!(w > 0 && h > 0)) return true;
        const double right = x + w, bottom = y + h;
        const double across = right - x, down = bottom - y;
        const KindWork& kind = kKindWork[kDrawImage];
        const double scaled = scale > work::kMostMagnified ? work::kScaledSpritePixel : 0;
        if (!(scale * across * down <= work::kLookedUpFrom) ||
            !box_work(x, y, w, h, kind.opaque * (1 + kind.far * far_share_) + memory_pixel_ + scaled, units)) {
            return false;
        }
        units += kind.drawn;
        return true;
    }
    [[gnu::noinline]] std::uint64_t any_drawing_work(const DrawRecord& record, std::string_view string) const;
    // The next record drawn is charged `*work`, its `drawing_work` as already reckoned in the same
    // state (an image of a run, whose draws change nothing any of them is charged by).
    void known_work(const std::uint64_t* work) { known_work_ = work; }
    // The `drawing_work` of each of the image draws [from, to) of `ops` (a run), in the state as it
    // stands, into `work`; answers their sum, a record's charge added for each but the first.
    [[gnu::noinline]] std::uint64_t image_run_work(std::span<const double> ops, std::size_t from, std::size_t to,
                                                   std::uint64_t* work) const;
    // The device rows the point list's edges (`outline`) span in the list's area, each edge at most
    // all of the area's rows (see `gradient_fill_work`).
    double point_list_rows(const OutlineReach& outline) const;
    // What stroking an outline of `edges` edges `width` units wide costs cairo by its edges
    // (`outline_stroke_work`), charged where that is more than its box's pixels: they run `down`
    // device units in all, within the device box `box` (its line's reach included).
    std::uint64_t outline_stroke_units(double edges, double down, double width, const WorkArea::DeviceBox& box,
                                       const PendingStrokeStyle* style) const;
    // What stroking a line `length` units long and `width` wide costs within the device box `box`
    // (its reach included) at `per_pixel` a pixel of it: the pixels of its line on the device, its
    // width and a pixel of soft edge along its length and its ends' square, at most those of its
    // box within the area, and the area's rows its box spans, which its edges are walked over (an
    // outline's covered row by row, by cairo or by the writers).
    std::uint64_t line_work(const WorkArea::DeviceBox& box, double length, double width, double per_pixel,
                            double per_row) const {
        const double within = area_.cut(box.left, box.top, box.right, box.bottom);
        if (!(within > 0)) return 0;
        const cairo_matrix_t& m = matrix_;
        const double scale = std::sqrt(area_.pixels);
        const double stretch = std::fmax(std::hypot(m.xx, m.yx), std::hypot(m.xy, m.yy)) * scale;
        const double across = width * stretch + 2;
        const double line = length * stretch * across + across * across;
        // Compared: what is not a number is charged its box.
        const double pixels = line < within ? line : within;
        const double top = box.top - 1 > area_.y0 ? box.top - 1 : area_.y0;
        const double bottom = box.bottom + 1 < area_.y1 ? box.bottom + 1 : area_.y1;
        const double rows = bottom > top ? (bottom - top) * scale : 0;
        return pixel_work(pixels, per_pixel) + pixel_work(rows, per_row);
    }
    // The device pixels of the area a point list filled may touch, row by row, as a conic
    // gradient's writer reckons them (`detail::TouchedRows`): it works the gradient out at those.
    // What the raster it lays them in adds: its pages mapped, cleared as each row touches them,
    // and let go (`work::kConicRasterRow` a row).
    double filled_points_pixels(std::string_view string, double& rows) const;
    // What laying a layer's picture opening with `begin` adds for the clip's outlines.
    std::uint64_t layer_clip_work(const DrawRecord& begin) const {
        if (clip_edges_.empty()) return 0;
        const BoundingBox box = begin.box();
        std::vector<detail::DeviceEdge>& drawn = detail::drawing_edges();
        detail::add_box_edges(matrix_, box.x, box.y, box.x + box.width, box.y + box.height, drawn);
        return clip_work(drawn, false);
    }

    void record(const DrawRecord& record);
    // Restores what is still saved; used before popping the blend group, which needs the state it
    // was pushed in.
    void unwind() {
        for (std::size_t i = 0; i < saves_.size(); ++i) detail::restore_watched(cr_);
        if (!saves_.empty()) {
            restore_clip_edges(saves_.front());
        }
        saves_.clear();
    }
    // The strings a layer's records take are passed over by the list around it.
    std::size_t string_cursor() const { return next_string_; }
    void skip_strings(std::size_t count) { next_string_ += count; }
    bool collapsed() const { return collapsed_; }
    // Whether image draws here are drawn as they stand: no shadow, copies, deferred rounded clip or
    // image source is pending, and the list is not collapsed.
    bool draws_images_plainly() const {
        return !collapsed_ && !shadow_.on && offsets_.empty() && !corners_ && !pending_.image_source;
    }
    // Lays a deferred rounded clip before a layer opening with `begin`, unless the layer lies on
    // pixels clear of its corners.
    void before_layer(const DrawRecord& begin);
    // At the list's end: a rounded clip it leaves on the context is laid whole.
    void finish() {
        if (!collapsed_) lay_corners();
    }

private:
    std::string_view take_string() {
        std::size_t index = next_string_++;
        return index < strings_.size() ? std::string_view(strings_[index]) : std::string_view();
    }
    void transform(const DrawRecord& record);
    void clip(const DrawRecord& record, std::string_view string);
    // Adds the edges the clip's outlines gain by the clip `record` cairo was just given.
    void add_clip_work(const DrawRecord& record, std::string_view string);
    // Puts the clip's outlines back as `saved` had them: the crossings counted of edges it had.
    void restore_clip_edges(const SavedState& saved) {
        clip_edges_.resize(saved.clip_edges);
        if (counted_edges_ > saved.clip_edges)
            counted_edges_ = saved.counted_edges, clip_crossings_ = saved.clip_crossings;
    }
    // Counts the crossings of the clip's edges not counted yet with each other and those before
    // them, as far as the list can afford, charging the pairs looked at: false where it could not
    // afford them all.
    bool count_clip_crossings() const;
    // What cutting a drawing of the edges `drawn` by the clip's outlines costs (clip_work.hpp): a
    // stroke's outline is about four edges a corner of its path (its line's two sides and the
    // corner's), crossed four times where two of the path's edges cross.
    std::uint64_t clip_work(std::span<const detail::DeviceEdge> drawn, bool stroke) const;
    // How many steps of `units` each the list can still afford.
    std::uint64_t affordable(double units) const {
        return meter_.lists == 0 ? UINT64_MAX
                                 : static_cast<std::uint64_t>(static_cast<double>(meter_.room) / units) + 1;
    }
    bool defer_corners(const DrawRecord& record);
    void lay_corners();
    // Whether the device pixels the user box (x, y, w, h) touches, and `margin` more each side,
    // lie clear of a deferred clip's corners.
    bool clear_of_corners(double x, double y, double w, double h, int margin) const;
    void before_drawing(const DrawRecord& record, std::string_view string);
    void draw(const DrawRecord& record, std::string_view string);

    // Whether a box's fill (or a sprite) is charged inline: drawn once, under an unturned
    // transformation, in a plain colour, with nothing pending and no clip kept as outlines.
    [[gnu::always_inline]] bool plain_box_state() const {
        return upright_ && offsets_.empty() && !shadow_.on && !pending_.gradient && !blending_ && clip_edges_.empty();
    }
    // The device pixels a user unit of area covers, for an image's size on the device.
    double shown_scale() const { return std::fabs(matrix_.xx * matrix_.yy - matrix_.xy * matrix_.yx) * area_.pixels; }
    // The units of the box (x, y, w, h) at `per_pixel`, under the unturned matrix, into `units`: the
    // box of its two corners on the device, as `WorkArea::within` finds it, where they are finite
    // and so is their distance (else false, and the reckoning out of line tells it).
    [[gnu::always_inline]] bool box_work(double x, double y, double w, double h, double per_pixel,
                                         std::uint64_t& units) const {
        const cairo_matrix_t& m = matrix_;
#if defined(__SSE2__)
        // Across and down at once: the same operations on each as below, so the same numbers.
        const __m128d scale = _mm_set_pd(m.yy, m.xx), move = _mm_set_pd(m.y0, m.x0);
        const __m128d at = _mm_set_pd(y, x), size = _mm_set_pd(h, w);
        const __m128d from = _mm_add_pd(_mm_mul_pd(scale, at), move);
        const __m128d to = _mm_add_pd(_mm_mul_pd(scale, _mm_add_pd(at, size)), move);
        const __m128d apart = _mm_sub_pd(from, to);
        if (!(_mm_cvtsd_f64(apart) * _mm_cvtsd_f64(_mm_unpackhi_pd(apart, apart)) * 0 == 0)) return false;
        const __m128d one = _mm_set1_pd(1);
        const __m128d low = _mm_max_pd(_mm_sub_pd(_mm_min_pd(from, to), one), _mm_set_pd(area_.y0, area_.x0));
        const __m128d high = _mm_min_pd(_mm_add_pd(_mm_max_pd(from, to), one), _mm_set_pd(area_.y1, area_.x1));
        const __m128d extent = _mm_sub_pd(high, low);
        const double across = _mm_cvtsd_f64(extent), down = _mm_cvtsd_f64(_mm_unpackhi_pd(extent, extent));
        units = pixel_work(_mm_movemask_pd(_mm_cmpgt_pd(high, low)) == 3 ? across * down * area_.pixels : 0, per_pixel);
        return true;
#else
        const double p = m.xx * x + m.x0, q = m.xx * (x + w) + m.x0;
        const double r = m.yy * y + m.y0, t = m.yy * (y + h) + m.y0;
        if (!((p - q) * (r - t) * 0 == 0)) return false;
        double x0 = (p < q ? p : q) - 1, x1 = (p > q ? p : q) + 1;
        double y0 = (r < t ? r : t) - 1, y1 = (r > t ? r : t) + 1;
        x0 = x0 > area_.x0 ? x0 : area_.x0, y0 = y0 > area_.y0 ? y0 : area_.y0;
        x1 = x1 < area_.x1 ? x1 : area_.x1, y1 = y1 < area_.y1 ? y1 : area_.y1;
        units = pixel_work(x1 > x0 && y1 > y0 ? (x1 - x0) * (y1 - y0) * area_.pixels : 0, per_pixel);
        return true;
#endif
    }

    cairo_t* cr_;
    std::span<const std::string> strings_;
    std::size_t next_string_ = 0;
    double scale_;
    detail::ListWorkMeter& meter_ = detail::drawing_context().work;
    WorkArea area_;
    // What reaching a pixel of the area in memory adds to its kind's (`memory_pixel_work`), and the
    // area's share past the pixels the bound grows to (`far_share`).
    double memory_pixel_ = 0, far_share_ = 0;
    // The target's first pixel in the context's space with no transformation.
    double origin_x_ = 0, origin_y_ = 0;
    cairo_matrix_t base_;
    // The context's matrix, as a transform or a restore leaves it: every drawing record is charged
    // by where it lies, and the context is asked only when it changes.
    cairo_matrix_t matrix_;
    // Whether it turns nothing (its xy and yx are zero).
    bool upright_ = true;
    const std::uint64_t* known_work_ = nullptr;
    // The thread's boxes of outlines charged lately (see `outline_reach`), once a list has asked.
    mutable detail::WorkRoom* work_room_ = nullptr;
    void matrix_changed() { upright_ = matrix_.xy == 0 && matrix_.yx == 0; }
    // The context's matrix as charged: moved by the target's origin (see the constructor).
    void read_matrix() {
        cairo_get_matrix(cr_, &matrix_);
        from_origin(matrix_);
        matrix_changed();
    }
    // The translation from the origin, to a millionth of a unit: a layer whose place was worked
    // out in a few operations (a cell's, its row's offset and its number times a pitch) lies a last
    // bit or so otherwise in its picture than a copy of it whole pixels away, which the truncation
    // of a charge to units may tell apart.
    void from_origin(cairo_matrix_t& m) const {
        // Rounded by adding and taking off 1.5 × 2^32, whose last bit is the grid's (an instruction
        // each, where rounding to an integer is a call on the processor's baseline).
        constexpr double kGrid = 0x1p-20, kRound = 0x1.8p52 * kGrid;
        m.x0 = ((m.x0 - origin_x_) + kRound) - kRound;
        m.y0 = ((m.y0 - origin_y_) + kRound) - kRound;
    }

    std::vector<SavedState> saves_;
    ShadowState shadow_;
    // Whether what is drawn blends by an operator that costs more a pixel than over.
    bool blending_;
    // A transform cairo could not invert maps everything to nothing: until the Restore that undoes
    // it, nothing drawn can show, so nothing is drawn (and cairo never sees the matrix).
    bool collapsed_ = false;
    std::optional<DeferredCorners> corners_;
    // The edges, on the device, of the outlines the clip cuts by as cairo keeps them (none while it
    // is boxes alone), and how many times they cross each other (clip_work.hpp).
    // Their crossings are counted when something is first drawn under them, not as each clip is
    // laid: a list may nest thousands of clips and draw under the last alone, and counting each
    // against all before it would cost far more than cairo's drawing does. `clip_crossings_` counts
    // those of the first `counted_edges_`.
    std::vector<detail::DeviceEdge> clip_edges_;
    mutable std::size_t counted_edges_ = 0;
    mutable std::uint64_t clip_crossings_ = 0;
    PendingModifiers pending_;
    std::vector<std::pair<double, double>> offsets_;
    std::uint64_t expected_offsets_ = 0;
};

void Replay::transform(const DrawRecord& record) {
    if (collapsed_) return;
    cairo_matrix_t matrix;
    cairo_matrix_init(&matrix, record.a1, record.a2, record.a3, record.a4, record.a5, record.a6);
    if (!detail::try_transform(cr_, matrix)) collapsed_ = true;
    read_matrix();
}

void Replay::clip(const DrawRecord& record, std::string_view string) {
    if (collapsed_) return;
    if (!corners_ && decode_code(record.clip_kind()) == kind_code(ClipKind::RoundedBox) && defer_corners(record))
        return;
    add_clip_outline(cr_, record, string);
    detail::clip_watched(cr_);
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
    add_clip_work(record, string);
}

void Replay::add_clip_work(const DrawRecord& record, std::string_view string) {
    detail::add_clip_edges(cr_, record, string, clip_edges_);
}

bool Replay::count_clip_crossings() const {
    if (counted_edges_ == clip_edges_.size()) return true;
    const std::span<const detail::DeviceEdge> edges(clip_edges_);
    const detail::EdgeCrossings crossed =
        detail::count_crossings(edges.subspan(counted_edges_), edges.first(counted_edges_),
                                affordable(work::kCrossingLook), affordable(work::kCrossing));
    clip_crossings_ += crossed.crossings;
    counted_edges_ = clip_edges_.size();
    // Charged once, by whichever drawing first meets them.
    return detail::charge_work(crossed.cut_short
                                   ? std::uint64_t{1} << 62
                                   : pixel_work(static_cast<double>(crossed.looked_at), work::kCrossingLook));
}

std::uint64_t Replay::clip_work(std::span<const detail::DeviceEdge> drawn, bool stroke) const {
    const double weight = stroke ? 4 : 1;
    // The clip's own crossings, every drawing under it meets, counted at the first; then the
    // drawing's with it. Counted no further than the list can afford: a drawing past that draws
    // nothing.
    if (!count_clip_crossings()) return std::uint64_t{1} << 60;
    const detail::EdgeCrossings crossed = detail::count_crossings_beside(
        drawn, clip_edges_, affordable(work::kCrossingLook), affordable(work::kCrossing * weight));
    if (crossed.cut_short) return std::uint64_t{1} << 60;
    const double units =
        work::kClipCut +
        work::kClipEdge * (static_cast<double>(clip_edges_.size()) + weight * static_cast<double>(drawn.size())) +
        work::kCrossing * (static_cast<double>(clip_crossings_) + weight * static_cast<double>(crossed.crossings)) +
        work::kCrossingLook * static_cast<double>(crossed.looked_at);
    // Held well below what a count holds, as it is added to the drawing's other charges.
    return units < 0x1p60 ? static_cast<std::uint64_t>(units) : std::uint64_t{1} << 60;
}

bool Replay::defer_corners(const DrawRecord& record) {
    cairo_surface_t* target = cairo_get_group_target(cr_);
    if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE) return false;
    cairo_matrix_t matrix;
    cairo_get_matrix(cr_, &matrix);
    if (matrix.xy != 0 || matrix.yx != 0 || !(matrix.xx > 0) || !(matrix.yy > 0)) return false;
    const auto [x, y, w, h] = record.box();
    if (!(w > 0 && h > 0) || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(w) || !std::isfinite(h) ||
        !std::isfinite(record.corner_radius())) {
        return false;
    }
    double scale_x = 1, scale_y = 1;
    cairo_surface_get_device_scale(target, &scale_x, &scale_y);
    double left = x, top = y, right = x + w, bottom = y + h;
    cairo_user_to_device(cr_, &left, &top);
    cairo_user_to_device(cr_, &right, &bottom);
    left *= scale_x, top *= scale_y, right *= scale_x, bottom *= scale_y;
    for (double edge : {left, top, right, bottom}) {
        if (!(std::fabs(edge) < 1e9) || edge != std::round(edge)) return false;
    }
    // The radius as the outline takes it, and a pixel to spare for the arcs' flattening.
    const double radius = std::fmax(std::fmin(std::fmin(record.corner_radius(), w / 2), h / 2), 0.0);
    DeferredCorners corners{record,
                            matrix,
                            static_cast<std::int64_t>(left),
                            static_cast<std::int64_t>(top),
                            static_cast<std::int64_t>(right),
                            static_cast<std::int64_t>(bottom),
                            static_cast<std::int64_t>(std::ceil(radius * matrix.xx * scale_x)) + 1,
                            static_cast<std::int64_t>(std::ceil(radius * matrix.yy * scale_y)) + 1};
    detail::add_rectangle(cr_, x, y, w, h);
    detail::clip_watched(cr_);
    corners_ = corners;
    return true;
}

void Replay::lay_corners() {
    if (!corners_) return;
    cairo_matrix_t now;
    cairo_get_matrix(cr_, &now);
    cairo_set_matrix(cr_, &corners_->matrix);
    add_clip_outline(cr_, corners_->record, {});
    detail::clip_watched(cr_);
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
    add_clip_work(corners_->record, {});
    cairo_set_matrix(cr_, &now);
    corners_.reset();
}

bool Replay::clear_of_corners(double x, double y, double w, double h, int margin) const {
    if (!(w >= 0 && h >= 0)) return false;
    double left = HUGE_VAL, top = HUGE_VAL, right = -HUGE_VAL, bottom = -HUGE_VAL;
    for (auto [cx, cy] : {std::pair{x, y}, std::pair{x + w, y}, std::pair{x, y + h}, std::pair{x + w, y + h}}) {
        cairo_user_to_device(cr_, &cx, &cy);
        left = std::fmin(left, cx), top = std::fmin(top, cy);
        right = std::fmax(right, cx), bottom = std::fmax(bottom, cy);
    }
    double scale_x = 1, scale_y = 1;
    cairo_surface_get_device_scale(cairo_get_group_target(cr_), &scale_x, &scale_y);
    left = std::floor(left * scale_x) - margin, top = std::floor(top * scale_y) - margin;
    right = std::ceil(right * scale_x) + margin, bottom = std::ceil(bottom * scale_y) + margin;
    for (double edge : {left, top, right, bottom}) {
        if (!(std::fabs(edge) < 1e9)) return false;
    }
    return corners_->clear_of_corners(static_cast<std::int64_t>(left), static_cast<std::int64_t>(top),
                                      static_cast<std::int64_t>(right), static_cast<std::int64_t>(bottom));
}

void Replay::before_layer(const DrawRecord& begin) {
    if (!corners_) return;
    const BoundingBox bounds = begin.box();
    const bool at_rest = begin.layer_growth() == 0 && begin.layer_dx() == 0 && begin.layer_dy() == 0;
    if (at_rest) {
        if (!clear_of_corners(bounds.x, bounds.y, bounds.width, bounds.height, 0)) lay_corners();
        return;
    }
    // A layer in motion shows its bounds scaled about their middle and moved, sampled between
    // pixels: a pixel past them takes some of its edge.
    const double scale = 1 + begin.layer_growth();
    const double cx = bounds.x + bounds.width / 2, cy = bounds.y + bounds.height / 2;
    if (!(scale > 0) || !std::isfinite(scale) ||
        !clear_of_corners(cx + (bounds.x - cx) * scale + begin.layer_dx(),
                          cy + (bounds.y - cy) * scale + begin.layer_dy(), bounds.width * scale, bounds.height * scale,
                          1)) {
        lay_corners();
    }
}

void Replay::before_drawing(const DrawRecord& record, std::string_view string) {
    if (!corners_) return;
    // Only fills are bounded by their shapes alone; a shadow or copies lie beside them.
    if (!shadow_.on && offsets_.empty()) {
        switch (record.code) {
            case kFillRect:
            case kFillRoundedRect:
            case kFillEllipse:
                if (const BoundingBox box = record.box(); clear_of_corners(box.x, box.y, box.width, box.height, 0))
                    return;
                break;
            case kFillPolygon:
                if (const std::optional<BoundingBox> box = detail::point_list_box(string);
                    !box || clear_of_corners(box->x, box->y, box->width, box->height, 0)) {
                    return;
                }
                break;
            default:
                break;
        }
    }
    lay_corners();
}

std::uint64_t Replay::image_run_work(std::span<const double> ops, std::size_t from, std::size_t to,
                                     std::uint64_t* const each) const {
    std::uint64_t total = 0;
    if (!plain_box_state()) {
        for (std::size_t k = from; k < to; ++k) {
            each[k - from] = drawing_work(read_record(ops, k), {});
            total += (k > from ? work::kRecord : 0) + each[k - from];
        }
        return total;
    }
    // As `drawing_work` reckons a sprite, without reading the rest of its record: their state is
    // the same for all of them, asked once.
    const double scale = shown_scale();
    const double* words = ops.data() + from * DrawList::kRecordWords;
    for (std::size_t k = from; k < to; ++k, words += DrawList::kRecordWords) {
        std::uint64_t units = 0;
        if (!sprite_work(words[1], words[2], words[3], words[4], scale, units)) {
            units = any_drawing_work(read_record(ops, k), {});
        }
        each[k - from] = units;
        total += units;
    }
    return total + (to - from - 1) * work::kRecord;
}

double Replay::filled_points_pixels(std::string_view string, double& rows_touched) const {
    thread_local std::vector<detail::ListPoint> points;
    rows_touched = 0;
    detail::read_point_list(string, points);
    if (points.empty()) return 0;
    // The area's pixels on the target's grid, as the writer reckons them.
    const double scale = std::sqrt(area_.pixels);
    detail::TouchedRows rows(
        static_cast<int>(std::floor(area_.x0 * scale)), static_cast<int>(std::floor(area_.y0 * scale)),
        static_cast<int>(std::ceil(area_.x1 * scale)), static_cast<int>(std::ceil(area_.y1 * scale)));
    const cairo_matrix_t& m = matrix_;
    auto grid = [&](const detail::ListPoint& p) {
        return detail::ListPoint{(m.xx * p.x + m.xy * p.y + m.x0) * scale, (m.yx * p.x + m.yy * p.y + m.y0) * scale};
    };
    detail::ListPoint last = grid(points.back());
    for (const detail::ListPoint& point : points) {
        const detail::ListPoint at = grid(point);
        rows.edge(last, at);
        last = at;
    }
    rows_touched = rows.rows_touched();
    return rows.pixels();
}

double Replay::point_list_rows(const OutlineReach& outline) const {
    // How far its edges run down on the device, each at most across the area's rows.
    const double scale = std::sqrt(area_.pixels);
    const double down = (std::fabs(matrix_.yx) * outline.across + std::fabs(matrix_.yy) * outline.down) * scale;
    const double most = outline.edges * (area_.y1 - area_.y0) * scale;
    return down < most ? down : most;  // compared: what is not a number spans every row
}

std::uint64_t Replay::outline_stroke_units(double edges, double down, double width, const WorkArea::DeviceBox& box,
                                           const PendingStrokeStyle* style) const {
    const cairo_matrix_t& m = matrix_;
    const double scale = std::sqrt(area_.pixels);
    const double stretch = std::sqrt(std::fmax(m.xx * m.xx + m.yx * m.yx, m.xy * m.xy + m.yy * m.yy)) * scale;
    // The rows of the area its box spans; none where it lies beside the area. A NaN reaches across.
    const double top = box.top > area_.y0 ? box.top : area_.y0, bottom = box.bottom < area_.y1 ? box.bottom : area_.y1;
    const bool beside = box.right < area_.x0 || box.left > area_.x1;
    return pixel_work(
        outline_stroke_work(edges, down * scale, width * stretch, beside ? 0 : (bottom - top) * scale,
                            (area_.y1 - area_.y0) * scale,
                            style == nullptr ? kind_code(qel_draw::canvas::LineJoin::Miter) : style->join),
        1);
}

std::uint64_t Replay::any_drawing_work(const DrawRecord& record, std::string_view string) const {
    const cairo_matrix_t& m = matrix_;
    // What the kind adds besides its pixels, for each copy.
    const KindWork& kind = kind_work(record.code);
    // The replay reckons drawing records alone; anything else could not be drawn within any bound.
    if (kind.geometry == Geometry::kNone) return kUnaffordable;
    const std::uint64_t own = kind.drawn + kind.byte * string.size();
    // A plain fill turned, or with corners not finite on the device, charged from its box.
    if ((record.code == kFillRect || record.code == kFillEllipse || record.code == kFillRoundedRect) &&
        offsets_.empty() && !shadow_.on && !pending_.gradient && !blending_ && clip_edges_.empty()) {
        const double right = record.a1 + record.a3, bottom = record.a2 + record.a4;
        return own +
               pixel_work(area_.within(m, record.a3 < 0 ? right : record.a1, record.a4 < 0 ? bottom : record.a2,
                                       record.a3 < 0 ? record.a1 : right, record.a4 < 0 ? record.a2 : bottom),
                          record_pixel_work(record, false, pending_.gradient, blending_, memory_pixel_, far_share_));
    }
    // The user box the record may draw within, before its line, and what a device pixel of it costs.
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    auto box = [&](const BoundingBox& b) { user_box(b, x0, y0, x1, y1); };
    auto anywhere = [&] { x0 = y0 = -HUGE_VAL, x1 = y1 = HUGE_VAL; };
    std::uint64_t units = 0;
    // An arc or a line of no width is filled.
    bool stroke = is_stroke_record(record.code) &&
                  !((record.code == kStrokeArc || record.code == kStrokeLine) && record.line_width() == 0);
    bool outline = false;
    bool image = false;
    // A point list's reach.
    OutlineReach points;
    switch (kind.geometry) {
        case Geometry::kNone:
            return kUnaffordable;
        case Geometry::kLine:
            box({record.from_x(), record.from_y(), record.to_x() - record.from_x(), record.to_y() - record.from_y()});
            break;
        case Geometry::kPoints:
            points = outline_reach(string, false, work_room_);
            if (points.box) {
                box(*points.box);
            } else {
                return 0;
            }
            outline = true;
            break;
        case Geometry::kPath:
            if (const std::optional<BoundingBox> reach = outline_reach(string, true, work_room_).box) {
                box(*reach);
            } else {
                anywhere();
            }
            outline = true;
            break;
        case Geometry::kText: {
            box(text_box(record, string));
            if (std::isnan(record.text_size())) anywhere();
            stroke = false;
            break;
        }
        case Geometry::kImage:
            // An image drawn into a box of no size, or one turned inside out, draws nothing.
            if (!(record.box().width > 0 && record.box().height > 0)) return 0;
            box(record.box());
            stroke = false;
            image = true;
            break;
        case Geometry::kBox:
        case Geometry::kOutline:
            box(record.box());
            break;
    }
    double per_pixel = record_pixel_work(record, stroke, pending_.gradient, blending_, memory_pixel_, far_share_);
    // The line's reach past the outline: half its width, as far as a miter may take it where an
    // outline's corners are sharp. A stroke costs the writers and cairo about its box's pixels, as
    // they cover it row by row, however little of it the line covers.
    double reach = 0;
    double dashes = 0, per_dash = work::kDash;
    // An outline stroked, or filled in a gradient, by its edges, where that is more than its pixels.
    std::uint64_t stroke_units = 0;
    if (stroke) {
        const double width = std::fabs(record.line_width());
        const PendingStrokeStyle* style = pending_.stroke_style ? &*pending_.stroke_style : nullptr;
        reach = line_reach(width, style, outline);
        if (style != nullptr && !style->dashes.empty()) {
            // As many dashes as the outline's length holds periods, each period as many as its
            // entries: the length at most its box's round, or each of an outline's corners' reach
            // across it.
            double period = 0;
            bool valid = true;
            for (const double dash : style->dashes) {
                valid = valid && dash >= 0;
                period += dash;
            }
            // An odd count is laid twice over; a period that is not finite is drawn solid (see
            // `dashes_are_valid`).
            if (style->dashes.size() % 2 == 1) period *= 2;
            if (valid && period > 0 && std::isfinite(period)) {
                // The outline's length, for its dashes: a line's own, a box's round (an ellipse's is
                // shorter), an outline's corners each across its box at most (every corner takes four
                // bytes of its text at least).
                const double across = std::hypot(x1 - x0, y1 - y0);
                const double length = record.code == kStrokeLine ? across
                                      : outline                  ? across * static_cast<double>(string.size() / 4 + 1)
                                                                 : 2 * ((x1 - x0) + (y1 - y0));
                // The line's width and the area's on the device, in pixels.
                const double scale = std::sqrt(area_.pixels);
                // cairo walks the dashes along the outline as it lies on the device, its corners
                // rounded to 1/256 of a pixel, and measures each step back in the list's units:
                // under a matrix that all but flattens one way, that rounding alone spans periods
                // without end there (an axis scaled by 1e-300 had cairo lay dashes for 4 s until it
                // ran out of memory). Each step may so lengthen by its ends' rounding over the
                // matrix's least stretch, at least its determinant over its whole size; cairo lays a
                // quarter of a curve as about twice the root of its device radius of steps.
                const double whole = std::sqrt(m.xx * m.xx + m.yx * m.yx + m.xy * m.xy + m.yy * m.yy);
                const double least = std::fabs(m.xx * m.yy - m.xy * m.yx) / whole * scale;
                const bool curved = record.code != kStrokeLine && record.code != kStrokeRect && !outline;
                const double radius = std::fmin(std::fmax(x1 - x0, y1 - y0) * whole * scale, 0x1p24);
                const double steps = record.code == kStrokeLine ? 1
                                     : outline                  ? static_cast<double>(string.size() / 4 + 1)
                                     : curved                   ? 4 + 4 * (2 * std::sqrt(radius) + 1)
                                                                : 4;
                dashes = (length + steps / 64 / least) / period * static_cast<double>(style->dashes.size());
                if (std::isnan(dashes)) dashes = HUGE_VAL;
                const double stretch = std::fmax(std::hypot(m.xx, m.yx), std::hypot(m.xy, m.yy)) * scale;
                const double spread = std::fmax(area_.x1 - area_.x0, area_.y1 - area_.y0) * scale;
                per_dash += dash_end_work(width * stretch, spread, style->cap);
            }
        }
    }
    const double left = x0 - reach, top = y0 - reach, right = x1 + reach, bottom = y1 + reach;
    if (stroke && (record.code == kStrokePolygon || record.code == kStrokePath)) {
        const WorkArea::DeviceBox reached = WorkArea::DeviceBox::of(m, left, top, right, bottom);
        const PendingStrokeStyle* style = pending_.stroke_style ? &*pending_.stroke_style : nullptr;
        if (record.code == kStrokePolygon) {
            const double down = std::fabs(m.yx) * points.across + std::fabs(m.yy) * points.down;
            stroke_units = outline_stroke_units(points.edges, down, std::fabs(record.line_width()), reached, style);
        } else {
            // A path's edges through its corners and its curves' control points, as they lie on the
            // device.
            std::vector<detail::DeviceEdge>& edges = detail::drawing_edges();
            detail::add_text_outline_edges(cr_, string, true, edges);
            double down = 0;
            for (const detail::DeviceEdge& e : edges) down += std::fabs(e.y1 - e.y0);
            stroke_units = outline_stroke_units(static_cast<double>(edges.size()), down, std::fabs(record.line_width()),
                                                reached, style);
        }
    }
    // A point list or path filled in a gradient, by its edges' rows.
    if (!stroke && outline && pending_.gradient) {
        if (record.code == kFillPolygon) {
            stroke_units = pixel_work(gradient_fill_work(points.edges, point_list_rows(points)), 1);
        } else {
            std::vector<detail::DeviceEdge>& edges = detail::drawing_edges();
            detail::add_text_outline_edges(cr_, string, true, edges);
            const double scale = std::sqrt(area_.pixels);
            double rows = 0;
            for (const detail::DeviceEdge& e : edges) {
                const double top = std::fmax(std::fmin(e.y0, e.y1), area_.y0);
                const double bottom = std::fmin(std::fmax(e.y0, e.y1), area_.y1);
                if (bottom > top) rows += (bottom - top) * scale;
            }
            stroke_units = pixel_work(gradient_fill_work(static_cast<double>(edges.size()), rows), 1);
        }
    }
    // An image drawn over more device pixels than it has is sampled anew at each, several times what
    // laying one of its own costs. Only a large one is looked up for its size: a sprite's draw costs
    // little either way.
    const double shown = image ? std::fabs(m.xx * m.yy - m.xy * m.yx) * area_.pixels * (x1 - x0) * (y1 - y0) : 0;
    if (image && !(shown <= work::kLookedUpFrom)) {
        // The part of the image it shows; none where there is no image, which draws nothing.
        std::optional<double> own;
        if (pending_.image_source) {
            own = std::fabs(pending_.image_source->width * pending_.image_source->height);
        } else if (const PixbufRef pixbuf =
                       lookup_image_pixbuf(qel::saturating_cast<std::uint64_t>(record.image_id()))) {
            own = static_cast<double>(gdk_pixbuf_get_width(pixbuf.as<GdkPixbuf>())) *
                  gdk_pixbuf_get_height(pixbuf.as<GdkPixbuf>());
        }
        if (own && !(shown <= work::kMostMagnified * *own)) per_pixel += work::kMagnifiedPixel;
    } else if (image && shown_scale() > work::kMostMagnified) {
        // A sprite, as `sprite_work` charges it.
        per_pixel += work::kScaledSpritePixel;
    }
    const std::uint64_t dash_work = dashes > 0 ? pixel_work(dashes, per_dash) : 0;
    // Cut by a clip cairo keeps as outlines: an outline by its own edges, anything else by its box's.
    std::uint64_t clip_units = 0;
    if (!clip_edges_.empty()) {
        std::vector<detail::DeviceEdge>& drawn = detail::drawing_edges();
        if (outline) {
            detail::add_text_outline_edges(cr_, string, record.code == kFillPath || record.code == kStrokePath, drawn);
        } else {
            detail::add_box_edges(m, left, top, right, bottom, drawn);
        }
        clip_units = clip_work(drawn, stroke);
    }
    // What its pixels cost, moved by (dx, dy): a stroke of a shape or a line by its line, within its
    // box cut to the area, and the rows its edges span there; anything else by its box.
    const bool by_line = stroke && (kind.geometry == Geometry::kOutline || kind.geometry == Geometry::kLine);
    // cairo covers a box's translucent stroke over the box, as it does its fill, and so a rounded
    // box's that the writers do not lay (wider or taller than they take).
    const bool translucent = pending_.gradient || decode_color(record.color_word()) < 0xFF000000u;
    const bool box_covered = translucent && (record.code == kStrokeRect || record.code == kStrokeRoundedRect);
    const double covered_per_pixel =
        per_pixel - (translucent ? kind.otherwise : kind.opaque) + work::kCoveredStrokePixel;
    double line_length = 0, line_width = 0;
    if (by_line) {
        // The line's length in the list's units: a line's own, a box's round, an ellipse's at most
        // (an arc is charged its whole ellipse).
        const double across = x1 - x0, down = y1 - y0;
        line_length = kind.geometry == Geometry::kLine ? std::hypot(across, down)
                      : record.code == kStrokeRect || record.code == kStrokeRoundedRect
                          ? 2 * (across + down)
                          : M_PI * std::sqrt((across * across + down * down) / 2);
        line_width = std::fabs(record.line_width());
    }
    // A point list filled in a conic gradient, drawn where it lies, works the gradient out at the
    // pixels it may touch (`filled_points_pixels`), and cairo fills it from there at those alone.
    const bool conic_touched = !stroke && kind.geometry == Geometry::kPoints && pending_.gradient &&
                               pending_.gradient->kind == GradientKind::Conic;
    auto drawn = [&](double dx, double dy) {
        if (conic_touched && dx == 0 && dy == 0) {
            const double box = area_.within(m, left, top, right, bottom);
            double rows = 0;
            const double touched = std::fmin(filled_points_pixels(string, rows), box);
            return pixel_work(touched, per_pixel) + pixel_work(rows, work::kConicRasterRow);
        }
        if (!by_line) return pixel_work(area_.within(m, left + dx, top + dy, right + dx, bottom + dy), per_pixel);
        const WorkArea::DeviceBox box = WorkArea::DeviceBox::of(m, left + dx, top + dy, right + dx, bottom + dy);
        const double side = std::sqrt(area_.pixels);
        // Compared: a side that is not a number is not laid by the writers.
        const bool laid_by_line = record.code == kStrokeRoundedRect &&
                                  (box.right - box.left) * side <= detail::kWritersMostSide &&
                                  (box.bottom - box.top) * side <= detail::kWritersMostSide;
        if (box_covered && !laid_by_line) {
            return pixel_work(area_.cut(box.left, box.top, box.right, box.bottom), covered_per_pixel);
        }
        return line_work(box, line_length, line_width, per_pixel,
                         kind.row * (1 + work::kMemoryRow * memory_pixel_ + kind.far * far_share_));
    };
    // Most records are drawn once, with no shadow.
    if (offsets_.empty() && !shadow_.on) {
        return std::min(own + std::max(drawn(0, 0), stroke_units) + dash_work + clip_units, kUnaffordable);
    }
    const std::size_t copies = std::max<std::size_t>(offsets_.size(), 1);
    for (std::size_t copy = 0; copy < copies; ++copy) {
        const auto [dx, dy] = offsets_.empty() ? std::pair{0.0, 0.0} : offsets_[copy];
        const std::uint64_t pixels = drawn(dx, dy);
        units += own + std::max(pixels, stroke_units) + dash_work + clip_units;
        if (copy > 0) units += work::kRecord;
        if (shadow_.on) {
            // Drawn again for its mask, moved by the shadow's offset and blurred over its ink and
            // as far again as the blur reaches, where that may show: over the area and as far
            // again beyond its edges as twice the blur's reach, where what lies there bleeds in (a
            // shape off the frame whose shadow's blurred edge alone shows blurs a mask far larger
            // than the frame's share of it). Its offset and blur are measured as the list began, at
            // the replay's scale, as they are drawn.
            const WorkArea::DeviceBox shape = WorkArea::DeviceBox::of(m, left + dx, top + dy, right + dx, bottom + dy);
            double offset_x = shadow_.offset_x, offset_y = shadow_.offset_y;
            cairo_matrix_transform_distance(&base_, &offset_x, &offset_y);
            const double radius =
                std::fmin(shadow_.blur * std::sqrt(std::fabs(base_.xx * base_.yy - base_.yx * base_.xy)) * scale_,
                          kMaxShadowBlurRadius);
            const double reach = shadow_mask_padding(radius) / scale_;
            // Compared rather than fmax'ed: what is not a number comes to the widened area's edge.
            const double near_x = area_.x0 - 2 * reach, near_y = area_.y0 - 2 * reach;
            const double far_x = area_.x1 + 2 * reach, far_y = area_.y1 + 2 * reach;
            const double mask_left = shape.left + offset_x - reach > near_x ? shape.left + offset_x - reach : near_x;
            const double mask_top = shape.top + offset_y - reach > near_y ? shape.top + offset_y - reach : near_y;
            const double mask_right = shape.right + offset_x + reach < far_x ? shape.right + offset_x + reach : far_x;
            const double mask_bottom =
                shape.bottom + offset_y + reach < far_y ? shape.bottom + offset_y + reach : far_y;
            const double mask = mask_right > mask_left && mask_bottom > mask_top
                                    ? (mask_right - mask_left) * (mask_bottom - mask_top) * scale_ * scale_
                                    : 0;
            // A mask larger than shadows are made is not made: the record is drawn without one. The
            // mask is made at the replay's scale and laid over as many of the target's pixels as it
            // covers there, sampled between its own where the target has more.
            units += pixels + (mask > kMaxShadowPixels
                                   ? 0
                                   : pixel_work(mask, (work::kShadowPixel + work::kShadowMemoryPixel * memory_pixel_) *
                                                          (1 + work::kShadowFar * far_share_)) +
                                         pixel_work(mask * area_.pixels, work::kImagePixel + memory_pixel_));
        }
        if (units >= std::uint64_t{1} << 62) break;
    }
    return std::min(units, std::uint64_t{1} << 62);
}

void Replay::draw(const DrawRecord& record, std::string_view string) {
    // A run's draw was reckoned as the run was taken (see `known_work`).
    const std::uint64_t* const known = known_work_;
    known_work_ = nullptr;
    if (!collapsed_ && charge(known != nullptr ? *known : drawing_work(record, string))) {
        before_drawing(record, string);
        if (offsets_.empty()) {
            draw_record(cr_, record, string, pending_, shadow_, base_, scale_);
        } else if (shadow_.on || !detail::fill_apart_copies(cr_, record, offsets_, pending_)) {
            for (auto [dx, dy] : offsets_) {
                const std::uint64_t saved = detail::save_watched(cr_);
                if (detail::try_translate(cr_, dx, dy)) {
                    draw_record(cr_, record, string, pending_, shadow_, base_, scale_);
                }
                detail::restore_watched(cr_, saved);
            }
        }
    }
    pending_.gradient.reset();
    if (is_stroke_record(record.code)) pending_.stroke_style.reset();
    if (record.code == kDrawImage) pending_.image_source.reset();
    // A text without a style record of its own is in the default font, not in the last one set.
    if (record.code == kDrawText) pending_.text_style.reset();
}

void Replay::record(const DrawRecord& record) {
    std::int32_t code = record.code;
    if (code != kDrawText && code != kSetTextStyle) pending_.text_style.reset();
    if (code != kDrawImage && code != kSetImageSource) pending_.image_source.reset();
    std::string_view string = takes_string(record) ? take_string() : std::string_view();
    if (!string.empty() && !charge(work::kStringByte * string.size())) return;

    switch (code) {
        case kSave:
            saves_.push_back({shadow_, collapsed_, blending_, corners_, detail::save_watched(cr_), clip_edges_.size(),
                              counted_edges_, clip_crossings_});
            break;
        case kRestore:
            if (!saves_.empty()) {
                shadow_ = saves_.back().shadow;
                blending_ = saves_.back().blending;
                collapsed_ = saves_.back().collapsed;
                corners_ = saves_.back().corners;
                restore_clip_edges(saves_.back());
                const std::uint64_t saved = saves_.back().clip_changes;
                saves_.pop_back();
                detail::restore_watched(cr_, saved);
                read_matrix();
            }
            break;
        case kTransform:
            transform(record);
            break;
        case kSetGradient:
            pending_.gradient = detail::read_gradient(record, string);
            break;
        case kClip:
            clip(record, string);
            break;
        case kSetStrokeStyle:
            pending_.stroke_style =
                PendingStrokeStyle{decode_code(record.cap_word()), decode_code(record.join_word()),
                                   record.miter_limit(), record.dash_offset(), parse_dash_list(string)};
            break;
        case kSetTextStyle:
            pending_.text_style =
                CanvasTextStyle{std::string(string), record.font_weight(), decode_flag(record.italic_word())};
            break;
        case kBeginOffsets:
            offsets_.clear();
            expected_offsets_ = qel::saturating_cast<std::uint64_t>(record.offset_count());
            break;
        case kAddOffsets:
            for (auto [x, y] : {std::pair{record.a1, record.a2}, std::pair{record.a3, record.a4},
                                std::pair{record.a5, record.a6}, std::pair{record.a7, record.a8}}) {
                if (offsets_.size() < expected_offsets_) offsets_.emplace_back(x, y);
            }
            break;
        case kSetImageSource: {
            const BoundingBox source = record.box();
            pending_.image_source = ImageSourceRect{source.x, source.y, source.width, source.height};
            break;
        }
        case kSetShadow: {
            std::uint32_t color = decode_color(record.color_word());
            if (color < 0x01000000u) {
                shadow_.on = false;
            } else {
                shadow_ = ShadowState{true, record.x(), record.y(), std::fmax(record.shadow_blur(), 0.0), color};
            }
            break;
        }
        case kSetBlend:
            cairo_set_operator(cr_, blend_operator(decode_code(record.blend_mode())));
            blending_ = costs_more_a_pixel(cairo_get_operator(cr_));
            break;
        default:
            if (is_drawing_record(code)) draw(record, string);
            break;
    }

    if (code != kSetStrokeStyle && code != kBeginOffsets && code != kAddOffsets) offsets_.clear();
}

// Whether the list blends otherwise than over what it drew before, and where its ellipse fills lie,
// in order, into `ellipses`: those it draws itself, not those within its layers (each layer's own
// replay finds them), unless it is `flat` and draws what its layers hold as its own. Every layer
// painted walks its records so: only the op code is read of each. A whole list's walk also tells
// `turns_and_texts`, whether it both transforms and draws text (see `repeated_turned_texts`), which
// a second walk of every record of the frame had told.
template <bool kWhole>
bool needs_group(std::span<const double> ops, std::size_t count, bool flat, std::vector<std::size_t>& ellipses,
                 bool* turns_and_texts) {
    // The codes the walk notes; every other record is passed over on one test.
    constexpr std::uint32_t kNoted = 1u << kSetBlend | 1u << kFillEllipse | 1u << kLayer | 1u << kLayerEnd |
                                     (kWhole ? 1u << kTransform : 0) | (kWhole ? 1u << kDrawText : 0);
    static_assert(kSetBlend < 32 && kFillEllipse < 32 && kLayer < 32 && kLayerEnd < 32 && kTransform < 32 &&
                  kDrawText < 32);
    bool grouped = false;
    bool turns = false, texts = false;
    // How deep within the list's layers the walk is, as the replay opens and closes them.
    std::size_t depth = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const double* words = ops.data() + i * DrawList::kRecordWords;
        const auto code = static_cast<std::uint32_t>(decode_code(words[0]));
        if (code >= 32 || (kNoted >> code & 1u) == 0) continue;
        if (code == kSetBlend && decode_code(words[1]) != kind_code(BlendMode::Normal)) grouped = true;
        if (code == kFillEllipse && depth == 0) ellipses.push_back(i);
        if (code == kLayer && !flat) ++depth;
        if (code == kLayerEnd && depth > 0) --depth;
        if constexpr (kWhole) {
            turns |= code == kTransform;
            texts |= code == kDrawText;
        }
    }
    if constexpr (kWhole) *turns_and_texts = turns && texts;
    return grouped;
}

#if defined(QEL_WIDE_SQUARES)
// Told once as the library loads whether the processor reads a picture's squares eight pixels a
// step; the squares are told alike either way.
const bool kWideSquares = detail::avx2_loops();
#endif

// A layer of at least this many records is kept the first time it is drawn (see `LayerReplay::draw`):
// a band of a painted floor's runs, an arena of trails. At most this many bytes of pictures a list
// are kept so: each is new memory, whose pages cost the frame that touches them first, and a first
// frame keeping every layer of a large screen so would take on tens of megabytes at once; the
// layers past them are drawn in place and painted when they come again, as any other.
constexpr std::size_t kCostlyRecords = 256;
constexpr std::size_t kCostlyBytesPerList = std::size_t{4} << 20;
// A layer picture is at most this many pixels on a side; a larger one is drawn in place.
constexpr double kLargestLayerSide = 16384;
// A picture of at least this many pixels is shown square by square of `kInkTile` pixels a side,
// leaving out the squares without ink.
constexpr std::int64_t kInkedFrom = 65536;
constexpr int kInkTile = 32;
// What a square of a picture holds: nothing, some ink that lets the target show through, or
// opaque pixels alone.
constexpr std::uint8_t kNoInk = 0, kSomeInk = 1, kOpaqueInk = 2;
// A smaller picture is laid whole, blended: copying a part of it would save less than the second
// composite costs.
constexpr std::int64_t kSolidFrom = 4096;

std::optional<LayerPixels> layer_pixels(cairo_t* cr, const DrawRecord& begin) {
    const auto [x, y, w, h] = begin.box();
    if (!(w > 0 && h > 0) || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(w) || !std::isfinite(h)) {
        return std::nullopt;
    }
    double left = HUGE_VAL, top = HUGE_VAL, right = -HUGE_VAL, bottom = -HUGE_VAL;
    for (auto [cx, cy] : {std::pair{x, y}, std::pair{x + w, y}, std::pair{x, y + h}, std::pair{x + w, y + h}}) {
        cairo_user_to_device(cr, &cx, &cy);
        left = std::fmin(left, cx), top = std::fmin(top, cy);
        right = std::fmax(right, cx), bottom = std::fmax(bottom, cy);
    }
    double clip_left = 0, clip_top = 0, clip_right = 0, clip_bottom = 0;
    const std::uint64_t saved = detail::save_watched(cr);
    cairo_identity_matrix(cr);
    cairo_clip_extents(cr, &clip_left, &clip_top, &clip_right, &clip_bottom);
    detail::restore_watched(cr, saved);
    LayerPixels pixels;
    cairo_surface_get_device_scale(cairo_get_group_target(cr), &pixels.scale_x, &pixels.scale_y);
    const double px0 = std::floor(std::fmax(left, clip_left) * pixels.scale_x);
    const double py0 = std::floor(std::fmax(top, clip_top) * pixels.scale_y);
    const double px1 = std::ceil(std::fmin(right, clip_right) * pixels.scale_x);
    const double py1 = std::ceil(std::fmin(bottom, clip_bottom) * pixels.scale_y);
    if (!(px1 > px0 && py1 > py0) || !(px1 - px0 <= kLargestLayerSide && py1 - py0 <= kLargestLayerSide) ||
        !(std::fabs(px0) < 1e9 && std::fabs(py0) < 1e9)) {
        return std::nullopt;
    }
    pixels.x = static_cast<int>(px0);
    pixels.y = static_cast<int>(py0);
    pixels.width = static_cast<int>(px1 - px0);
    pixels.height = static_cast<int>(py1 - py0);
    const double wx0 = std::floor(left * pixels.scale_x), wy0 = std::floor(top * pixels.scale_y);
    const double wx1 = std::ceil(right * pixels.scale_x), wy1 = std::ceil(bottom * pixels.scale_y);
    if (wx1 - wx0 <= kLargestLayerSide && wy1 - wy0 <= kLargestLayerSide && std::fabs(wx0) < 1e9 &&
        std::fabs(wy0) < 1e9) {
        pixels.whole_x = static_cast<int>(wx0);
        pixels.whole_y = static_cast<int>(wy0);
        pixels.whole_width = static_cast<int>(wx1 - wx0);
        pixels.whole_height = static_cast<int>(wy1 - wy0);
    } else {
        pixels.whole_x = pixels.x, pixels.whole_y = pixels.y;
        pixels.whole_width = pixels.width, pixels.whole_height = pixels.height;
    }
    return pixels;
}

// The pixels a layer's picture covers: the whole layer when the clip leaves most of it (a board
// shaken against the canvas's edge, a canvas a little too small), so that the picture serves
// wherever the layer moves by whole pixels; only what the clip leaves when that is less than half
// (a large picture mostly beyond the canvas would cost pixels no frame shows).
LayerPixels picture_pixels(const LayerPixels& pixels) {
    LayerPixels cover = pixels;
    const double shown = static_cast<double>(pixels.width) * pixels.height;
    const double whole = static_cast<double>(pixels.whole_width) * pixels.whole_height;
    if (whole <= 2 * shown) {
        cover.x = pixels.whole_x, cover.y = pixels.whole_y;
        cover.width = pixels.whole_width, cover.height = pixels.whole_height;
    }
    return cover;
}

// How a layer in motion is shown, in the target's device units: its picture at rest scaled by
// `scale` about (`cx`, `cy`) and moved by (`dx`, `dy`).
struct LayerShown {
    double scale = 1, cx = 0, cy = 0, dx = 0, dy = 0;
};

// The motion a layer's opening record holds, carried to the device; none for a layer at rest.
// `false` in `shows` for one that shows nothing (no size, or not a number in its motion).
std::optional<LayerShown> shown_of(cairo_t* cr, const DrawRecord& begin, bool& shows) {
    shows = true;
    const double scale = 1 + begin.layer_growth(), dx = begin.layer_dx(), dy = begin.layer_dy();
    if (begin.layer_growth() == 0 && dx == 0 && dy == 0) return std::nullopt;
    if (!(scale > 0) || !std::isfinite(scale) || !std::isfinite(dx) || !std::isfinite(dy) || scale > 64) {
        shows = false;
        return std::nullopt;
    }
    const BoundingBox bounds = begin.box();
    LayerShown shown{scale, bounds.x + bounds.width / 2, bounds.y + bounds.height / 2, dx, dy};
    cairo_user_to_device(cr, &shown.cx, &shown.cy);
    cairo_user_to_device_distance(cr, &shown.dx, &shown.dy);
    if (!(std::fabs(shown.cx) < 1e9 && std::fabs(shown.cy) < 1e9 && std::fabs(shown.dx) < 1e9 &&
          std::fabs(shown.dy) < 1e9)) {
        shows = false;
        return std::nullopt;
    }
    return shown;
}

void add_pixel_rect(cairo_t* cr, const LayerPixels& pixels) {
    cairo_rectangle(cr, pixels.x / pixels.scale_x, pixels.y / pixels.scale_y, pixels.width / pixels.scale_x,
                    pixels.height / pixels.scale_y);
}

bool same_ops(const std::vector<double>& kept, std::span<const double> ops) {
    // Compared as stored, so that a NaN matches itself and 0 never matches -0.
    return kept.size() == ops.size() && std::memcmp(kept.data(), ops.data(), ops.size() * sizeof(double)) == 0;
}

// The turning and stretching of a transformation, without its translation.
bool same_linear_part(const cairo_matrix_t& a, const cairo_matrix_t& b) {
    return std::memcmp(&a.xx, &b.xx, sizeof a.xx) == 0 && std::memcmp(&a.yx, &b.yx, sizeof a.yx) == 0 &&
           std::memcmp(&a.xy, &b.xy, sizeof a.xy) == 0 && std::memcmp(&a.yy, &b.yy, sizeof a.yy) == 0;
}

// How far, in whole device pixels, a layer drawn with `matrix` on `pixels` lies from the same
// layer painted with `kept_matrix` on a picture of `cover`; none when the two differ by more than
// such a move (a part of a pixel, a turn or a scale), or when the picture the layer would have
// now is not the kept one moved (it would show an edge the clip cut where it was painted, or be
// drawn on pixels cut otherwise).
std::optional<std::pair<int, int>> whole_pixel_shift(const cairo_matrix_t& kept_matrix, const LayerPixels& cover,
                                                     const cairo_matrix_t& matrix, const LayerPixels& pixels) {
    if (cover.scale_x != pixels.scale_x || cover.scale_y != pixels.scale_y || !same_linear_part(kept_matrix, matrix)) {
        return std::nullopt;
    }
    const double dx = (matrix.x0 - kept_matrix.x0) * pixels.scale_x;
    const double dy = (matrix.y0 - kept_matrix.y0) * pixels.scale_y;
    if (!(std::fabs(dx) < 1e9 && std::fabs(dy) < 1e9) || dx != std::round(dx) || dy != std::round(dy)) {
        return std::nullopt;
    }
    const auto sx = static_cast<std::int64_t>(dx), sy = static_cast<std::int64_t>(dy);
    const LayerPixels now = picture_pixels(pixels);
    if (now.x != cover.x + sx || now.y != cover.y + sy || now.width != cover.width || now.height != cover.height) {
        return std::nullopt;
    }
    return std::pair{static_cast<int>(sx), static_cast<int>(sy)};
}

// `forms` are the lowering's numbers of the layers `ops` opens, in order (see `DrawList::layer_forms`).
// `onto_clear` tells that the target holds nothing yet (a picture being painted).
void replay_records(cairo_t* cr, std::span<const double> ops, std::span<const std::string> strings, double scale,
                    LayerCache* layers, bool top, std::span<const std::uint64_t> forms, bool onto_clear = false);
std::vector<const char*> repeated_turned_texts(std::span<const double> ops, std::span<const std::string> strings);

}  // namespace

struct LayerCache::Entry {
    std::vector<double> ops;
    detail::KeptStrings strings;
    cairo_matrix_t matrix{};
    LayerPixels cover;  // what its picture covers
    qel::CairoSurface picture;
    std::uint64_t hash = 0;
    // The lowering's number of its records and strings; 0 when it was met without one.
    std::uint64_t form = 0;
    // Every pixel of its picture opaque (a board's background and all on it): shown as a copy.
    bool opaque = false;
    std::uint64_t seen = 0;  // the last list that brought it
    std::size_t bytes = 0;   // its picture's pixels and its records
    // The layers within it its picture was painted with, which stay while it is shown.
    std::vector<Entry*> members;
    bool gone = false;  // let go by the trim under way
    // What each square of `kInkTile` pixels of its picture holds, row by row (`kNoInk` ...); empty
    // when every square holds some see-through ink, or every one is opaque.
    std::vector<std::uint8_t> inked;
    int inked_columns = 0;
    // A box of its picture's pixels, x0, y0, x1, y1, every one of them opaque (the face of a card
    // within its rounded corners); empty when x1 is not past x0.
    std::array<int, 4> solid{};
    // Kept at its first showing for what drawing it costs, and not shown from its picture since.
    bool unproven = false;
    // What a renderer made of its picture, while the picture is handed as a piece of its own
    // (`compose_draw_list`); let go with the picture.
    std::shared_ptr<KeptPictureSlot> slot;
    // The work painting its picture was charged (see `list_work_bound`), and whether the list ran
    // out of it within the layer, so that the picture holds only a part of it.
    std::uint64_t work = 0;
    bool unfinished = false;
    // The bytes its picture holds.
    std::size_t picture_bytes = 0;
};

// Pixels of pictures let go, oldest first.
struct LayerCache::Pool {
    struct Block {
        unsigned char* data;
        std::size_t capacity;
    };
    std::deque<Block> blocks;
    std::size_t bytes = 0;

    Pool() = default;
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;
    ~Pool() {
        for (const Block& block : blocks) std::free(block.data);
    }

    // A block of at least `size` bytes and how many it holds: the smallest kept one at most an
    // eighth larger, so that pooling costs little memory beyond what the pictures use; else a new
    // one. What it holds is left as it is: the picture made on it is cleared.
    unsigned char* take(std::size_t size, std::size_t& capacity) {
        auto best = blocks.end();
        for (auto at = blocks.begin(); at != blocks.end(); ++at) {
            if (at->capacity >= size && at->capacity - size <= size / 8 &&
                (best == blocks.end() || at->capacity < best->capacity)) {
                best = at;
            }
        }
        if (best != blocks.end()) {
            unsigned char* data = best->data;
            capacity = best->capacity;
            bytes -= capacity;
            blocks.erase(best);
            return data;
        }
        capacity = size;
        return static_cast<unsigned char*>(std::malloc(size));
    }

    // The blocks kept longest go first to make room: the pictures painted next are most like
    // those let go last.
    void give_back(unsigned char* data, std::size_t capacity) {
        if (capacity > kPooledBytes) {
            std::free(data);
            return;
        }
        blocks.push_back({data, capacity});
        bytes += capacity;
        while (bytes > kPooledBytes) {
            std::free(blocks.front().data);
            bytes -= blocks.front().capacity;
            blocks.pop_front();
        }
    }
};

namespace {

// What a picture made on a block of the pool holds of it: given back as cairo lets the picture go.
struct PooledPixels {
    std::shared_ptr<LayerCache::Pool> pool;
    unsigned char* data;
    std::size_t capacity;
};

const cairo_user_data_key_t kPooledPixelsKey{};

void give_back_pixels(void* lease) {
    std::unique_ptr<PooledPixels> pixels(static_cast<PooledPixels*>(lease));
    pixels->pool->give_back(pixels->data, pixels->capacity);
}

}  // namespace

LayerCache::LayerCache() : pool_(std::make_shared<Pool>()) {}
LayerCache::~LayerCache() = default;
std::size_t LayerCache::pooled_bytes() const { return pool_->bytes; }
void LayerCache::clear() {
    by_order_.clear();
    order_ = 0;
    entries_.clear();
    by_hash_.clear();
    by_form_.clear();
    in_list_ = 0;
    bytes_ = 0;
    spare_bytes_ = 0;
    members_ = nullptr;
    keeps_costly_ = true;
}

class LayerReplay {
public:
    // Draws the layer whose opening record is `begin` and whose records are `ops`: from a kept
    // picture when `layers` holds it unchanged, else in place (and kept for the lists after it).
    // `form` is the lowering's number of its records (0 for none), `forms` those of the layers
    // within it.
    // `onto_clear` tells that the target holds nothing yet where the layer lies.
    static void draw(cairo_t* cr, const DrawRecord& begin, std::span<const double> ops,
                     std::span<const std::string> strings, double scale, LayerCache* layers, std::uint64_t form,
                     std::span<const std::uint64_t> forms, bool onto_clear = false) {
        std::optional<LayerPixels> pixels = layer_pixels(cr, begin);
        // A layer with no records (a band of a board not painted yet) has nothing to show.
        if (!pixels || ops.empty()) return;
        bool shows = true;
        const std::optional<LayerShown> shown = shown_of(cr, begin, shows);
        if (!shows) return;
        cairo_matrix_t matrix;
        cairo_get_matrix(cr, &matrix);
        const bool on_pixels = cairo_surface_get_type(cairo_get_group_target(cr)) == CAIRO_SURFACE_TYPE_IMAGE;
        if (shown && !on_pixels) {
            // Charged as the layer at rest it is drawn as.
            // A vector target (a printed page) is given the layer's outlines in motion, not a raster.
            const DrawRecord at_rest = still_record(begin);
            const BoundingBox bounds = begin.box();
            const double cx = bounds.x + bounds.width / 2, cy = bounds.y + bounds.height / 2;
            const std::uint64_t saved = detail::save_watched(cr);
            cairo_translate(cr, cx + begin.layer_dx(), cy + begin.layer_dy());
            cairo_scale(cr, 1 + begin.layer_growth(), 1 + begin.layer_growth());
            cairo_translate(cr, -cx, -cy);
            draw(cr, at_rest, ops, strings, scale, nullptr, form, forms);
            detail::restore_watched(cr, saved);
            return;
        }
        // Its picture, cleared and laid, and in motion laid anew over what it reaches; the same
        // whether it is drawn or shown from a kept picture.
        if (!detail::charge_work(layer_work(cr, picture_pixels(*pixels), shown))) return;
        if (layers != nullptr) {
            // A layer whose records are those of a kept one and which only moved by whole device
            // pixels (a board that shakes) is the kept picture moved by as many pixels: the same
            // pixels as drawn in place, as cairo draws alike on every whole pixel. One with a
            // picture is preferred to one still without.
            LayerCache::Entry* kept = nullptr;
            std::pair<int, int> shift{0, 0};
            // A kept layer under the lowering's number for this one holds its very records and
            // strings: only what a list handed with other numbers is compared record by record.
            auto same_records = [&](const LayerCache::Entry& entry) {
                if (form != 0 && entry.form == form) {
                    return entry.ops.size() == ops.size() && entry.strings.lengths.size() == strings.size();
                }
                return same_ops(entry.ops, ops) && entry.strings.same_as(strings);
            };
            // The layer the last list met at this point of its own, when it is this one and has its
            // picture, is found without working out the hash of every layer of every frame.
            const bool ordered = layers->members_ == nullptr;
            const std::size_t order = ordered ? layers->order_++ : 0;
            if (ordered && order < layers->by_order_.size()) {
                if (LayerCache::Entry* last = layers->by_order_[order];
                    last != nullptr && last->picture && same_records(*last)) {
                    if (auto by = whole_pixel_shift(last->matrix, last->cover, matrix, *pixels)) {
                        kept = last;
                        shift = *by;
                    }
                }
            }
            if (kept == nullptr && form != 0) {
                for (auto [at, end] = layers->by_form_.equal_range(form); at != end; ++at) {
                    LayerCache::Entry& candidate = *at->second;
                    if ((kept != nullptr && !candidate.picture) || !same_records(candidate)) continue;
                    if (auto by = whole_pixel_shift(candidate.matrix, candidate.cover, matrix, *pixels)) {
                        kept = &candidate;
                        shift = *by;
                        if (kept->picture) break;
                    }
                }
            }
            // One found without a picture may yet have a twin with one among those kept by hash.
            const bool found = kept != nullptr && kept->picture;
            const std::uint64_t hash = found ? kept->hash : hash_of(*pixels, matrix, ops, strings);
            for (auto [at, end] = layers->by_hash_.equal_range(hash); !found && at != end; ++at) {
                LayerCache::Entry& candidate = *at->second;
                if ((kept != nullptr && !candidate.picture) || !same_ops(candidate.ops, ops) ||
                    !candidate.strings.same_as(strings)) {
                    continue;
                }
                if (auto by = whole_pixel_shift(candidate.matrix, candidate.cover, matrix, *pixels)) {
                    kept = &candidate;
                    shift = *by;
                    if (kept->picture) break;
                }
            }
            if (kept == nullptr) {
                auto entry = std::make_unique<LayerCache::Entry>();
                remember(*entry, *pixels, matrix, ops, strings, hash);
                kept = entry.get();
                layers->by_hash_.emplace(hash, kept);
                layers->entries_.push_back(std::move(entry));
            }
            if (form != 0 && kept->form != form) name_form(*layers, *kept, form);
            if (ordered) {
                if (order >= layers->by_order_.size()) layers->by_order_.resize(order + 1, nullptr);
                layers->by_order_[order] = kept;
            }
            // A layer met before, in an earlier list or earlier in this one, gets its picture now;
            // one met for the first time (balls rolling, a board filling) is drawn in place, as
            // painting a picture no later list shows would only add to its cost. The same layer
            // twice in one list (a card's back on every card in flight) costs one painting, as
            // much as drawing it in place, and is shown from that picture at each copy after.
            // A layer in motion is shown from a picture however it is drawn, and a lasting one will
            // be shown again: the picture either needs is kept at once.
            // A layer of hundreds of records (a band of a painted floor, a whole arena of trails
            // standing still) drawn in place on pixels is drawn on a picture of its own all the
            // same, and drawing it once more for its picture at the next list would cost that frame
            // as much again: the picture it was drawn on is kept at once, as a screen's first frame
            // and the one after a resize show most of the same scene again. Should one such picture
            // go unshown by the list after, the layers of this cache change too fast for it, and
            // none is kept so again until the target's size changes. A layer holding layers is
            // painted from their pictures, which its first drawing does not make: it is left to the
            // list after, as any other.
            const std::size_t picture_bytes =
                4 * static_cast<std::size_t>(kept->cover.width) * static_cast<std::size_t>(kept->cover.height);
            const bool met_before = kept->seen != 0;
            const bool lasting = begin.layer_lasting() == 1;
            const bool costly = on_pixels && layers->keeps_costly_ &&
                                ops.size() >= kCostlyRecords * DrawList::kRecordWords &&
                                layers->costly_bytes_ + picture_bytes <= kCostlyBytesPerList && !holds_layers(ops);
            kept->seen = layers->list_;
            if (layers->members_ != nullptr) layers->members_->push_back(kept);
            if (kept->picture) kept->unproven = false;
            // A picture is charged what drawing the layer was. Where the list cannot afford that, it
            // runs out within the layer: the layer is drawn in place, to stop where drawing it stops.
            const bool from_picture = kept->picture && charge_if_affordable(kept->work);
            if (from_picture || (!kept->picture && (met_before || shown || lasting || costly) &&
                                 paint(*kept, ops, strings, forms, scale, *layers))) {
                if (!met_before && !shown && !lasting && !kept->unfinished) {
                    kept->unproven = true;
                    layers->costly_bytes_ += picture_bytes;
                }
                // What its picture was painted from is still part of the list, though not visited.
                mark_members_seen(*kept, layers->list_);
                // At rest at the list's top, it may stand for the parts of the frame that show it as
                // it is.
                if (!shown && layers->composer_ != nullptr && layers->members_ == nullptr && !kept->unfinished) {
                    layers->composer_->offer(cr, kept->picture.get(), kept->opaque, kept->slot,
                                             kept->cover.x + shift.first, kept->cover.y + shift.second,
                                             PixelRect{pixels->x, pixels->y, pixels->width, pixels->height});
                }
                show(cr, *kept, *pixels, shift, shown, onto_clear);
                // A picture painted as the list ran out shows what drawing the layer in place showed,
                // and no more: it is shown this once and not kept.
                if (kept->unfinished) let_go_picture(*kept);
                return;
            }
        }
        // Layers within one drawn in place are drawn (and kept) as layers of their own, as they
        // are in its picture, but they are not what a picture around it was painted from.
        std::vector<LayerCache::Entry*>* const around = layers != nullptr ? layers->members_ : nullptr;
        if (layers != nullptr) layers->members_ = nullptr;
        draw_in_place(cr, *pixels, matrix, ops, strings, forms, scale, layers, shown);
        if (layers != nullptr) layers->members_ = around;
    }

    static void draw_in_place(cairo_t* cr, const LayerPixels& pixels, const cairo_matrix_t& matrix,
                              std::span<const double> ops, std::span<const std::string> strings,
                              std::span<const std::uint64_t> forms, double scale, LayerCache* layers,
                              const std::optional<LayerShown>& shown) {
        const LayerPixels cover = picture_pixels(pixels);
        if (shown) {
            if (qel::CairoSurface picture = render(cover, matrix, ops, strings, forms, scale, layers)) {
                show_surface(cr, picture.get(), cover, pixels, {0, 0}, shown);
            }
            return;
        }
        // Drawn in place as its picture would be: on transparent pixels of its own, with nothing of
        // the clip around it, then laid on the target through that clip. A frame drawn so and one
        // shown from the picture are the same to the pixel, whichever a canvas (or a screenshot)
        // meets first. On pixels, it is drawn on the picture's very pixels and laid on the target
        // as a picture is: cairo draws strokes a little differently on pixels cut otherwise, and
        // lays a group through a clip with soft edges otherwise than a picture filled through it.
        // A vector target keeps it a vector group.
        if (cairo_surface_get_type(cairo_get_group_target(cr)) == CAIRO_SURFACE_TYPE_IMAGE) {
            if (qel::CairoSurface picture = render(cover, matrix, ops, strings, forms, scale, layers)) {
                show_surface(cr, picture.get(), cover, pixels, {0, 0}, std::nullopt);
                return;
            }
        }
        const std::uint64_t saved = detail::save_watched(cr);
        cairo_identity_matrix(cr);
        add_pixel_rect(cr, pixels);
        detail::clip_watched(cr);
        detail::push_group_watched(cr);
        detail::reset_clip_watched(cr);
        cairo_set_matrix(cr, &matrix);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        {
            const WithinLayer within;
            replay_records(cr, ops, strings, scale, layers, false, forms);
        }
        detail::pop_group_to_source_watched(cr);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
        cairo_identity_matrix(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        if (cairo_status(cr) == CAIRO_STATUS_SUCCESS) cairo_paint(cr);
        detail::restore_watched(cr, saved);
    }

    // Before a list: a target of another size than the last (a window resized) meets every layer
    // anew, and its costly layers are kept from their first drawing again.
    static void meet_target(LayerCache& layers, cairo_surface_t* target) {
        if (target == nullptr || cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE) return;
        const std::array<int, 2> size = {cairo_image_surface_get_width(target), cairo_image_surface_get_height(target)};
        if (size == layers.target_size_) return;
        layers.target_size_ = size;
        layers.keeps_costly_ = true;
    }

    // After a list: what it did not bring stays for a few lists within the spare budget, the
    // layers gone longest let go first.
    static void trim(LayerCache& layers) {
        const std::uint64_t list = layers.list_;
        std::vector<std::unique_ptr<LayerCache::Entry>>& entries = layers.entries_;
        // The last list's layers first, then the others from the most recently seen.
        std::stable_sort(entries.begin(), entries.end(),
                         [](const auto& a, const auto& b) { return a->seen > b->seen; });
        for (const auto& entry : entries) {
            if (entry->unproven && entry->seen != list) layers.keeps_costly_ = false;
        }
        std::size_t in_list = 0;
        std::size_t in_list_bytes = 0;
        std::size_t spare = 0;
        std::size_t keep = 0;
        for (; keep < entries.size(); ++keep) {
            const LayerCache::Entry& entry = *entries[keep];
            if (entry.seen == list) {
                ++in_list;
                in_list_bytes += entry.bytes;
                continue;
            }
            if (list - entry.seen > LayerCache::kSpareLists || spare + entry.bytes > LayerCache::kSpareBytes) break;
            spare += entry.bytes;
        }
        // A picture painted from layers let go goes with them, so that no kept layer points at
        // one gone. Layers within layers are few deep: this settles in as many rounds.
        for (std::size_t i = keep; i < entries.size(); ++i) entries[i]->gone = true;
        for (bool more = keep < entries.size(); more;) {
            more = false;
            for (std::size_t i = 0; i < keep; ++i) {
                LayerCache::Entry& entry = *entries[i];
                if (entry.gone) continue;
                if (std::any_of(entry.members.begin(), entry.members.end(), [](const auto* m) { return m->gone; })) {
                    entry.gone = true;
                    more = true;
                    if (entry.seen == list) {
                        --in_list;
                        in_list_bytes -= entry.bytes;
                    } else {
                        spare -= entry.bytes;
                    }
                }
            }
        }
        // The next list is met from its start; what went is found by no place in it.
        layers.by_order_.resize(std::min(layers.by_order_.size(), layers.order_));
        for (LayerCache::Entry*& entry : layers.by_order_) {
            if (entry != nullptr && entry->gone) entry = nullptr;
        }
        layers.order_ = 0;
        for (const auto& entry : entries) {
            if (!entry->gone) continue;
            unname_form(layers, *entry);
            for (auto [at, end] = layers.by_hash_.equal_range(entry->hash); at != end; ++at) {
                if (at->second == entry.get()) {
                    layers.by_hash_.erase(at);
                    break;
                }
            }
        }
        std::erase_if(entries, [](const auto& entry) { return entry->gone; });
        layers.in_list_ = in_list;
        layers.bytes_ = in_list_bytes + spare;
        layers.spare_bytes_ = spare;
        ++layers.list_;
        layers.costly_bytes_ = 0;
    }

    // cairo keeps of an image whether it still holds nothing, and lays a shape drawn on it while it
    // does as a copy, which rounds its edge pixels a level or so otherwise than laying it over. How a
    // layer was laid decides what cairo holds of its target: drawn in place from a picture cairo
    // knows to be empty, the target is left clear; shown from its kept picture, only the squares
    // that hold ink are laid, and the pixel writers tell cairo only of pixels they wrote. After a
    // list's first layer its target is held drawn on, so that what follows (a translucent shape in a
    // blend's group just pushed) is laid alike at every replay.
    static void leave_drawn_on(cairo_t* cr) {
        cairo_surface_t* target = cairo_get_group_target(cr);
        if (target == nullptr || cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE) return;
        cairo_surface_flush(target);
        cairo_surface_mark_dirty_rectangle(target, 0, 0, 0, 0);
    }

private:
    static std::uint64_t hash_of(const LayerPixels& pixels, const cairo_matrix_t& matrix, std::span<const double> ops,
                                 std::span<const std::string> strings) {
        // Bytes as stored, as the records are compared, eight at a time in four lanes of their own,
        // so that the multiplications of one lane do not wait on another's: every layer of every
        // frame is looked up by this hash, and a frame's layers hold hundreds of kilobytes of records.
        auto bytes = [](const void* data, std::size_t size) {
            const auto* at = static_cast<const unsigned char*>(data);
            auto step = [](std::uint64_t lane, const unsigned char* from) {
                std::uint64_t word = 0;
                std::memcpy(&word, from, sizeof word);
                const std::uint64_t h = (lane ^ word) * 0xFF51AFD7ED558CCDull;
                return h ^ (h >> 32);
            };
            std::uint64_t hash = 0x9E3779B97F4A7C15ull ^ size;
            std::size_t i = 0;
            if (size >= 32) {
                std::uint64_t a = hash, b = 0xC2B2AE3D27D4EB4Full, c = 0x165667B19E3779F9ull, d = 0x27D4EB2F165667C5ull;
                for (; i + 32 <= size; i += 32) {
                    a = step(a, at + i), b = step(b, at + i + 8), c = step(c, at + i + 16), d = step(d, at + i + 24);
                }
                hash = step(step(step(a, reinterpret_cast<const unsigned char*>(&b)),
                                 reinterpret_cast<const unsigned char*>(&c)),
                            reinterpret_cast<const unsigned char*>(&d));
            }
            for (; i + 8 <= size; i += 8) hash = step(hash, at + i);
            std::uint64_t rest = 0;
            if (i < size) std::memcpy(&rest, at + i, size - i);
            hash = (hash ^ rest) * 0xC4CEB9FE1A85EC53ull;
            return hash ^ (hash >> 29);
        };
        std::uint64_t hash = bytes(ops.data(), ops.size_bytes());
        auto mix = [&hash](std::uint64_t value) { hash = (hash ^ value) * 0x9E3779B97F4A7C15ull + (hash >> 29); };
        // Where the layer lies is left out but for the part of a pixel it is drawn at, so that the
        // same layer moved by whole pixels is found among the kept ones; a part rounded to 1/256
        // of a pixel only sorts them, the match itself is exact.
        mix(bytes(&matrix.xx, sizeof matrix.xx) ^ bytes(&matrix.yx, sizeof matrix.yx) << 1);
        mix(bytes(&matrix.xy, sizeof matrix.xy) ^ bytes(&matrix.yy, sizeof matrix.yy) << 1);
        auto part_of_pixel = [](double at) {
            const double part = at - std::floor(at);
            return std::isfinite(part) ? static_cast<std::uint64_t>(std::lround(part * 256)) % 256 : 0;
        };
        mix(part_of_pixel(matrix.x0 * pixels.scale_x) << 8 | part_of_pixel(matrix.y0 * pixels.scale_y));
        mix(bytes(&pixels.scale_x, sizeof pixels.scale_x) ^ bytes(&pixels.scale_y, sizeof pixels.scale_y) << 1);
        for (const std::string& string : strings) mix(bytes(string.data(), string.size()));
        return hash;
    }

    static void remember(LayerCache::Entry& entry, const LayerPixels& pixels, const cairo_matrix_t& matrix,
                         std::span<const double> ops, std::span<const std::string> strings, std::uint64_t hash) {
        entry.picture.reset();
        entry.slot.reset();
        entry.ops.assign(ops.begin(), ops.end());
        entry.strings.assign(strings);
        entry.matrix = matrix;
        entry.cover = picture_pixels(pixels);
        entry.hash = hash;
        entry.bytes = ops.size_bytes();
        for (const std::string& string : strings) entry.bytes += string.size();
    }

    // Files `entry` under the lowering's number `form` in place of the one it had.
    static void name_form(LayerCache& layers, LayerCache::Entry& entry, std::uint64_t form) {
        unname_form(layers, entry);
        entry.form = form;
        layers.by_form_.emplace(form, &entry);
    }

    static void unname_form(LayerCache& layers, LayerCache::Entry& entry) {
        if (entry.form == 0) return;
        for (auto [at, end] = layers.by_form_.equal_range(entry.form); at != end; ++at) {
            if (at->second == &entry) {
                layers.by_form_.erase(at);
                break;
            }
        }
        entry.form = 0;
    }

    static bool holds_layers(std::span<const double> ops) {
        for (std::size_t at = 0; at < ops.size(); at += DrawList::kRecordWords) {
            if (qel::saturating_cast<std::int32_t>(ops[at]) == kLayer) return true;
        }
        return false;
    }

    static void mark_members_seen(LayerCache::Entry& entry, std::uint64_t list) {
        for (LayerCache::Entry* member : entry.members) {
            if (member->seen == list) continue;
            member->seen = list;
            mark_members_seen(*member, list);
        }
    }

    // Lets go of a picture painted as the list ran out (see `LayerCache::Entry::unfinished`).
    static void let_go_picture(LayerCache::Entry& entry) {
        entry.picture.reset();
        entry.slot.reset();
        entry.bytes -= entry.picture_bytes;
        entry.picture_bytes = 0;
        entry.members.clear();
        entry.inked.clear();
        entry.opaque = false;
        entry.solid = {};
        entry.unfinished = false;
    }

    // What a layer's own picture costs, apart from what it is drawn from: its pixels cleared and
    // laid, and, in motion, sampled over as many pixels as it reaches on the target.
    static std::uint64_t layer_work(cairo_t* cr, const LayerPixels& cover, const std::optional<LayerShown>& shown) {
        const double pixels = static_cast<double>(cover.width) * cover.height;
        std::uint64_t units = pixel_work(pixels, picture_pixel_work(pixels));
        if (shown) {
            double reached = pixels * shown->scale * shown->scale;
            if (cairo_surface_t* target = cairo_get_group_target(cr);
                cairo_surface_get_type(target) == CAIRO_SURFACE_TYPE_IMAGE) {
                reached = std::fmin(reached, static_cast<double>(cairo_image_surface_get_width(target)) *
                                                 cairo_image_surface_get_height(target));
            }
            units += pixel_work(reached, work::kImagePixel);
        }
        return units;
    }

    // The layer drawn with `matrix` on transparent pixels of its own covering `pixels`, the layers
    // within it shown from `layers`; none when cairo cannot make them.
    static qel::CairoSurface render(const LayerPixels& pixels, const cairo_matrix_t& matrix,
                                    std::span<const double> ops, std::span<const std::string> strings,
                                    std::span<const std::uint64_t> forms, double scale, LayerCache* layers) {
        qel::CairoSurface picture = new_picture(layers, pixels.width, pixels.height);
        if (cairo_surface_status(picture.get()) != CAIRO_STATUS_SUCCESS) return {};
        cairo_surface_set_device_scale(picture.get(), pixels.scale_x, pixels.scale_y);
        cairo_surface_set_device_offset(picture.get(), -pixels.x, -pixels.y);
        {
            qel::CairoContext cr(detail::create_watched(picture.get()));
            cairo_set_matrix(cr.get(), &matrix);
            // On the picture's clear pixels.
            const WithinLayer within;
            replay_records(cr.get(), ops, strings, scale, layers, false, forms, true);
        }
        cairo_surface_flush(picture.get());
        return picture;
    }

    // Transparent pixels of `width` × `height` for a picture, on a block of the cache's pool when it
    // has one.
    static qel::CairoSurface new_picture(LayerCache* layers, int width, int height) {
        const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width);
        if (layers == nullptr || stride <= 0 || height <= 0) {
            return qel::CairoSurface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
        }
        const std::size_t size = static_cast<std::size_t>(stride) * static_cast<std::size_t>(height);
        auto lease = std::make_unique<PooledPixels>(PooledPixels{layers->pool_, nullptr, 0});
        lease->data = layers->pool_->take(size, lease->capacity);
        if (lease->data == nullptr) {
            return qel::CairoSurface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
        }
        qel::CairoSurface picture(
            cairo_image_surface_create_for_data(lease->data, CAIRO_FORMAT_ARGB32, width, height, stride));
        if (cairo_surface_status(picture.get()) != CAIRO_STATUS_SUCCESS) {
            // The surface never took the block: it goes back at once.
            layers->pool_->give_back(lease->data, lease->capacity);
            return picture;
        }
        if (cairo_surface_set_user_data(picture.get(), &kPooledPixelsKey, lease.get(), give_back_pixels) !=
            CAIRO_STATUS_SUCCESS) {
            // Nothing would give the block back: the surface goes before it does.
            picture.reset();
            layers->pool_->give_back(lease->data, lease->capacity);
            return qel::CairoSurface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
        }
        lease.release();
        // Cleared by cairo rather than by hand: cairo then knows the picture clear, and draws on it
        // as on the pixels of a new surface, which it knows clear too, to the same result.
        qel::CairoContext cr(detail::create_watched(picture.get()));
        cairo_set_operator(cr.get(), CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr.get());
        return picture;
    }

    static bool paint(LayerCache::Entry& entry, std::span<const double> ops, std::span<const std::string> strings,
                      std::span<const std::uint64_t> forms, double scale, LayerCache& layers) {
        const LayerPixels& pixels = entry.cover;
        std::vector<LayerCache::Entry*> members;
        std::vector<LayerCache::Entry*>* const around = layers.members_;
        layers.members_ = &members;
        qel::CairoSurface picture;
        const std::uint64_t charged = last_list_work().charged;
        {
            const detail::PaintingKeptPicture painting;
            picture = render(pixels, entry.matrix, ops, strings, forms, scale, &layers);
        }
        layers.members_ = around;
        // What it asked for, charged when it is shown from the picture; where the list ran out
        // within it, the picture holds only what was drawn before.
        entry.work = last_list_work().charged - charged;
        entry.unfinished = detail::work_spent();
        if (!picture) return false;
        entry.members = std::move(members);
        // A picture on a block of the pool holds all of the block.
        const auto* pooled =
            static_cast<const PooledPixels*>(cairo_surface_get_user_data(picture.get(), &kPooledPixelsKey));
        entry.picture_bytes = pooled != nullptr
                                  ? pooled->capacity
                                  : static_cast<std::size_t>(cairo_image_surface_get_stride(picture.get())) *
                                        static_cast<std::size_t>(pixels.height);
        entry.bytes += entry.picture_bytes;
        entry.picture = std::move(picture);
        entry.slot.reset();
        note_ink(entry);
        entry.opaque = every_pixel_opaque(entry.picture.get());
        if (!entry.opaque && entry.inked.empty()) note_solid_box(entry);
        // A picture laid over the target again is laid by its rows' ink; an opaque one is copied
        // whole.
        if (!entry.opaque) detail::keep_picture_rows(entry.picture.get());
        ++layers.repaints_;
        return true;
    }

    // The box of opaque pixels around the middle of a picture, as wide as its middle row's run of
    // them and as tall as the rows that run is opaque in, when it is at least half the picture.
    static void note_solid_box(LayerCache::Entry& entry) {
        entry.solid = {};
        cairo_surface_t* picture = entry.picture.get();
        const int width = cairo_image_surface_get_width(picture), height = cairo_image_surface_get_height(picture);
        const unsigned char* data = cairo_image_surface_get_data(picture);
        const int stride = cairo_image_surface_get_stride(picture);
        if (data == nullptr || static_cast<std::int64_t>(width) * height < kSolidFrom) return;
        auto row = [&](int y) {
            return reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        };
        auto opaque = [](std::uint32_t pixel) { return (pixel & 0xFF000000u) == 0xFF000000u; };
        const int middle_x = width / 2, middle_y = height / 2;
        const std::uint32_t* middle = row(middle_y);
        if (!opaque(middle[middle_x])) return;
        // Pixels are read eight a step while they are all opaque, then one by one: a trail's middle
        // row runs along hundreds of opaque pixels, and a row off it is seen not opaque at its first
        // step without ink.
        constexpr int kStep = 8;
        auto opaque_step = [](const std::uint32_t* from) {
            std::uint32_t all = 0xFF000000u;
            for (int x = 0; x < kStep; ++x) all &= from[x];
            return (all & 0xFF000000u) == 0xFF000000u;
        };
        int x0 = middle_x, x1 = middle_x + 1;
        while (x0 >= kStep && opaque_step(middle + x0 - kStep)) x0 -= kStep;
        while (x0 > 0 && opaque(middle[x0 - 1])) --x0;
        while (x1 + kStep <= width && opaque_step(middle + x1)) x1 += kStep;
        while (x1 < width && opaque(middle[x1])) ++x1;
        auto solid_row = [&](int y) {
            const std::uint32_t* line = row(y);
            int x = x0;
            for (; x + kStep <= x1; x += kStep) {
                if (!opaque_step(line + x)) return false;
            }
            std::uint32_t all = 0xFF000000u;
            for (; x < x1; ++x) all &= line[x];
            return opaque(all);
        };
        // A box of half the picture spans at least `need` rows with the middle one, and so reaches
        // `need / 2` rows above or below it: where neither row so far off is opaque along the run
        // (a trail's picture, whose middle row runs along a stretch of sprites a few rows thick),
        // there is no such box, and the rows between are not walked.
        const std::int64_t area = static_cast<std::int64_t>(width) * height, run = x1 - x0;
        const std::int64_t need = (area + 2 * run - 1) / (2 * run);
        if (need > height) return;
        if (const std::int64_t reach = need / 2; reach > 0) {
            const bool up = middle_y - reach >= 0 && solid_row(static_cast<int>(middle_y - reach));
            if (!up && !(middle_y + reach < height && solid_row(static_cast<int>(middle_y + reach)))) return;
        }
        int y0 = middle_y, y1 = middle_y + 1;
        while (y0 > 0 && solid_row(y0 - 1)) --y0;
        while (y1 < height && solid_row(y1)) ++y1;
        if (2 * static_cast<std::int64_t>(x1 - x0) * (y1 - y0) < static_cast<std::int64_t>(width) * height) return;
        entry.solid = {x0, y0, x1, y1};
    }

    // Lays a picture at rest whose box `solid` is opaque: that box copied, the rest of the pixels
    // `at` blended, the two the same pixels as the whole blended.
    static void show_around_solid(cairo_t* cr, const LayerCache::Entry& entry, const LayerPixels& at,
                                  std::pair<int, int> shift) {
        const int left = entry.cover.x + shift.first, top = entry.cover.y + shift.second;
        const int sx0 = std::clamp(left + entry.solid[0], at.x, at.x + at.width);
        const int sy0 = std::clamp(top + entry.solid[1], at.y, at.y + at.height);
        const int sx1 = std::clamp(left + entry.solid[2], sx0, at.x + at.width);
        const int sy1 = std::clamp(top + entry.solid[3], sy0, at.y + at.height);
        const int right = at.x + at.width, bottom = at.y + at.height;
        if (detail::PictureLaying laying; laying.begin(cr, entry.picture.get())) {
            laying.lay(left, top, sx0, sy0, sx1, sy1, true);
            laying.lay(left, top, at.x, at.y, right, sy0, false);
            laying.lay(left, top, at.x, sy1, right, bottom, false);
            laying.lay(left, top, at.x, sy0, sx0, sy1, false);
            laying.lay(left, top, sx1, sy0, right, sy1, false);
            return;
        }
        const std::uint64_t saved = detail::save_watched(cr);
        cairo_identity_matrix(cr);
        auto rect = [&](int x0, int y0, int x1, int y1) {
            if (x1 > x0 && y1 > y0) {
                cairo_rectangle(cr, x0 / at.scale_x, y0 / at.scale_y, (x1 - x0) / at.scale_x, (y1 - y0) / at.scale_y);
            }
        };
        auto lay = [&](cairo_operator_t op) {
            cairo_set_operator(cr, op);
            cairo_set_source_surface(cr, entry.picture.get(), shift.first / at.scale_x, shift.second / at.scale_y);
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
            cairo_fill(cr);
        };
        rect(sx0, sy0, sx1, sy1);
        lay(CAIRO_OPERATOR_SOURCE);
        rect(at.x, at.y, right, sy0);
        rect(at.x, sy1, right, bottom);
        rect(at.x, sy0, sx0, sy1);
        rect(sx1, sy0, right, sy1);
        lay(CAIRO_OPERATOR_OVER);
        detail::restore_watched(cr, saved);
    }

    static bool every_pixel_opaque(cairo_surface_t* picture) {
        const unsigned char* data = cairo_image_surface_get_data(picture);
        if (data == nullptr) return false;
        const int width = cairo_image_surface_get_width(picture), height = cairo_image_surface_get_height(picture);
        const int stride = cairo_image_surface_get_stride(picture);
        for (int y = 0; y < height; ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
            std::uint32_t all = 0xff000000u;
            for (int x = 0; x < width; ++x) all &= row[x];
            if ((all & 0xff000000u) != 0xff000000u) return false;
        }
        return true;
    }

    // Shows the picture moved by `shift` device pixels from where it was painted, on the pixels
    // `at` the layer covers now.
    static void show(cairo_t* cr, const LayerCache::Entry& entry, const LayerPixels& at, std::pair<int, int> shift,
                     const std::optional<LayerShown>& shown, bool onto_clear = false) {
        // Laid at rest on clear pixels (the first part of a piece's picture painted anew), a picture
        // blended over them is the picture itself: copied.
        if (onto_clear && !shown && entry.inked.empty() && !entry.opaque) {
            show_surface(cr, entry.picture.get(), entry.cover, at, shift, shown, CAIRO_OPERATOR_SOURCE);
            return;
        }
        if (shown || entry.inked.empty()) {
            // An opaque picture laid at rest over the target is the picture itself: copied, rather
            // than blended pixel by pixel, where the clip leaves whole pixels (a full-window board every
            // frame).
            // So is the opaque box of one opaque within its edges (a card within its rounded corners).
            const bool solid = entry.solid[2] > entry.solid[0];
            bool copy = false;
            if ((entry.opaque || solid) && !shown) {
                const std::uint64_t saved = detail::save_watched(cr);
                cairo_identity_matrix(cr);
                cairo_matrix_t to_device;
                cairo_matrix_init_scale(&to_device, at.scale_x, at.scale_y);
                copy = detail::clip_is_whole_pixels(cr, to_device);
                detail::restore_watched(cr, saved);
            }
            if (copy && !entry.opaque) {
                show_around_solid(cr, entry, at, shift);
                return;
            }
            show_surface(cr, entry.picture.get(), entry.cover, at, shift, shown,
                         copy ? CAIRO_OPERATOR_SOURCE : CAIRO_OPERATOR_OVER);
            return;
        }
        // Laying transparent pixels over the target leaves it as it is: only the squares with ink
        // are laid, each row's run of them as one rectangle, cut to the pixels the layer covers.
        // Opaque pixels laid over the target are themselves: where the clip leaves whole pixels,
        // the runs of opaque squares are copied (the felt of a table within its rounded corners),
        // the others blended.
        const int x0 = entry.cover.x + shift.first, y0 = entry.cover.y + shift.second;
        const int columns = entry.inked_columns;
        const int rows = static_cast<int>(entry.inked.size()) / columns;
        // Each row's runs of the squares `takes` takes, cut to the pixels the layer covers.
        auto runs = [&](auto&& takes, auto&& run) {
            for (int row = 0; row < rows; ++row) {
                const int top = std::max(at.y, y0 + row * kInkTile);
                const int bottom = std::min(at.y + at.height, y0 + (row + 1) * kInkTile);
                if (top >= bottom) continue;
                for (int column = 0; column < columns;) {
                    if (!takes(entry.inked[static_cast<std::size_t>(row * columns + column)])) {
                        ++column;
                        continue;
                    }
                    const int first = column;
                    while (column < columns && takes(entry.inked[static_cast<std::size_t>(row * columns + column)])) {
                        ++column;
                    }
                    const int left = std::max(at.x, x0 + first * kInkTile);
                    const int right = std::min(at.x + at.width, x0 + column * kInkTile);
                    if (left < right) run(left, top, right, bottom);
                }
            }
        };
        auto opaque_ink = [](std::uint8_t ink) { return ink == kOpaqueInk; };
        auto some_ink = [](std::uint8_t ink) { return ink == kSomeInk; };
        if (detail::PictureLaying laying; laying.begin(cr, entry.picture.get())) {
            runs(opaque_ink,
                 [&](int left, int top, int right, int bottom) { laying.lay(x0, y0, left, top, right, bottom, true); });
            runs(some_ink, [&](int left, int top, int right, int bottom) {
                laying.lay(x0, y0, left, top, right, bottom, false);
            });
            return;
        }
        const std::uint64_t saved = detail::save_watched(cr);
        cairo_identity_matrix(cr);
        cairo_matrix_t to_device;
        cairo_matrix_init_scale(&to_device, at.scale_x, at.scale_y);
        const bool copies = detail::clip_is_whole_pixels(cr, to_device);
        auto lay = [&](auto&& takes, cairo_operator_t op) {
            bool any = false;
            runs(takes, [&](int left, int top, int right, int bottom) {
                cairo_rectangle(cr, left / at.scale_x, top / at.scale_y, (right - left) / at.scale_x,
                                (bottom - top) / at.scale_y);
                any = true;
            });
            if (!any) return;
            cairo_set_operator(cr, op);
            cairo_set_source_surface(cr, entry.picture.get(), shift.first / at.scale_x, shift.second / at.scale_y);
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
            cairo_fill(cr);
        };
        if (copies) {
            lay(opaque_ink, CAIRO_OPERATOR_SOURCE);
            lay(some_ink, CAIRO_OPERATOR_OVER);
        } else {
            lay([](std::uint8_t ink) { return ink != kNoInk; }, CAIRO_OPERATOR_OVER);
        }
        detail::restore_watched(cr, saved);
    }

    // Notes which squares of a large picture hold ink, and which hold opaque pixels alone, when some
    // hold none (the box of a trail curling through it) or some are opaque and some not (a table's
    // felt within its rounded corners), so that showing it lays only those, copying the opaque ones.
    static void note_ink(LayerCache::Entry& entry) {
        entry.inked.clear();
        cairo_surface_t* picture = entry.picture.get();
        const int width = cairo_image_surface_get_width(picture), height = cairo_image_surface_get_height(picture);
        if (static_cast<std::int64_t>(width) * height < kInkedFrom) return;
        const unsigned char* data = cairo_image_surface_get_data(picture);
        const int stride = cairo_image_surface_get_stride(picture);
        if (data == nullptr) return;
        const int columns = (width + kInkTile - 1) / kInkTile, rows = (height + kInkTile - 1) / kInkTile;
        // Each square's pixels or'ed together and and'ed together.
        std::vector<std::uint32_t> any(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows), 0);
        std::vector<std::uint32_t> all(any.size(), 0xFF000000u);
        for (int row = 0; row < rows; ++row) {
            const int top = row * kInkTile, bottom = std::min(height, top + kInkTile);
            const unsigned char* first = data + static_cast<std::ptrdiff_t>(top) * stride;
            for (int column = 0; column < columns; ++column) {
                const int from = column * kInkTile;
                const std::size_t square = static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) +
                                           static_cast<std::size_t>(column);
                if (from + kInkTile <= width) {
                    square_ink(first + static_cast<std::ptrdiff_t>(from) * 4, stride, bottom - top, any[square],
                               all[square]);
                    continue;
                }
                for (int y = top; y < bottom; ++y) {
                    const auto* line =
                        reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
                    for (int x = from; x < width; ++x) any[square] |= line[x], all[square] &= line[x];
                }
            }
        }
        std::vector<std::uint8_t> inked(any.size());
        bool blank = false, opaque = false, see_through = false;
        for (std::size_t i = 0; i < inked.size(); ++i) {
            const bool ink = (any[i] & 0xFF000000u) != 0, solid = (all[i] & 0xFF000000u) == 0xFF000000u;
            inked[i] = !ink ? kNoInk : solid ? kOpaqueInk : kSomeInk;
            blank |= !ink, opaque |= solid, see_through |= ink && !solid;
        }
        if (!blank && (!opaque || !see_through)) return;
        entry.inked = std::move(inked);
        entry.inked_columns = columns;
    }

    // The pixels of a whole square `kInkTile` wide and `count` rows tall from `first`, or'ed into
    // `ored` and and'ed into `anded`. Square by square, each held in registers through its rows and
    // brought together once, rather than row by row: every picture painted is read so, and a first
    // frame paints megabytes of them.
    static void square_ink(const unsigned char* first, int stride, int count, std::uint32_t& ored,
                           std::uint32_t& anded) {
#if defined(QEL_WIDE_SQUARES)
        if (kWideSquares) {
            square_ink_wide(first, stride, count, ored, anded);
            return;
        }
#endif
#if defined(__SSE2__)
        __m128i or0 = _mm_setzero_si128(), or1 = or0;
        __m128i and0 = _mm_set1_epi32(-1), and1 = and0;
        for (int y = 0; y < count; ++y) {
            const unsigned char* line = first + static_cast<std::ptrdiff_t>(y) * stride;
            for (int at = 0; at < kInkTile * 4; at += 32) {
                const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + at));
                const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + at + 16));
                or0 = _mm_or_si128(or0, a), or1 = _mm_or_si128(or1, b);
                and0 = _mm_and_si128(and0, a), and1 = _mm_and_si128(and1, b);
            }
        }
        auto fold = [](__m128i v, auto&& op) {
            v = op(v, _mm_shuffle_epi32(v, 0x4E));
            v = op(v, _mm_shuffle_epi32(v, 0xB1));
            return static_cast<std::uint32_t>(_mm_cvtsi128_si32(v));
        };
        ored |= fold(_mm_or_si128(or0, or1), [](__m128i x, __m128i y) { return _mm_or_si128(x, y); });
        anded &= fold(_mm_and_si128(and0, and1), [](__m128i x, __m128i y) { return _mm_and_si128(x, y); });
#else
        for (int y = 0; y < count; ++y) {
            const auto* line = reinterpret_cast<const std::uint32_t*>(first + static_cast<std::ptrdiff_t>(y) * stride);
            for (int x = 0; x < kInkTile; ++x) ored |= line[x], anded &= line[x];
        }
#endif
    }

#if defined(QEL_WIDE_SQUARES)
    // The same eight pixels a step, in a function built for AVX2 alone and chosen at run time.
    [[gnu::target("avx2")]] static void square_ink_wide(const unsigned char* first, int stride, int count,
                                                        std::uint32_t& ored, std::uint32_t& anded) {
        __m256i or0 = _mm256_setzero_si256(), or1 = or0;
        __m256i and0 = _mm256_set1_epi32(-1), and1 = and0;
        for (int y = 0; y < count; ++y) {
            const unsigned char* line = first + static_cast<std::ptrdiff_t>(y) * stride;
            for (int at = 0; at < kInkTile * 4; at += 64) {
                const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(line + at));
                const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(line + at + 32));
                or0 = _mm256_or_si256(or0, a), or1 = _mm256_or_si256(or1, b);
                and0 = _mm256_and_si256(and0, a), and1 = _mm256_and_si256(and1, b);
            }
        }
        const __m256i o = _mm256_or_si256(or0, or1), n = _mm256_and_si256(and0, and1);
        __m128i o4 = _mm_or_si128(_mm256_castsi256_si128(o), _mm256_extracti128_si256(o, 1));
        __m128i n4 = _mm_and_si128(_mm256_castsi256_si128(n), _mm256_extracti128_si256(n, 1));
        o4 = _mm_or_si128(o4, _mm_shuffle_epi32(o4, 0x4E));
        o4 = _mm_or_si128(o4, _mm_shuffle_epi32(o4, 0xB1));
        n4 = _mm_and_si128(n4, _mm_shuffle_epi32(n4, 0x4E));
        n4 = _mm_and_si128(n4, _mm_shuffle_epi32(n4, 0xB1));
        ored |= static_cast<std::uint32_t>(_mm_cvtsi128_si32(o4));
        anded &= static_cast<std::uint32_t>(_mm_cvtsi128_si32(n4));
    }
#endif

    // A picture covering `cover` shown on the pixels `at` the layer covers now; in motion, the
    // whole picture scaled and moved, through the clip around the layer.
    static void show_surface(cairo_t* cr, cairo_surface_t* picture, const LayerPixels& cover, const LayerPixels& at,
                             std::pair<int, int> shift, const std::optional<LayerShown>& shown,
                             cairo_operator_t op = CAIRO_OPERATOR_OVER) {
        // At rest the picture lies on the target's pixels: laid straight into them where it can be.
        detail::PictureLaying laying;
        if (!shown && (op == CAIRO_OPERATOR_OVER || op == CAIRO_OPERATOR_SOURCE) && laying.begin(cr, picture)) {
            laying.lay(cover.x + shift.first, cover.y + shift.second, at.x, at.y, at.x + at.width, at.y + at.height,
                       op == CAIRO_OPERATOR_SOURCE);
            return;
        }
        // In motion, sampled between its pixels with the same weights along each row and each
        // column (a piece falling, swelling as it lands): laid straight into the target where it
        // can be, with the pixels cairo's fill below gives.
        if (shown && op == CAIRO_OPERATOR_OVER && cairo_image_surface_get_width(picture) == cover.width &&
            cairo_image_surface_get_height(picture) == cover.height && laying.begin(cr, picture)) {
            detail::PictureLaying::Motion motion;
            motion.cx = shown->cx, motion.cy = shown->cy, motion.dx = shown->dx, motion.dy = shown->dy;
            motion.scale = shown->scale;
            motion.source_x = shift.first / at.scale_x, motion.source_y = shift.second / at.scale_y;
            motion.left = (cover.x + shift.first) / at.scale_x, motion.top = (cover.y + shift.second) / at.scale_y;
            if (laying.lay_in_motion(motion)) return;
        }
        const std::uint64_t saved = detail::save_watched(cr);
        cairo_identity_matrix(cr);
        cairo_set_operator(cr, op);
        if (shown) {
            cairo_translate(cr, shown->cx + shown->dx, shown->cy + shown->dy);
            cairo_scale(cr, shown->scale, shown->scale);
            cairo_translate(cr, -shown->cx, -shown->cy);
        }
        cairo_set_source_surface(cr, picture, shift.first / at.scale_x, shift.second / at.scale_y);
        if (shown) {
            // Sampled between its pixels: a picture in motion lies across the target's. Beyond its
            // edge it is transparent, which its outermost pixels fade into.
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
            LayerPixels moved = cover;
            moved.x += shift.first;
            moved.y += shift.second;
            add_pixel_rect(cr, moved);
        } else {
            // The picture lies on the target's own pixels: nothing is sampled between them.
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
            add_pixel_rect(cr, at);
        }
        cairo_fill(cr);
        detail::restore_watched(cr, saved);
    }

    // The opening record of the same layer at rest.
    static DrawRecord still_record(DrawRecord begin) {
        begin.a5 = 0;  // layer_growth
        begin.a6 = 0;  // layer_dx
        begin.a7 = 0;  // layer_dy
        return begin;
    }
};

namespace {

// Each ellipse fill looks this far ahead for a fill of the same box (see `ellipse_filled_again`).
constexpr std::size_t kEllipseAhead = 48;

// Where each of a list's ellipse fills (`ellipses`, where they lie in order) is next filled on the
// same box, as stored (a NaN matches itself and 0 never matches -0), into `next`: `kNoneLater` where
// no later fill within `kEllipseAhead` records has it, `kLookLater` where the table below gave up on
// it. Each fill of a frame of bricks and balls lies within a few dozen records of dozens of others,
// and comparing it with each of them was a fortieth of the frame; each box is now looked up once.
// A list of fewer fills (a ball and its shading, a layer of a few) is left to the look ahead, which
// costs it less than the table: `next` is left empty.
constexpr std::size_t kNoneLater = SIZE_MAX, kLookLater = SIZE_MAX - 1;
void next_fills_of_same_box(std::span<const double> ops, std::span<const std::size_t> ellipses,
                            std::vector<std::size_t>& next) {
    constexpr std::size_t kTabledFrom = 32;
    next.clear();
    if (ellipses.size() < kTabledFrom) return;
    next.assign(ellipses.size(), kNoneLater);
    std::size_t size = 16;
    while (size < 2 * ellipses.size()) size *= 2;
    // Each slot holds a place in `ellipses`, the latest met of its box; a box that finds no slot
    // within a few steps is left to the look ahead of `ellipse_filled_again`. The table's room is
    // the thread's, kept from one list to the next.
    constexpr std::size_t kEmpty = SIZE_MAX, kMostSteps = 32;
    thread_local std::vector<std::size_t> table;
    table.assign(size, kEmpty);
    auto box_of = [&](std::size_t k) { return ops.data() + ellipses[k] * DrawList::kRecordWords + 1; };
    for (std::size_t k = ellipses.size(); k-- > 0;) {
        const double* const box = box_of(k);
        std::uint64_t words[4];
        std::memcpy(words, box, sizeof words);
        std::uint64_t hash = (words[0] * 0x9E3779B97F4A7C15ull) ^ (words[1] * 0xC2B2AE3D27D4EB4Full);
        hash = (hash ^ (words[2] * 0x165667B19E3779F9ull) ^ (words[3] * 0xFF51AFD7ED558CCDull));
        hash ^= hash >> 29;
        next[k] = kLookLater;
        std::size_t slot = hash & (size - 1);
        for (std::size_t step = 0; step < kMostSteps; ++step, slot = (slot + 1) & (size - 1)) {
            std::size_t& entry = table[slot];
            if (entry == kEmpty) {
                next[k] = kNoneLater;
                entry = k;
                break;
            }
            if (std::memcmp(box_of(entry), box, 4 * sizeof(double)) == 0) {
                next[k] = ellipses[entry];
                entry = k;
                break;
            }
        }
    }
}

// Whether the ellipse fill at record `at` is filled again on the same box before the list moves,
// cuts or ends what it is drawn under, within the next few records; `next_same` is where the next
// fill of its box lies, as `next_fills_of_same_box` found it, and `later_ellipses` where the list's
// ellipse fills after it lie, in order.
bool ellipse_filled_again(std::span<const double> ops, std::size_t at, std::size_t count, std::size_t next_same,
                          std::span<const std::size_t> later_ellipses) {
    // Most (sparks, glints) have no fill of the same box near them, which the fills after it tell
    // without walking the records between.
    constexpr std::size_t kAhead = kEllipseAhead;
    const double* const fill = ops.data() + at * DrawList::kRecordWords;
    bool any = next_same <= at + kAhead;
    if (next_same == kLookLater) {
        // The box's first word, as stored, tells most others apart before the rest are compared.
        std::uint64_t left = 0;
        std::memcpy(&left, fill + 1, sizeof left);
        for (const std::size_t later : later_ellipses) {
            if (later > at + kAhead) break;
            const double* const words = ops.data() + later * DrawList::kRecordWords;
            std::uint64_t later_left = 0;
            std::memcpy(&later_left, words + 1, sizeof later_left);
            if (later_left == left && std::memcmp(words + 2, fill + 2, 3 * sizeof(double)) == 0) {
                any = true;
                break;
            }
        }
    }
    if (!any) return false;
    // The records passed over are read by their code alone, and only another ellipse fill's box is
    // compared.
    std::size_t depth = 0;
    for (std::size_t i = at + 1; i < count && i <= at + kAhead; ++i) {
        const double* const words = ops.data() + i * DrawList::kRecordWords;
        switch (decode_code(words[0])) {
            case kSave:
                ++depth;
                break;
            case kRestore:
                if (depth == 0) return false;
                --depth;
                break;
            case kTransform:
            case kClip:
            case kSetShadow:
            case kSetBlend:
                if (depth == 0) return false;
                break;
            case kLayer:
            case kLayerEnd:
                return false;
            case kFillEllipse:
                // The box, a1 to a4, compared as stored: a NaN matches itself and 0 never matches -0.
                if (depth == 0 && std::memcmp(words + 1, fill + 1, 4 * sizeof(double)) == 0) return true;
                break;
            default:
                break;
        }
    }
    return false;
}

// Image draws one after another worth taking as a run: fewer cover each other little.
constexpr std::size_t kImageRunFrom = 3;

void replay_records(cairo_t* cr, std::span<const double> ops, std::span<const std::string> strings, double scale,
                    LayerCache* layers, bool top, std::span<const std::uint64_t> forms, bool onto_clear) {
    // The next layer's place among `forms`.
    std::size_t next_form = 0;
    std::size_t count = ops.size() / DrawList::kRecordWords;
    Replay replay(cr, strings, scale);
    // Blend operators combine with what the list itself drew, not with the widget behind it.
    std::vector<std::size_t> ellipses;
    bool turns_and_texts = false;
    // Layers begun this deep within are drawn as part of the one around them (see kMostLayerDepth).
    const bool flat = detail::drawing_context().layer_depth >= kMostLayerDepth;
    bool grouped =
        (top ? needs_group<true>(ops, count, flat, ellipses, &turns_and_texts)
             : needs_group<false>(ops, count, flat, ellipses, nullptr)) &&
        detail::charge_work(pixel_work(replay.work_area().whole(), picture_pixel_work(replay.work_area().whole())));
    // The texts a whole list draws through their glyphs at any turn, for the time it is replayed.
    std::optional<detail::RepeatedTurnedTexts> turned_texts;
    if (top) turned_texts.emplace(turns_and_texts ? repeated_turned_texts(ops, strings) : std::vector<const char*>{});
    std::size_t next_ellipse = 0;
    std::vector<std::size_t> next_same_box;
    next_fills_of_same_box(ops, ellipses, next_same_box);
    // The group is pushed, and laid on the target, in the target's own space: laid under the list's
    // transformation it is carried through its inverse, which a transformation cairo still takes
    // (a scale of 1e-310) overflows, and cairo asserts as it bounds the group's pattern.
    std::uint64_t before_group = 0;
    if (grouped) {
        cairo_matrix_t matrix;
        cairo_get_matrix(cr, &matrix);
        before_group = detail::save_watched(cr);
        cairo_identity_matrix(cr);
        detail::push_group_watched(cr);
        cairo_set_matrix(cr, &matrix);
    }
    // Whether the target still holds nothing: a save or a transformation draws nothing, so a
    // piece's picture whose parts are placed by one (drawn about its own origin) lays its first
    // part on clear pixels as well.
    bool clear_yet = onto_clear;
    // Whether a layer has held the target drawn on (see `LayerReplay::leave_drawn_on`).
    bool held_drawn_on = false;
    // The image draws before this one belong to a run the list could not afford, drawn one by one.
    std::size_t plain_images_until = 0;

    for (std::size_t i = 0; i < count; ++i) {
        // Once the list has spent what it may ask for, its rest draws nothing.
        if (!replay.charge(work::kRecord)) break;
        DrawRecord record = read_record(ops, i);
        if (record.code == kLayer && !flat) {
            // The layer runs to its own end: the layers within it open and close inside it.
            // Only each record's code is read on the way (and a clip's kind): a jewel's layer runs
            // to a hundred records, and every layer of every frame is walked so.
            std::size_t end = i + 1;
            std::size_t taken = 0;
            std::size_t nested = 0;
            for (std::size_t depth = 0; end < count; ++end) {
                const double* words = ops.data() + end * DrawList::kRecordWords;
                const std::int32_t code = qel::saturating_cast<std::int32_t>(words[0]);
                if (code == kLayerEnd) {
                    if (depth == 0) break;
                    --depth;
                } else if (code == kLayer) {
                    ++depth;
                    ++nested;
                }
                if (code == kClip ? takes_string(read_record(ops, end)) : code_takes_string(code)) ++taken;
            }
            const std::size_t first = std::min(replay.string_cursor(), strings.size());
            const std::span<const std::string> body_strings =
                strings.subspan(first, std::min(taken, strings.size() - first));
            const std::span<const double> body =
                ops.subspan((i + 1) * DrawList::kRecordWords, (end - i - 1) * DrawList::kRecordWords);
            replay.skip_strings(taken);
            const std::uint64_t form = next_form < forms.size() ? forms[next_form] : 0;
            const std::size_t forms_from = std::min(next_form + 1, forms.size());
            const std::span<const std::uint64_t> body_forms =
                forms.subspan(forms_from, std::min(nested, forms.size() - forms_from));
            next_form += 1 + nested;
            if (!replay.collapsed()) {
                replay.before_layer(record);
                // Its picture is laid through the clip.
                if (const std::uint64_t cut = replay.layer_clip_work(record); cut > 0 && !replay.charge(cut)) break;
                // Only the list's first record meets the target as it was handed.
                LayerReplay::draw(cr, record, body, body_strings, scale, layers, form, body_forms, clear_yet);
                // Once held drawn on, the target stays so: nothing the list draws clears it whole.
                if (!held_drawn_on) LayerReplay::leave_drawn_on(cr);
                held_drawn_on = true;
            }
            clear_yet = false;
            i = end;
            continue;
        }
        if (record.code != kSave && record.code != kTransform) clear_yet = false;
        // Image draws one after another (a trail's sprites) are one run: each leaves out the pixels
        // a later one lays opaque over it.
        if (record.code == kDrawImage && i >= plain_images_until && !detail::ImageRun::open() &&
            replay.draws_images_plainly()) {
            std::size_t end = i + 1;
            while (end < count && qel::saturating_cast<std::int32_t>(ops[end * DrawList::kRecordWords]) == kDrawImage) {
                ++end;
            }
            // A run lays its draws knowing those after them: it is taken only where the list can
            // afford every one of them, so that the list stops at the same draw either way.
            // Each draw's charge is kept for when it is drawn: a trail's thousands of sprites were
            // reckoned twice.
            // Each written before it is read: a trail's thousands need not be cleared first.
            std::unique_ptr<std::uint64_t[]> draw_work;
            std::uint64_t run_work = 0;
            if (end - i >= kImageRunFrom) {
                draw_work.reset(new std::uint64_t[end - i]);
                run_work = replay.image_run_work(ops, i, end, draw_work.get());
            }
            if (end - i >= kImageRunFrom && affords_work(run_work)) {
                std::vector<detail::RunDraw> draws;
                std::vector<PixbufRef> images;
                draws.reserve(end - i);
                images.reserve(end - i);
                for (std::size_t k = i; k < end; ++k) {
                    const DrawRecord image = read_record(ops, k);
                    images.push_back(lookup_image_pixbuf(qel::saturating_cast<std::uint64_t>(image.image_id())));
                    const BoundingBox at = image.box();
                    draws.push_back({at.x, at.y, at.width, at.height, images.back().get(), image.image_opacity()});
                }
                cairo_matrix_t base;
                cairo_get_matrix(cr, &base);
                detail::ImageRun run(std::move(draws), base);
                for (std::size_t k = i; k < end; ++k) {
                    run.at(k - i);
                    if (k > i) replay.charge(work::kRecord);
                    replay.known_work(&draw_work[k - i]);
                    replay.record(read_record(ops, k));
                    replay.known_work(nullptr);
                }
                i = end - 1;
                continue;
            }
            // The rest of a run the list cannot afford is no more affordable a draw later (each
            // draw takes what it would have added to the run), and reckoning it again at each of
            // them was quadratic: 16,000 sprites that spend the bound were seconds of reckoning.
            plain_images_until = end;
        }
        if (record.code == kFillEllipse) {
            while (next_ellipse < ellipses.size() && ellipses[next_ellipse] <= i) ++next_ellipse;
        }
        if (record.code == kFillEllipse &&
            ellipse_filled_again(ops, i, count,
                                 !next_same_box.empty() && next_ellipse > 0 && ellipses[next_ellipse - 1] == i
                                     ? next_same_box[next_ellipse - 1]
                                     : kLookLater,
                                 std::span<const std::size_t>(ellipses).subspan(next_ellipse))) {
            {
                const detail::FlagScope filled_again(detail::drawing_context().ellipse_filled_again);
                replay.record(record);
            }
            continue;
        }
        replay.record(record);
    }
    replay.finish();

    // A layer's saves end with it, as they do with the context of its own picture: one drawn in
    // place within a group leaves the group for its caller to pop (cairo fails a pop under a save).
    if (grouped || !top) replay.unwind();
    if (grouped) {
        detail::pop_group_to_source_watched(cr);
        if (cairo_status(cr) == CAIRO_STATUS_SUCCESS) cairo_paint(cr);
        detail::restore_watched(cr, before_group);
    }
    if (top && layers != nullptr) LayerReplay::trim(*layers);
}

// The texts of the list drawn turned in three or more copies at one turn, size and font (see
// `detail::RepeatedTurnedTexts`), named by where their strings lie. The transformation is followed
// from the list's own start: the target's transformation scales alike every text of the list. Only
// a transformation turns a text: a list without one, or without texts (a board of pieces and
// sparks), has none turned and is not walked here (see `needs_group`).
std::vector<const char*> repeated_turned_texts(std::span<const double> ops, std::span<const std::string> strings) {
    constexpr std::size_t kCopies = 3;
    const std::size_t count = ops.size() / DrawList::kRecordWords;
    std::vector<cairo_matrix_t> saved;
    cairo_matrix_t current;
    cairo_matrix_init_identity(&current);
    std::size_t next_string = 0;
    std::optional<std::pair<std::string_view, DrawRecord>> style;
    // Each turned text's font, size and turn, as bytes, with the texts drawn so.
    std::unordered_map<std::string, std::vector<const char*>> copies;
    for (std::size_t i = 0; i < count; ++i) {
        // Most records are passed over on their code alone: the walk covers every record of the
        // list, those within layers too.
        const std::int32_t code = qel::saturating_cast<std::int32_t>(ops[i * DrawList::kRecordWords]);
        if (code != kDrawText && code != kSetTextStyle && code != kTransform && code != kClip) {
            if (code_takes_string(code)) ++next_string;
            if (code != kSave && code != kLayer && code != kRestore && code != kLayerEnd) {
                style.reset();
                continue;
            }
        }
        const DrawRecord record = read_record(ops, i);
        std::string_view string;
        if (code == kClip ? takes_string(record) : code_takes_string(code)) {
            const std::size_t index = next_string++;
            if (index < strings.size()) string = strings[index];
        }
        if (record.code != kDrawText && record.code != kSetTextStyle) style.reset();
        switch (record.code) {
            case kSave:
            case kLayer:
                saved.push_back(current);
                break;
            case kRestore:
            case kLayerEnd:
                if (!saved.empty()) {
                    current = saved.back();
                    saved.pop_back();
                }
                break;
            case kTransform: {
                cairo_matrix_t by;
                cairo_matrix_init(&by, record.a1, record.a2, record.a3, record.a4, record.a5, record.a6);
                cairo_matrix_multiply(&current, &by, &current);
                break;
            }
            case kSetTextStyle:
                style.emplace(string, record);
                break;
            case kDrawText:
                if ((current.xy != 0 || current.yx != 0) && !string.empty()) {
                    std::string key(string);
                    key.push_back('\0');
                    const double shape[] = {record.text_size(),
                                            current.xx,
                                            current.yx,
                                            current.xy,
                                            current.yy,
                                            style ? style->second.font_weight() : -1.0,
                                            style ? style->second.italic_word() : -1.0};
                    key.append(reinterpret_cast<const char*>(shape), sizeof shape);
                    if (style) key.append(style->first);
                    copies[std::move(key)].push_back(string.data());
                }
                style.reset();
                break;
            default:
                break;
        }
    }
    std::vector<const char*> repeated;
    for (const auto& [key, texts] : copies) {
        if (texts.size() >= kCopies) repeated.insert(repeated.end(), texts.begin(), texts.end());
    }
    return repeated;
}

}  // namespace

bool detail::charge_work_past_room(std::uint64_t units) {
    ListWorkMeter& meter = drawing_context().work;
    if (meter.lists == 0) return true;
    if (meter.spent) return false;
    if (units <= meter.room) {
        meter.room -= units;
        return true;
    }
    const std::uint64_t charged = meter.bound - meter.room;
    meter.charged = units > UINT64_MAX - charged ? UINT64_MAX : charged + units;
    meter.room = 0;
    meter.spent = true;
    static std::atomic<bool> logged{false};
    if (!logged.exchange(true)) {
        QEL_LOG_WARN("qel_raster",
                     "a draw list asked for more work than a frame may take ({} units): the rest of it is drawn as "
                     "nothing",
                     meter.bound);
    }
    return false;
}

ListWork last_list_work() {
    const detail::ListWorkMeter& meter = detail::drawing_context().work;
    return {meter.spent ? meter.charged : meter.bound - meter.room, meter.spent, meter.bound};
}

void replay_draw_list(cairo_t* cr, std::span<const double> ops, std::span<const std::string> strings, double scale) {
    replay_draw_list(cr, ops, strings, scale, nullptr);
}

void replay_draw_list(cairo_t* cr, std::span<const double> ops, std::span<const std::string> strings, double scale,
                      LayerCache* layers) {
    replay_draw_list(cr, ops, strings, scale, layers, {});
}

void replay_draw_list(cairo_t* cr, std::span<const double> ops, std::span<const std::string> strings, double scale,
                      LayerCache* layers, std::span<const std::uint64_t> forms) {
    const MeteredList metered(cr);
    if (layers != nullptr) LayerReplay::meet_target(*layers, cairo_get_target(cr));
    const detail::ClipWatch watch;
    detail::ReplayImages images(layers != nullptr);
    replay_records(cr, ops, strings, scale, layers, true, forms);
}

}  // namespace qel_raster
