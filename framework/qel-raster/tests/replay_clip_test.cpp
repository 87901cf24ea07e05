// The clip as the shapes written straight into a target's pixels find it, through every way a list
// changes it between them.

#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <numbers>
#include <utility>

#include <gtest/gtest.h>

#include "cairo_safe.hpp"
#include "canvas_fixture.hpp"
#include "qel/cairo_handles.hpp"

namespace qel_raster {
// Named apart: the test programs compile their files in batches.
namespace clip_reads {
namespace {

using testing::ListBuilder;

constexpr int kSide = 100;

// Opaque colours, as records take them and as cairo's source takes them.
constexpr std::uint32_t kRed = 0xFFD02030u, kGreen = 0xFF30B050u, kBlue = 0xFF2040C0u, kWhite = 0xFFF0F0E0u;
constexpr std::uint32_t kGold = 0xFFC0A020u;

void set_argb(cairo_t* cr, std::uint32_t argb) {
    cairo_set_source_rgba(cr, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0,
                          (argb >> 24) / 255.0);
}

// An opaque rectangle on whole pixels, which the replay stores straight into the pixels within
// the clip it reads, and cairo's own fill of it.
ListBuilder& box(ListBuilder& list, double x, double y, double w, double h, std::uint32_t argb) {
    return list.op(0, {x, y, w, h, 0, 0, 0, static_cast<double>(argb)});
}
void fill_box(cairo_t* cr, double x, double y, double w, double h, std::uint32_t argb) {
    cairo_rectangle(cr, x, y, w, h);
    set_argb(cr, argb);
    cairo_fill(cr);
}

// Clip records: a rectangle, a rounded rectangle, an ellipse.
ListBuilder& clip(ListBuilder& list, double x, double y, double w, double h) { return list.op(17, {x, y, w, h}); }
ListBuilder& clip_rounded(ListBuilder& list, double x, double y, double w, double h, double radius) {
    return list.op(17, {x, y, w, h, radius, 1});
}
ListBuilder& clip_ellipse(ListBuilder& list, double x, double y, double w, double h) {
    return list.op(17, {x, y, w, h, 0, 2});
}
void clip_to(cairo_t* cr, double x, double y, double w, double h) {
    cairo_rectangle(cr, x, y, w, h);
    cairo_clip(cr);
}

// A layer at rest over (x, y, w, h), and its end.
ListBuilder& layer(ListBuilder& list, double x, double y, double w, double h) { return list.op(26, {x, y, w, h}); }
ListBuilder& layer_end(ListBuilder& list) { return list.op(27); }

struct Case {
    const char* name;
    std::function<void(ListBuilder&)> list;
    // The same drawing made by cairo alone.
    std::function<void(cairo_t*)> cairo;
};

// A white background under every case, so that what a shape leaves out shows.
DrawList with_background(const Case& c) {
    ListBuilder list;
    box(list, 0, 0, kSide, kSide, kWhite);
    c.list(list);
    return list;
}

qel::CairoSurface drawn_by_cairo(const Case& c) {
    qel::CairoSurface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSide, kSide));
    {
        qel::CairoContext cr(cairo_create(surface.get()));
        fill_box(cr.get(), 0, 0, kSide, kSide, kWhite);
        c.cairo(cr.get());
    }
    cairo_surface_flush(surface.get());
    return surface;
}

// Pixels that differ between a canvas and cairo's picture, and the largest difference of a channel.
std::pair<int, int> differences(const testing::Canvas& canvas, cairo_surface_t* expected) {
    int differing = 0, worst = 0;
    for (int y = 0; y < kSide; ++y) {
        const auto* a = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(canvas.surface()) +
                                                               y * cairo_image_surface_get_stride(canvas.surface()));
        const auto* b = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(expected) +
                                                               y * cairo_image_surface_get_stride(expected));
        for (int x = 0; x < kSide; ++x) {
            int most = 0;
            for (const int shift : {0, 8, 16, 24}) {
                most = std::max(most, std::abs(static_cast<int>((a[x] >> shift) & 0xFF) -
                                               static_cast<int>((b[x] >> shift) & 0xFF)));
            }
            differing += most != 0 ? 1 : 0;
            worst = std::max(worst, most);
        }
    }
    return {differing, worst};
}

// Shapes stored straight into the pixels each read the clip as it stands when they are drawn: the
// clip a list narrows with a record, the wider one a restore brings back, one cut to a curve and
// undone, a rounded clip laid as its box and then as its outline, a layer drawn between them on
// pixels of its own (in place, painted, and then shown from its kept picture), opaque layers copied
// where the clip leaves whole pixels and laid through it where it does not, the groups a list
// of blends and a layer of blends within it are drawn in, and copies drawn each under its own
// translation. Every case reads as cairo's own drawing of the same, to the byte, however many
// times the list is drawn.
TEST(ReplayClip, ShapesWrittenIntoThePixelsReadTheClipAsItStandsAfterEveryChange) {
    const Case cases[] = {
        {"a clip record between two shapes",
         [](ListBuilder& l) {
             box(l, 0, 0, 60, 60, kRed);
             clip(l, 20, 20, 50, 50);
             box(l, 10, 10, 80, 80, kBlue);
         },
         [](cairo_t* cr) {
             fill_box(cr, 0, 0, 60, 60, kRed);
             clip_to(cr, 20, 20, 50, 50);
             fill_box(cr, 10, 10, 80, 80, kBlue);
         }},
        {"a restore back to a wider clip",
         [](ListBuilder& l) {
             clip(l, 5, 5, 90, 90);
             box(l, 0, 0, 50, 100, kRed);
             l.op(8);
             clip(l, 30, 30, 20, 20);
             box(l, 0, 0, 100, 100, kBlue);
             l.op(9);
             box(l, 40, 0, 60, 100, kGreen);
         },
         [](cairo_t* cr) {
             clip_to(cr, 5, 5, 90, 90);
             fill_box(cr, 0, 0, 50, 100, kRed);
             cairo_save(cr);
             clip_to(cr, 30, 30, 20, 20);
             fill_box(cr, 0, 0, 100, 100, kBlue);
             cairo_restore(cr);
             fill_box(cr, 40, 0, 60, 100, kGreen);
         }},
        {"restores within restores, each back to its own clip",
         [](ListBuilder& l) {
             l.op(8);
             clip(l, 10, 10, 80, 80);
             l.op(8);
             clip(l, 20, 20, 60, 60);
             box(l, 0, 0, 100, 30, kRed);
             l.op(8);
             l.op(10, {1, 0, 0, 1, 3, 4});
             box(l, 0, 0, 100, 40, kBlue);
             l.op(9);
             box(l, 0, 60, 100, 40, kGreen);
             l.op(9);
             box(l, 0, 0, 15, 100, kGold);
             l.op(9);
             box(l, 90, 0, 10, 100, kRed);
         },
         [](cairo_t* cr) {
             cairo_save(cr);
             clip_to(cr, 10, 10, 80, 80);
             cairo_save(cr);
             clip_to(cr, 20, 20, 60, 60);
             fill_box(cr, 0, 0, 100, 30, kRed);
             cairo_save(cr);
             cairo_translate(cr, 3, 4);
             fill_box(cr, 0, 0, 100, 40, kBlue);
             cairo_restore(cr);
             fill_box(cr, 0, 60, 100, 40, kGreen);
             cairo_restore(cr);
             fill_box(cr, 0, 0, 15, 100, kGold);
             cairo_restore(cr);
             fill_box(cr, 90, 0, 10, 100, kRed);
         }},
        {"a clip to an ellipse and back",
         [](ListBuilder& l) {
             clip(l, 0, 0, 90, 100);
             box(l, 0, 0, 40, 40, kRed);
             l.op(8);
             clip_ellipse(l, 10, 10, 70, 60);
             box(l, 0, 0, 100, 100, kBlue);
             l.op(9);
             box(l, 50, 50, 50, 50, kGreen);
         },
         [](cairo_t* cr) {
             clip_to(cr, 0, 0, 90, 100);
             fill_box(cr, 0, 0, 40, 40, kRed);
             cairo_save(cr);
             detail::add_ellipse(cr, 10, 10, 70, 60);
             cairo_clip(cr);
             fill_box(cr, 0, 0, 100, 100, kBlue);
             cairo_restore(cr);
             fill_box(cr, 50, 50, 50, 50, kGreen);
         }},
        {"a rounded clip laid as its box, then as its outline",
         [](ListBuilder& l) {
             l.op(8);
             clip_rounded(l, 10, 10, 80, 80, 12);
             box(l, 30, 30, 40, 40, kRed);
             box(l, 0, 0, 100, 50, kBlue);
             box(l, 40, 40, 20, 20, kGreen);
             l.op(9);
             box(l, 0, 60, 100, 40, kGold);
         },
         [](cairo_t* cr) {
             cairo_save(cr);
             detail::add_rounded_rect(cr, 10, 10, 80, 80, 12);
             cairo_clip(cr);
             fill_box(cr, 30, 30, 40, 40, kRed);
             fill_box(cr, 0, 0, 100, 50, kBlue);
             fill_box(cr, 40, 40, 20, 20, kGreen);
             cairo_restore(cr);
             fill_box(cr, 0, 60, 100, 40, kGold);
         }},
        {"a layer drawn between, with a clip of its own",
         [](ListBuilder& l) {
             clip(l, 10, 10, 80, 80);
             box(l, 0, 0, 50, 50, kRed);
             layer(l, 0, 0, 100, 100);
             clip(l, 40, 40, 30, 30);
             box(l, 0, 0, 100, 100, kGreen);
             layer_end(l);
             box(l, 0, 0, 30, 100, kBlue);
             layer(l, 50, 0, 50, 100);
             box(l, 50, 0, 50, 40, kGold);
             layer_end(l);
             box(l, 60, 60, 40, 40, kRed);
         },
         [](cairo_t* cr) {
             clip_to(cr, 10, 10, 80, 80);
             fill_box(cr, 0, 0, 50, 50, kRed);
             cairo_save(cr);
             clip_to(cr, 40, 40, 30, 30);
             fill_box(cr, 0, 0, 100, 100, kGreen);
             cairo_restore(cr);
             fill_box(cr, 0, 0, 30, 100, kBlue);
             fill_box(cr, 50, 0, 50, 40, kGold);
             fill_box(cr, 60, 60, 40, 40, kRed);
         }},
        {"opaque layers before, within and after a clip to an ellipse",
         [](ListBuilder& l) {
             clip(l, 5, 5, 90, 90);
             layer(l, 0, 0, 40, 40);
             box(l, 0, 0, 40, 40, kRed);
             layer_end(l);
             l.op(8);
             clip_ellipse(l, 20, 20, 60, 60);
             layer(l, 30, 30, 40, 40);
             box(l, 30, 30, 40, 40, kBlue);
             layer_end(l);
             l.op(9);
             layer(l, 60, 0, 40, 40);
             box(l, 60, 0, 40, 40, kGreen);
             layer_end(l);
         },
         [](cairo_t* cr) {
             clip_to(cr, 5, 5, 90, 90);
             fill_box(cr, 0, 0, 40, 40, kRed);
             cairo_save(cr);
             detail::add_ellipse(cr, 20, 20, 60, 60);
             cairo_clip(cr);
             fill_box(cr, 30, 30, 40, 40, kBlue);
             cairo_restore(cr);
             fill_box(cr, 60, 0, 40, 40, kGreen);
         }},
        {"groups of blends, a layer's within the list's",
         [](ListBuilder& l) {
             clip(l, 10, 10, 80, 80);
             box(l, 0, 0, 50, 50, kRed);
             l.op(25, {6});
             box(l, 20, 20, 40, 40, kGreen);
             l.op(25, {0});
             l.op(8);
             clip(l, 30, 30, 50, 50);
             box(l, 0, 0, 100, 60, kBlue);
             layer(l, 0, 0, 100, 100);
             box(l, 0, 50, 100, 20, kGold);
             l.op(25, {1});
             box(l, 0, 60, 100, 30, kRed);
             l.op(25, {0});
             clip(l, 0, 0, 60, 100);
             box(l, 0, 75, 100, 25, kGreen);
             layer_end(l);
             box(l, 70, 0, 30, 100, kWhite);
             l.op(9);
             box(l, 0, 85, 100, 15, kBlue);
         },
         [](cairo_t* cr) {
             // The list's blends are drawn in a group of its own, the background too.
             cairo_push_group(cr);
             fill_box(cr, 0, 0, kSide, kSide, kWhite);
             clip_to(cr, 10, 10, 80, 80);
             fill_box(cr, 0, 0, 50, 50, kRed);
             cairo_set_operator(cr, CAIRO_OPERATOR_ADD);
             fill_box(cr, 20, 20, 40, 40, kGreen);
             cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
             cairo_save(cr);
             clip_to(cr, 30, 30, 50, 50);
             fill_box(cr, 0, 0, 100, 60, kBlue);
             // The layer, drawn on clear pixels of its own in a group of its own, laid over.
             cairo_push_group(cr);
             cairo_push_group(cr);
             fill_box(cr, 0, 50, 100, 20, kGold);
             cairo_set_operator(cr, CAIRO_OPERATOR_MULTIPLY);
             fill_box(cr, 0, 60, 100, 30, kRed);
             cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
             clip_to(cr, 0, 0, 60, 100);
             fill_box(cr, 0, 75, 100, 25, kGreen);
             cairo_pop_group_to_source(cr);
             cairo_paint(cr);
             cairo_pop_group_to_source(cr);
             cairo_paint(cr);
             fill_box(cr, 70, 0, 30, 100, kWhite);
             cairo_restore(cr);
             fill_box(cr, 0, 85, 100, 15, kBlue);
             cairo_pop_group_to_source(cr);
             cairo_paint(cr);
         }},
        {"copies each under its own translation, then a clip",
         [](ListBuilder& l) {
             clip(l, 5, 5, 90, 90);
             l.op(20, {3});
             l.op(21, {0, 0, 30, 10, 60, 20});
             box(l, 0, 0, 20, 20, kRed);
             clip(l, 0, 0, 70, 100);
             l.op(20, {2});
             l.op(21, {0, 50, 50, 50});
             box(l, 10, 10, 40, 30, kBlue);
         },
         [](cairo_t* cr) {
             clip_to(cr, 5, 5, 90, 90);
             for (auto [dx, dy] : {std::pair{0, 0}, std::pair{30, 10}, std::pair{60, 20}}) {
                 fill_box(cr, dx, dy, 20, 20, kRed);
             }
             clip_to(cr, 0, 0, 70, 100);
             for (auto [dx, dy] : {std::pair{0, 50}, std::pair{50, 50}}) fill_box(cr, 10 + dx, 10 + dy, 40, 30, kBlue);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DrawList list = with_background(c);
        const qel::CairoSurface expected = drawn_by_cairo(c);
        testing::Canvas plain(kSide, kSide);
        plain.replay(list);
        const auto [differing, worst] = differences(plain, expected.get());
        EXPECT_EQ(worst, 0) << differing << " pixels differ";
        // Kept layers: drawn in place, painted, then shown from their pictures.
        LayerCache layers;
        for (int frame = 0; frame < 3; ++frame) {
            testing::Canvas kept(kSide, kSide);
            replay_draw_list(kept.cr(), list.ops, list.strings, 1, &layers);
            cairo_surface_flush(kept.surface());
            const auto [kept_differing, kept_worst] = differences(kept, expected.get());
            EXPECT_EQ(kept_worst, 0) << "frame " << frame << ", " << kept_differing << " pixels differ";
        }
    }
}

}  // namespace
}  // namespace clip_reads
}  // namespace qel_raster
