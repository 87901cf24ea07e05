// Layers kept by a canvas between replays: a layer shown from its kept picture looks as the same
// layer drawn in place, is painted anew whenever anything it was drawn from changed, and shows
// nothing outside its bounds.

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "canvas_fixture.hpp"
#include "image_sampling.hpp"
#include "qel_pieces/canvas.hpp"
#include "qel_spec/lower.hpp"
#include "qel_raster/image_lookup.hpp"

namespace qel_raster {
namespace {

namespace canvas = qel_pieces::canvas;
using testing::Canvas;
using testing::Pixel;

canvas::CanvasTextStyle text_style(canvas::Rgba colour, double size) {
    canvas::CanvasTextStyle style;
    style.color = canvas::Color::literal(colour);
    style.size = size;
    return style;
}

// A part with what costs most to draw: a gradient, a translucent stroke, a text and a clipped path.
void draw_scene(canvas::Painter& painter, const std::string& label, canvas::Rgba felt, double shift) {
    canvas::save(painter);
    canvas::transform(painter, 1, 0, 0, 1, shift, 0);
    canvas::begin_layer(painter, {0, 0, 120, 90});
    canvas::fill(painter, canvas::Shape::rounded_rect(9, 4, 4, 112, 82), felt);
    canvas::fill(painter, canvas::Shape::ellipse(20, 14, 40, 40),
                 canvas::RadialGradient{.stops = {{0, canvas::Color::literal(canvas::Rgba{1, 1, 1, 0.8})},
                                                  {1, canvas::Color::literal(canvas::Rgba{0, 0, 0, 0.4})}},
                                        .center_x = 0.3,
                                        .center_y = 0.3,
                                        .radius = 0.7});
    canvas::stroke(painter, canvas::Shape::line(10, 80, 110, 20), canvas::Rgba{1, 0.8, 0.2, 0.5},
                   canvas::stroke_style(5, canvas::LineCap::Round));
    canvas::save(painter);
    canvas::clip(painter, canvas::Shape::ellipse(60, 30, 50, 50));
    canvas::fill(painter, canvas::Shape::path(canvas::Path{}.move_to(60, 30).line_to(110, 40).line_to(70, 85).close()),
                 canvas::Rgba{0.1, 0.2, 0.9, 0.7});
    canvas::restore(painter);
    canvas::draw_text(painter, label, text_style(canvas::Rgba{1, 1, 1, 1}, 14), 64, 58);
    canvas::end_layer(painter);
    canvas::restore(painter);
    // What follows the layer, with a string of its own: the layer's strings are not taken from it.
    canvas::draw_text(painter, "after", text_style(canvas::Rgba{1, 0, 0, 1}, 12), 4, 100);
}

DrawList scene(const std::string& label = "12", canvas::Rgba felt = canvas::rgb(26, 120, 108), double shift = 0) {
    canvas::Painter painter;
    draw_scene(painter, label, felt, shift);
    return qel_spec::lower_canvas(painter.commands);
}

// The same list with the layer's opening and closing records left out.
DrawList without_layer_marks(const DrawList& list) {
    DrawList plain;
    plain.strings = list.strings;
    for (std::size_t i = 0; i < list.record_count(); ++i) {
        const double code = list.ops[i * DrawList::kRecordWords];
        if (code == 26 || code == 27) continue;
        plain.ops.insert(plain.ops.end(), list.ops.begin() + static_cast<std::ptrdiff_t>(i * DrawList::kRecordWords),
                         list.ops.begin() + static_cast<std::ptrdiff_t>((i + 1) * DrawList::kRecordWords));
    }
    return plain;
}

// The largest difference of one channel between two canvases of one size.
int largest_difference(const Canvas& a, const Canvas& b) {
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const Pixel p = a.at(x, y), q = b.at(x, y);
            largest =
                std::max({largest, std::abs(p.a - q.a), std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
        }
    }
    return largest;
}

void replay_cached(Canvas& canvas, const DrawList& list, LayerCache& layers, double scale = 1) {
    cairo_save(canvas.cr());
    cairo_set_operator(canvas.cr(), CAIRO_OPERATOR_CLEAR);
    cairo_paint(canvas.cr());
    cairo_restore(canvas.cr());
    replay_draw_list(canvas.cr(), list.ops, list.strings, scale, &layers);
    cairo_surface_flush(canvas.surface());
}

// The scene's layer, its records unchanged, drawn scaled by `scale` and moved to (x, y).
DrawList placed_scene(double x, double y, double scale = 1) {
    canvas::Painter painter;
    canvas::save(painter);
    canvas::transform(painter, scale, 0, 0, scale, x, y);
    draw_scene(painter, "12", canvas::rgb(26, 120, 108), 0);
    canvas::restore(painter);
    return qel_spec::lower_canvas(painter.commands);
}

TEST(ReplayLayers, AKeptLayerShowsAsTheLayerDrawnInPlaceAndAsTheListWithoutLayers) {
    const DrawList list = scene();
    Canvas plain(130, 110), in_place(130, 110), first(130, 110), second(130, 110), again(130, 110);
    plain.replay(without_layer_marks(list));
    in_place.replay(list);
    LayerCache layers;
    // The first list draws the layer in place; the second, which brings it unchanged, paints its
    // picture; the third shows that picture as it is.
    replay_cached(first, list, layers);
    EXPECT_EQ(layers.repaints(), 0u);
    replay_cached(second, list, layers);
    replay_cached(again, list, layers);
    EXPECT_EQ(layers.repaints(), 1u);
    EXPECT_EQ(layers.size(), 1u);
    EXPECT_GT(in_place.inked(), 5000);
    // The same to the pixel whether drawn in place or shown from the picture; beside the list
    // without layers, composited once rather than mark by mark, within a step of rounding.
    EXPECT_EQ(largest_difference(in_place, first), 0);
    EXPECT_EQ(largest_difference(in_place, second), 0);
    EXPECT_EQ(largest_difference(second, again), 0);
    EXPECT_LE(largest_difference(plain, in_place), 1);
    // The text after the layer is its own red word, not a string of the layer's.
    EXPECT_GT(again.inked(0, 92, 40, 110), 20);
    EXPECT_EQ(again.at(12, 104).g, plain.at(12, 104).g);
}

TEST(ReplayLayers, ALayerIsPaintedAnewWhenAnythingItIsDrawnFromChanges) {
    struct Case {
        const char* what;
        DrawList next;
        int width, height;
        bool repaints;
    };
    const std::vector<Case> cases = {
        {"the same list", scene(), 130, 110, false},
        {"a colour inside it (a theme's)", scene("12", canvas::rgb(200, 40, 40)), 130, 110, true},
        {"a text inside it (a language's digits)", scene("١٢"), 130, 110, true},
        {"the transformation it is drawn with", scene("12", canvas::rgb(26, 120, 108), 3.5), 130, 110, true},
        {"the canvas cutting it, its picture covering it whole", scene(), 90, 110, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LayerCache layers;
        Canvas before(130, 110);
        replay_cached(before, scene(), layers);
        replay_cached(before, scene(), layers);
        ASSERT_EQ(layers.repaints(), 1u);
        // Never a stale picture: what shows is what the new list draws, in place while it is new
        // and from a picture painted anew once it stays.
        Canvas after(c.width, c.height), steady(c.width, c.height), whole(c.width, c.height);
        replay_cached(after, c.next, layers);
        replay_cached(steady, c.next, layers);
        whole.replay(c.next);
        EXPECT_EQ(layers.repaints(), c.repaints ? 2u : 1u);
        EXPECT_EQ(largest_difference(after, whole), 0);
        EXPECT_EQ(largest_difference(steady, whole), 0);
    }
}

// A layer moved by whole device pixels (a board that shakes) is its kept picture moved, also where
// the canvas's edge cuts it, as its picture covers all of it; moved by a part of a pixel, scaled,
// or brought in from mostly beyond the edge (its picture then holds only what showed), it is
// painted anew. Either way the frame is the layer drawn in place, to the pixel.
TEST(ReplayLayers, ALayerMovedByWholePixelsIsShownFromItsPictureMovedAndOtherwisePaintedAnew) {
    struct Case {
        const char* what;
        int device_scale;
        double from_x, from_y;
        double to_x, to_y, to_scale;
        bool moved_picture;
    };
    // The canvas is 160 × 130 units; the layer 120 × 90 units from where it is placed.
    const std::vector<Case> cases = {
        {"whole pixels right and down", 1, 10, 6, 17, 11, 1, true},
        {"whole pixels left and up, to the canvas's corner", 1, 10, 6, 0, 0, 1, true},
        {"a part of a pixel", 1, 10, 6, 13.5, 6, 1, false},
        {"a scale", 1, 10, 6, 10, 6, 1.25, false},
        {"to where the canvas's edge cuts it", 1, 10, 6, 50, 6, 1, true},
        {"from where the canvas's edge cut it: its picture covers it whole", 1, 50, 6, 12, 8, 1, true},
        {"from the right edge to the left one", 1, 50, 6, -10, 6, 1, true},
        {"mostly beyond the edge, its picture only what showed, then brought in", 1, 110, 6, 60, 6, 1, false},
        {"mostly beyond the edge and moved along it", 1, 110, 6, 110, 30, 1, true},
        {"half a unit at twice the scale: one whole pixel", 2, 10, 6, 10.5, 3.5, 1, true},
        {"a quarter of a unit at twice the scale", 2, 10, 6, 10.25, 6, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LayerCache layers;
        Canvas before(160, 130, c.device_scale);
        replay_cached(before, placed_scene(c.from_x, c.from_y), layers, c.device_scale);
        replay_cached(before, placed_scene(c.from_x, c.from_y), layers, c.device_scale);
        ASSERT_EQ(layers.repaints(), 1u);
        const DrawList next = placed_scene(c.to_x, c.to_y, c.to_scale);
        Canvas moved(160, 130, c.device_scale), steady(160, 130, c.device_scale), whole(160, 130, c.device_scale);
        replay_cached(moved, next, layers, c.device_scale);
        replay_cached(steady, next, layers, c.device_scale);
        whole.replay(next, c.device_scale);
        EXPECT_EQ(layers.repaints(), c.moved_picture ? 1u : 2u);
        EXPECT_GT(whole.inked(), 2000);
        EXPECT_EQ(largest_difference(moved, whole), 0);
        EXPECT_EQ(largest_difference(steady, whole), 0);
    }
}

// Copies of one layer in a single list (every card in flight showing the same back): the first is
// drawn in place, the second paints the picture the rest are shown from, all of them the same to
// the pixel as the list drawn whole; a copy at another part of a pixel is a layer of its own.
TEST(ReplayLayers, CopiesOfALayerInOneListArePaintedOnceAndShownFromThatPicture) {
    canvas::Painter painter;
    for (auto [x, y] : std::vector<std::pair<double, double>>{{0, 0}, {40, 20}, {70, 50}, {25.5, 60}, {90, 70}}) {
        canvas::save(painter);
        canvas::transform(painter, 1, 0, 0, 1, x, y);
        draw_scene(painter, "12", canvas::rgb(26, 120, 108), 0);
        canvas::restore(painter);
    }
    const DrawList list = qel_spec::lower_canvas(painter.commands);
    LayerCache layers;
    Canvas first(220, 180), again(220, 180), whole(220, 180);
    replay_cached(first, list, layers);
    EXPECT_EQ(layers.repaints(), 1u);
    EXPECT_EQ(layers.size(), 2u);
    replay_cached(again, list, layers);
    EXPECT_EQ(layers.repaints(), 2u);
    whole.replay(list);
    EXPECT_GT(whole.inked(), 20000);
    EXPECT_EQ(largest_difference(first, whole), 0);
    EXPECT_EQ(largest_difference(again, whole), 0);
}

TEST(ReplayLayers, WhatChangesOutsideALayerLeavesItsPictureAndALayerGoneIsLetGo) {
    LayerCache layers;
    Canvas target(130, 110);
    DrawList list = scene();
    replay_cached(target, list, layers);
    replay_cached(target, list, layers);
    list.strings.back() = "later";
    replay_cached(target, list, layers);
    EXPECT_EQ(layers.repaints(), 1u);
    // Gone from the lists, it stays for a few of them, then goes.
    for (std::uint64_t n = 0; n < LayerCache::kSpareLists; ++n)
        replay_cached(target, without_layer_marks(list), layers);
    EXPECT_EQ(layers.size(), 0u);
    EXPECT_EQ(layers.kept(), 1u);
    replay_cached(target, without_layer_marks(list), layers);
    EXPECT_EQ(layers.kept(), 0u);
    EXPECT_EQ(layers.bytes(), 0u);
}

// A layer that takes turns between forms (the drawn half of a trail flips with each point it
// drops) is painted once per form, from its second sight on, and then shown from its pictures
// whichever form a list brings; a form gone for longer than the cache keeps spares is drawn anew.
TEST(ReplayLayers, ALayerTakingTurnsBetweenFormsIsShownFromAPictureOfEach) {
    const std::vector<DrawList> forms = {scene(), scene("34"), scene("12", canvas::rgb(200, 40, 40))};
    LayerCache layers;
    std::vector<std::uint64_t> painted;
    auto frame = [&](std::size_t form) {
        Canvas kept(130, 110), whole(130, 110);
        replay_cached(kept, forms[form], layers);
        whole.replay(forms[form]);
        EXPECT_EQ(largest_difference(kept, whole), 0) << "form " << form;
        painted.push_back(layers.repaints());
    };
    // Each form once, then each again: a picture each; from then on, none.
    for (std::size_t form : {0, 1, 2, 0, 1, 2, 0, 2, 1, 1, 0}) frame(form);
    EXPECT_EQ(painted, (std::vector<std::uint64_t>{0, 0, 0, 1, 2, 3, 3, 3, 3, 3, 3}));
    EXPECT_EQ(layers.size(), 1u);
    EXPECT_EQ(layers.kept(), 3u);
    // Form 1 away for as many lists as spares are kept: still shown from its picture.
    for (std::uint64_t n = 1; n < LayerCache::kSpareLists; ++n) frame(0);
    frame(1);
    EXPECT_EQ(painted.back(), 3u);
    // Form 2, last seen two lists before form 1, was away longer: let go, so drawn in place and
    // then pictured anew.
    frame(2);
    frame(2);
    EXPECT_EQ(painted.back(), 4u);
}

// Layers a list brings in another order than the last one, or changed in place, are each shown
// from their own picture: what stood at a layer's place in the last list is not taken for it.
TEST(ReplayLayers, LayersComingInAnotherOrderOrChangedInPlaceShowFromTheirOwnPictures) {
    const canvas::Rgba colours[] = {canvas::rgb(200, 40, 40), canvas::rgb(40, 200, 40), canvas::rgb(40, 40, 200)};
    auto list = [&](std::vector<int> order, const std::string& label) {
        canvas::Painter painter;
        for (std::size_t at = 0; at < order.size(); ++at) {
            const int which = order[at];
            canvas::begin_layer(painter, {10.0 * which, 12.0 * which, 40, 30});
            canvas::fill(painter, canvas::Shape::rounded_rect(5, 10.0 * which, 12.0 * which, 40, 30), colours[which]);
            canvas::draw_text(painter, which == 1 ? label : "x", text_style(canvas::Rgba{1, 1, 1, 1}, 12),
                              10.0 * which + 4, 12.0 * which + 6);
            canvas::end_layer(painter);
        }
        return qel_spec::lower_canvas(painter.commands);
    };
    LayerCache layers;
    const struct {
        std::vector<int> order;
        const char* label;
    } frames[] = {{{0, 1, 2}, "a"}, {{0, 1, 2}, "a"}, {{2, 0, 1}, "a"}, {{1, 2, 0}, "b"},
                  {{0, 1, 2}, "b"}, {{0, 2}, "b"},    {{0, 1, 2}, "a"}, {{0, 1, 2}, "a"}};
    for (const auto& frame : frames) {
        const DrawList drawn = list(frame.order, frame.label);
        Canvas kept(100, 80), whole(100, 80);
        replay_cached(kept, drawn, layers);
        whole.replay(drawn);
        EXPECT_EQ(largest_difference(kept, whole), 0) << frame.order.size() << frame.label;
    }
    // Each form painted once when it came a second time: the three, then the middle one's second
    // label; the first label's picture is still kept when it comes back.
    EXPECT_EQ(layers.repaints(), 4u);
}

// One layer of `side` × `side` pixels filled with `colour`.
DrawList square(canvas::Rgba colour, double side) {
    canvas::Painter painter;
    canvas::begin_layer(painter, {0, 0, side, side});
    canvas::fill(painter, canvas::Shape::rect(0, 0, side, side), colour);
    canvas::end_layer(painter);
    return qel_spec::lower_canvas(painter.commands);
}

TEST(ReplayLayers, LayersGoneFromTheListsHoldNoMoreThanTheSpareBudgetTheOldestGoingFirst) {
    // Six layers of about 15 MiB each, shown in turn, two lists each: a budget of 64 MiB keeps the
    // last four gone (never part of one), so the oldest is painted anew on its return.
    constexpr int kSide = 2000;
    constexpr std::size_t kPicture = std::size_t{kSide} * kSide * 4;
    static_assert(LayerCache::kSpareBytes / kPicture == 4);
    std::vector<DrawList> lists;
    for (int n = 0; n < 6; ++n) lists.push_back(square(canvas::rgb(40 * n, 200, 255 - 40 * n), kSide));
    LayerCache layers;
    Canvas target(kSide, kSide);
    for (const DrawList& list : lists) {
        replay_cached(target, list, layers);
        replay_cached(target, list, layers);
        EXPECT_LE(layers.spare_bytes(), LayerCache::kSpareBytes);
    }
    EXPECT_EQ(layers.repaints(), 6u);
    EXPECT_EQ(layers.kept(), 5u) << "the one shown and four gone";
    EXPECT_GE(layers.spare_bytes(), 4 * kPicture);
    EXPECT_GE(layers.bytes(), 5 * kPicture);
    // The most recent gone layer is shown from its picture; the first one gone was let go.
    replay_cached(target, lists[4], layers);
    EXPECT_EQ(layers.repaints(), 6u);
    replay_cached(target, lists[0], layers);
    replay_cached(target, lists[0], layers);
    EXPECT_EQ(layers.repaints(), 7u);
    Canvas whole(kSide, kSide);
    whole.replay(lists[0]);
    EXPECT_EQ(largest_difference(target, whole), 0);
}

// The pixels of pictures let go serve the next pictures of about their size: such a picture shows
// nothing of what its pixels held before, and what is kept for pictures to come stays within its
// budget, the blocks kept longest going first.
TEST(ReplayLayers, APictureOnThePixelsOfOneLetGoShowsOnlyItsOwnAndThePoolKeepsItsBudget) {
    LayerCache layers;
    Canvas target(130, 110);
    const DrawList felt = square(canvas::rgb(200, 30, 40), 100);
    replay_cached(target, felt, layers);
    replay_cached(target, felt, layers);
    EXPECT_EQ(layers.repaints(), 1u);
    EXPECT_EQ(layers.pooled_bytes(), 0u);
    layers.clear();
    EXPECT_EQ(layers.pooled_bytes(), std::size_t{100} * 100 * 4);

    // A layer of the same size with little ink, painted on those pixels: the felt is gone.
    canvas::Painter painter;
    canvas::begin_layer(painter, {0, 0, 100, 100});
    canvas::fill(painter, canvas::Shape::ellipse(40, 40, 20, 20), canvas::Rgba{0.1, 0.6, 0.9, 0.5});
    canvas::end_layer(painter);
    const DrawList disc = qel_spec::lower_canvas(painter.commands);
    replay_cached(target, disc, layers);
    replay_cached(target, disc, layers);
    EXPECT_EQ(layers.repaints(), 2u);
    EXPECT_EQ(layers.pooled_bytes(), 0u) << "the block was taken";
    Canvas whole(130, 110);
    whole.replay(disc);
    EXPECT_EQ(largest_difference(target, whole), 0);
    EXPECT_EQ(target.at(5, 5).a, 0);

    // Pictures of 1 MiB each, more than the pool holds, all let go.
    Canvas large(540, 540);
    for (int n = 0; n < 12; ++n) {
        const DrawList list = square(canvas::rgb(20 * n, 90, 90), 512 + n);
        replay_cached(large, list, layers);
        replay_cached(large, list, layers);
    }
    layers.clear();
    EXPECT_LE(layers.pooled_bytes(), LayerCache::kPooledBytes);
    EXPECT_GT(layers.pooled_bytes(), LayerCache::kPooledBytes - (std::size_t{2} << 20));
    // The last let go is among those kept: a picture of its size is painted without new pixels.
    const std::size_t pooled = layers.pooled_bytes();
    const DrawList last = square(canvas::rgb(9, 9, 9), 523);
    replay_cached(large, last, layers);
    replay_cached(large, last, layers);
    EXPECT_LT(layers.pooled_bytes(), pooled);
}

// The scene's layer in motion: drawn at rest where `placed_scene` puts it, shown scaled about its
// centre and moved.
DrawList scene_in_motion(canvas::LayerMotion motion, double x = 10, double y = 6) {
    canvas::Painter painter;
    canvas::save(painter);
    canvas::transform(painter, 1, 0, 0, 1, x, y);
    canvas::begin_layer(painter, {0, 0, 120, 90}, motion);
    canvas::fill(painter, canvas::Shape::rounded_rect(9, 4, 4, 112, 82), canvas::rgb(26, 120, 108));
    canvas::stroke(painter, canvas::Shape::line(10, 80, 110, 20), canvas::Rgba{1, 0.8, 0.2, 0.5},
                   canvas::stroke_style(5, canvas::LineCap::Round));
    canvas::draw_text(painter, "12", text_style(canvas::Rgba{1, 1, 1, 1}, 14), 64, 58);
    canvas::end_layer(painter);
    canvas::restore(painter);
    return qel_spec::lower_canvas(painter.commands);
}

// What a layer in motion must show, made with cairo alone: the layer at rest painted on
// transparent pixels of its own, laid on the target scaled about its centre and moved, sampled
// between pixels.
void paint_by_hand(Canvas& target, canvas::LayerMotion motion, int device_scale) {
    const DrawList rest = without_layer_marks(scene_in_motion({}));
    Canvas picture(160, 130, device_scale);
    picture.replay(rest, device_scale);
    cairo_t* cr = target.cr();
    cairo_save(cr);
    const double cx = 10 + 60, cy = 6 + 45;
    cairo_translate(cr, cx + motion.dx, cy + motion.dy);
    cairo_scale(cr, motion.scale, motion.scale);
    cairo_translate(cr, -cx, -cy);
    cairo_set_source_surface(cr, picture.surface(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
    cairo_rectangle(cr, 10, 6, 120, 90);
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_surface_flush(target.surface());
}

TEST(ReplayLayers, ALayerInMotionIsItsPictureAtRestScaledAndMovedKeptOrNot) {
    struct Case {
        const char* what;
        canvas::LayerMotion motion;
        int device_scale;
    };
    const std::vector<Case> cases = {
        {"swollen and moved by parts of a pixel", {1.08, 3.3, -2.7}, 1},
        {"shrunk", {0.6, 0, 0}, 1},
        {"moved by parts of a unit at twice the scale", {1, 0.3, 5.85}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Canvas by_hand(160, 130, c.device_scale), whole(160, 130, c.device_scale), kept(160, 130, c.device_scale);
        paint_by_hand(by_hand, c.motion, c.device_scale);
        const DrawList list = scene_in_motion(c.motion);
        whole.replay(list, c.device_scale);
        LayerCache layers;
        // Another motion first: the picture painted then serves this one.
        replay_cached(kept, scene_in_motion({0.95, -1.5, 0.25}), layers, c.device_scale);
        EXPECT_EQ(layers.repaints(), 1u) << "a layer in motion is kept at once";
        replay_cached(kept, list, layers, c.device_scale);
        EXPECT_EQ(layers.repaints(), 1u);
        EXPECT_GT(whole.inked(), 3000);
        EXPECT_EQ(largest_difference(kept, whole), 0);
        // Within a level: pixman places its samples in fixed point from where the picture lies.
        EXPECT_LE(largest_difference(whole, by_hand), 1);
    }
    // At rest again: the same picture, shown as any kept layer is, and the records of a layer
    // never in motion.
    LayerCache layers;
    Canvas kept(160, 130), whole(160, 130);
    replay_cached(kept, scene_in_motion({1.08, 3.3, -2.7}), layers);
    replay_cached(kept, scene_in_motion({}), layers);
    whole.replay(scene_in_motion({}));
    EXPECT_EQ(layers.repaints(), 1u);
    EXPECT_EQ(largest_difference(kept, whole), 0);
    const DrawList rest = scene_in_motion({});
    for (std::size_t i = 0; i < rest.record_count(); ++i) {
        const DrawRecord record = read_record(rest.ops, i);
        if (record.code == static_cast<std::int32_t>(qel_spec::DrawOp::Layer)) {
            EXPECT_EQ(record.a5, 0);
            EXPECT_EQ(record.a6, 0);
            EXPECT_EQ(record.a7, 0);
        }
    }
}

TEST(ReplayLayers, ALastingLayerIsPaintedTheFirstTimeItIsMetAndShowsAsDrawnWhole) {
    canvas::Painter painter;
    canvas::save(painter);
    canvas::transform(painter, 1, 0, 0, 1, 10, 6);
    canvas::begin_layer(painter, {0, 0, 120, 90}, {}, true);
    canvas::fill(painter, canvas::Shape::rounded_rect(9, 4, 4, 112, 82), canvas::rgb(26, 120, 108));
    canvas::draw_text(painter, "12", text_style(canvas::Rgba{1, 1, 1, 1}, 14), 64, 58);
    canvas::end_layer(painter);
    canvas::restore(painter);
    const DrawList list = qel_spec::lower_canvas(painter.commands);
    LayerCache layers;
    Canvas kept(160, 130), whole(160, 130);
    replay_cached(kept, list, layers);
    EXPECT_EQ(layers.repaints(), 1u);
    whole.replay(list);
    EXPECT_EQ(largest_difference(kept, whole), 0);
    replay_cached(kept, list, layers);
    EXPECT_EQ(layers.repaints(), 1u);
    EXPECT_EQ(largest_difference(kept, whole), 0);
    EXPECT_GT(whole.inked(), 5000);
}

// A still layer of 1,200 translucent marks between pixels, overlapping as a trail's sprites do, in
// a shade of `green`, drawn `scale` times as large from (x, 0).
void add_many_marks(canvas::Painter& painter, int green, double scale = 1, double x = 0) {
    canvas::save(painter);
    canvas::transform(painter, scale, 0, 0, scale, x, 0);
    canvas::begin_layer(painter, {0, 0, 150, 110});
    for (int i = 0; i < 1200; ++i) {
        const double mx = 3 + (i % 40) * 3.3, my = 3 + (i / 40) * 3.1;
        canvas::fill(painter, canvas::Shape::ellipse(mx, my, 9.5, 9.5),
                     canvas::Rgba{0.8, green / 255.0, (40 + i % 7) / 255.0, 0.35});
    }
    canvas::end_layer(painter);
    canvas::restore(painter);
}

// That layer with a mark after it outside the layer.
DrawList many_marks(int green) {
    canvas::Painter painter;
    add_many_marks(painter, green);
    canvas::fill(painter, canvas::Shape::rect(2, 112, 20, 6), canvas::rgb(10, 20, 200));
    return qel_spec::lower_canvas(painter.commands);
}

TEST(ReplayLayers, ALayerOfManyRecordsIsKeptWhenFirstDrawnUntilOneKeptSoGoesUnshownByTheNextList) {
    const DrawList first = many_marks(90), second = many_marks(120), third = many_marks(150), fourth = many_marks(180);
    LayerCache layers;
    Canvas kept(160, 120), whole(160, 120), plain(160, 120), fourth_whole(160, 120);
    // Drawn once, and kept from that drawing: the next list shows its picture without painting it
    // again, to the pixel as the list drawn whole and within a step of the list without layers.
    replay_cached(kept, first, layers);
    EXPECT_EQ(layers.repaints(), 1u);
    whole.replay(first);
    plain.replay(without_layer_marks(first));
    EXPECT_EQ(largest_difference(kept, whole), 0);
    EXPECT_LE(largest_difference(kept, plain), 1);
    EXPECT_GT(whole.inked(), 12000);
    replay_cached(kept, first, layers);
    EXPECT_EQ(layers.repaints(), 1u);
    EXPECT_EQ(largest_difference(kept, whole), 0);
    // The next layer is kept so too, and so is the one of the list after, which does not bring it:
    // from then on such a layer is drawn in place the first time, as any other, and painted when
    // it comes again.
    replay_cached(kept, second, layers);
    EXPECT_EQ(layers.repaints(), 2u);
    replay_cached(kept, third, layers);
    EXPECT_EQ(layers.repaints(), 3u);
    replay_cached(kept, fourth, layers);
    EXPECT_EQ(layers.repaints(), 3u);
    fourth_whole.replay(fourth);
    EXPECT_EQ(largest_difference(kept, fourth_whole), 0);
    replay_cached(kept, fourth, layers);
    EXPECT_EQ(layers.repaints(), 4u);
    EXPECT_EQ(largest_difference(kept, fourth_whole), 0);
    // A target of another size (a window resized) keeps them so again, and so does a cache cleared
    // (a theme changed).
    Canvas wider(170, 120);
    replay_cached(wider, many_marks(60), layers);
    EXPECT_EQ(layers.repaints(), 5u);
    replay_cached(wider, many_marks(60), layers);
    EXPECT_EQ(layers.repaints(), 5u);
    layers.clear();
    replay_cached(wider, many_marks(30), layers);
    EXPECT_EQ(layers.repaints(), 6u);
}

TEST(ReplayLayers, LayersOfManyRecordsKeptFromTheirFirstDrawingHoldAFewMegabytesAList) {
    // Two such layers of 2.4 MB each: the first is kept at once, the second drawn in place and
    // painted when it comes again.
    canvas::Painter painter;
    add_many_marks(painter, 90, 6);
    add_many_marks(painter, 150, 6, 905);
    const DrawList list = qel_spec::lower_canvas(painter.commands);
    LayerCache layers;
    Canvas kept(1810, 660), whole(1810, 660);
    whole.replay(list);
    replay_cached(kept, list, layers);
    EXPECT_EQ(layers.repaints(), 1u);
    EXPECT_EQ(largest_difference(kept, whole), 0);
    replay_cached(kept, list, layers);
    EXPECT_EQ(layers.repaints(), 2u);
    EXPECT_EQ(largest_difference(kept, whole), 0);
    replay_cached(kept, list, layers);
    EXPECT_EQ(layers.repaints(), 2u);
    EXPECT_EQ(largest_difference(kept, whole), 0);
}

TEST(ReplayLayers, ALayerInMotionAtNoSizeOrNowhereShowsNothingAndOnAPageIsDrawnInOutlines) {
    for (canvas::LayerMotion motion : {canvas::LayerMotion{0, 0, 0}, canvas::LayerMotion{-1, 0, 0},
                                       canvas::LayerMotion{1, std::nan(""), 0}, canvas::LayerMotion{1, 0, HUGE_VAL}}) {
        LayerCache layers;
        Canvas kept(160, 130), whole(160, 130);
        replay_cached(kept, scene_in_motion(motion), layers);
        whole.replay(scene_in_motion(motion));
        EXPECT_EQ(kept.inked(), 0);
        EXPECT_EQ(whole.inked(), 0);
    }
    // A recording surface stands for a printed page: the layer reaches it as outlines, which
    // replayed at four times the scale are sharp where a resampled picture would be blurred.
    qel::CairoSurface page(cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr));
    {
        qel::CairoContext cr(cairo_create(page.get()));
        const DrawList list = scene_in_motion({2, 0, 0});
        replay_draw_list(cr.get(), list.ops, list.strings, 1);
    }
    Canvas sharp(160 * 4, 130 * 4);
    cairo_scale(sharp.cr(), 4, 4);
    cairo_set_source_surface(sharp.cr(), page.get(), 0, 0);
    cairo_paint(sharp.cr());
    cairo_surface_flush(sharp.surface());
    // Deep inside the swollen felt (it spans x 10 − 60 … 130 + 60), opaque to the edge of a pixel.
    EXPECT_EQ(sharp.at(4 * 40, 4 * 51), (Pixel{255, 26, 120, 108}));
    int partial = 0;
    for (int x = 4 * (-50 + 70) - 40; x < 4 * (-50 + 70) + 40; ++x) {
        const int a = sharp.alpha(x, 4 * 51);
        partial += a > 0 && a < 255 ? 1 : 0;
    }
    EXPECT_LE(partial, 2) << "the felt's left edge is one outline, not a stretched raster";
}

// A layer that leaves a save open, its clip with it: on a printed page it is drawn in a group of
// its own, which its save must not outlast. The save ends with the layer, as it does on a picture,
// and the page goes on unclipped, the same on the page as on pixels.
TEST(ReplayLayers, ALayerLeavingASaveOpenEndsItWithItselfOnAPageAsOnPixels) {
    const DrawList list = testing::ListBuilder()
                              .op(qel_spec::DrawOp::Layer, {0, 0, 40, 40})
                              .op(qel_spec::DrawOp::Save)
                              .op(qel_spec::DrawOp::Clip, {0, 0, 20, 20})
                              .op(qel_spec::DrawOp::FillRect, {0, 0, 40, 40, 0, 0, 0, testing::kRed})
                              .op(qel_spec::DrawOp::LayerEnd)
                              .op(qel_spec::DrawOp::FillRect, {30, 30, 10, 10, 0, 0, 0, testing::kBlue});
    qel::CairoSurface page(cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr));
    {
        qel::CairoContext cr(cairo_create(page.get()));
        replay_draw_list(cr.get(), list.ops, list.strings, 1);
        EXPECT_EQ(cairo_status(cr.get()), CAIRO_STATUS_SUCCESS);
    }
    Canvas printed(60, 60), drawn(60, 60);
    cairo_set_source_surface(printed.cr(), page.get(), 0, 0);
    cairo_paint(printed.cr());
    cairo_surface_flush(printed.surface());
    drawn.replay(list);
    for (const Canvas* target : {&printed, &drawn}) {
        SCOPED_TRACE(target == &printed ? "on a page" : "on pixels");
        EXPECT_EQ(target->at(10, 10), testing::kOpaqueRed);
        EXPECT_EQ(target->at(25, 25), testing::kClear);
        EXPECT_EQ(target->at(35, 35), testing::kOpaqueBlue);
        EXPECT_EQ(target->inked(), 20 * 20 + 10 * 10);
    }
}

TEST(ReplayLayers, ALayerShowsNothingOutsideItsBoundsNorDoesALayerWithinItAndEndsWithAnUnclosedList) {
    canvas::Painter painter;
    canvas::begin_layer(painter, {10, 10, 20, 20});
    canvas::fill(painter, canvas::Shape::rect(0, 0, 60, 60), canvas::rgb(255, 0, 0));
    canvas::begin_layer(painter, {0, 0, 60, 60});
    canvas::fill(painter, canvas::Shape::rect(40, 40, 10, 10), canvas::rgb(0, 0, 255));
    const DrawList list = qel_spec::lower_canvas(painter.commands);
    for (bool cached : {false, true}) {
        SCOPED_TRACE(cached ? "kept" : "in place");
        LayerCache layers;
        Canvas target(60, 60);
        if (cached) {
            replay_cached(target, list, layers);
            replay_cached(target, list, layers);
            // The outer layer's picture and, within it, the inner one's.
            EXPECT_EQ(layers.repaints(), 2u);
        } else {
            target.replay(list);
        }
        EXPECT_EQ(target.inked(), 400);
        EXPECT_EQ(target.at(15, 15), testing::kOpaqueRed);
        EXPECT_EQ(target.at(45, 45), testing::kClear);
    }
}

// cairo lays a shape drawn on an image it holds to be clear as a copy, which rounds its edge pixels
// a level otherwise than laying it over. Layers that lay nothing on the pixels they cover, met in
// place the first time and shown from their kept pictures after, before a translucent shape: a
// layer holding only an empty one, a layer holding a shape far off the frame, and one holding ink
// off its own bounds; in a blend's group just pushed and at the top of a target cleared by cairo,
// with the pixel writers on and declined. Each list lays the same bytes at every replay.
TEST(ReplayLayers, ALayerThatLaysNothingLeavesWhatFollowsItLaidAlikeAtEveryReplay) {
    using qel_spec::DrawOp;
    // A grey at a quarter, whose edge pixels round apart either way.
    const double translucent = 0x40808080u;
    auto list = [&](auto&& layer_body, bool blend) {
        testing::ListBuilder list;
        // Large enough for its picture to be read in squares, which are laid only where they hold ink.
        list.op(DrawOp::Layer, {10, 0, 300, 240});
        layer_body(list);
        list.op(DrawOp::LayerEnd);
        list.op(DrawOp::FillEllipse, {10.3, 7.7, 300.6, 245.2, 0, 0, 0, translucent});
        if (blend) list.op(DrawOp::Blend, {3});
        return list.build();
    };
    const struct {
        const char* name;
        std::function<void(testing::ListBuilder&)> body;
    } bodies[] = {
        {"an empty layer within",
         [](testing::ListBuilder& b) {
             b.op(DrawOp::Layer, {40, 250, 20, 20}).op(DrawOp::LayerEnd);
         }},
        {"a shape far off the frame",
         [](testing::ListBuilder& b) {
             b.op(DrawOp::FillRect, {-5000, -5000, 10, 10, 0, 0, 0, testing::kRed});
         }},
        {"ink off its bounds",
         [](testing::ListBuilder& b) {
             b.op(DrawOp::FillRect, {10, 245, 20, 10, 0, 0, 0, testing::kBlue});
         }},
    };
    for (const auto& body : bodies) {
        for (bool blend : {true, false}) {
            for (bool writers : {true, false}) {
                SCOPED_TRACE(std::string(body.name) + (blend ? ", blended" : "") +
                             (writers ? ", writers on" : ", writers declined"));
                const bool were = detail::use_pixel_writers(writers);
                const DrawList drawn = list(body.body, blend);
                LayerCache layers;
                Canvas target(320, 260);
                replay_cached(target, drawn, layers);
                const std::vector<unsigned char> first(
                    cairo_image_surface_get_data(target.surface()),
                    cairo_image_surface_get_data(target.surface()) +
                        static_cast<std::size_t>(cairo_image_surface_get_stride(target.surface())) * 260);
                for (int time = 1; time < 3; ++time) {
                    replay_cached(target, drawn, layers);
                    EXPECT_EQ(std::memcmp(first.data(), cairo_image_surface_get_data(target.surface()), first.size()),
                              0)
                        << "replay " << time + 1;
                }
                EXPECT_GT(target.inked(), 50000);
                detail::use_pixel_writers(were);
            }
        }
    }
}

// A board's rounded edge around its pieces: what lies clear of its corners is cut by its box (a
// clip cairo cuts by at once), what reaches a corner by the rounded outline, kept or drawn in place,
// within a save inside the clip and after it; the list is the same to the pixel as one whose clip is
// laid whole at once, which a stroke beside it (none of which shows) makes it.
DrawList rounded_board(bool laid_at_once, bool moving = false) {
    canvas::Painter painter;
    canvas::fill(painter, canvas::Shape::rect(0, 0, 120, 120), canvas::rgb(0, 0, 255));
    canvas::save(painter);
    canvas::clip(painter, canvas::Shape::rounded_rect(16, 10, 10, 100, 100));
    if (laid_at_once) {
        canvas::stroke(painter, canvas::Shape::line(-30, -20, -10, -20), canvas::rgb(0, 0, 0), canvas::stroke_style(1));
    }
    // A piece in the middle and a bar across it, then pieces reaching the corners.
    canvas::begin_layer(painter, {40, 40, 30, 30}, {}, true);
    canvas::fill(painter, canvas::Shape::rect(40, 40, 30, 30), canvas::Rgba{1, 0.5, 0, 0.5});
    canvas::end_layer(painter);
    canvas::fill(painter, canvas::Shape::rect(30, 75, 60, 10), canvas::rgb(0, 255, 0));
    if (moving) {
        // Pieces in motion, one clear of the corners and one carried into a corner.
        canvas::begin_layer(painter, {40, 15, 20, 20}, {0.25, 3.5, 2.25}, true);
        canvas::fill(painter, canvas::Shape::ellipse(40, 15, 20, 20), canvas::rgb(255, 0, 255));
        canvas::end_layer(painter);
        canvas::begin_layer(painter, {20, 40, 20, 20}, {0.5, -12.5, -32}, true);
        canvas::fill(painter, canvas::Shape::rect(20, 40, 20, 20), canvas::rgb(0, 255, 255));
        canvas::end_layer(painter);
    }
    // Within a save of its own, a fill over another corner lays the outline there only.
    canvas::save(painter);
    canvas::clip(painter, canvas::Shape::rect(0, 60, 120, 60));
    canvas::fill(painter, canvas::Shape::rect(80, 80, 40, 40), canvas::Rgba{1, 1, 1, 0.5});
    canvas::restore(painter);
    canvas::fill(painter, canvas::Shape::rect(80, 0, 40, 40), canvas::rgb(0, 255, 0));
    canvas::begin_layer(painter, {5, 5, 40, 40}, {}, true);
    canvas::fill(painter, canvas::Shape::rect(5, 5, 40, 40), canvas::rgb(255, 0, 0));
    canvas::end_layer(painter);
    canvas::fill(painter, canvas::Shape::polygon({{0, 90}, {40, 90}, {40, 120}, {0, 120}}), canvas::rgb(255, 255, 0));
    canvas::restore(painter);
    // Past the clip's restore nothing cuts.
    canvas::fill(painter, canvas::Shape::rect(0, 0, 8, 8), canvas::rgb(255, 255, 255));
    return qel_spec::lower_canvas(painter.commands);
}

TEST(ReplayLayers, ARoundedClipCutsWhatReachesItsCornersAsOneLaidWholeAtOnce) {
    const DrawList deferred = rounded_board(false), at_once = rounded_board(true);
    LayerCache deferred_layers, at_once_layers;
    Canvas plain(120, 120), reference(120, 120);
    plain.replay(deferred);
    reference.replay(at_once);
    EXPECT_EQ(largest_difference(plain, reference), 0);
    // Drawn in place, painted, then shown from the pictures.
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        Canvas kept(120, 120), kept_reference(120, 120);
        replay_cached(kept, deferred, deferred_layers);
        replay_cached(kept_reference, at_once, at_once_layers);
        EXPECT_EQ(largest_difference(kept, kept_reference), 0);
        EXPECT_EQ(largest_difference(kept, plain), 0);
    }
    // Each corner is cut: the red piece's, the translucent white's, the green's and the yellow's.
    for (auto [x, y] : {std::pair{11, 11}, std::pair{108, 108}, std::pair{108, 11}, std::pair{11, 108}}) {
        EXPECT_EQ(plain.at(x, y), testing::kOpaqueBlue) << x << ", " << y;
    }
    EXPECT_EQ(plain.at(25, 25), testing::kOpaqueRed);
    EXPECT_EQ(plain.at(100, 25), testing::kOpaqueGreen);
    EXPECT_EQ(plain.at(20, 100), (Pixel{255, 255, 255, 0}));
    EXPECT_EQ(plain.at(60, 80), testing::kOpaqueGreen);
    EXPECT_EQ(plain.at(2, 2), testing::kOpaqueWhite);
    EXPECT_EQ(plain.at(2, 50), testing::kOpaqueBlue);
}

// A piece in motion sampled between pixels is laid by cairo through the box as through the rounded
// outline within a few levels of rounding; one carried into a corner is cut there as by the outline.
TEST(ReplayLayers, APieceInMotionUnderARoundedClipIsCutAtItsCornersAsOneLaidWholeAtOnce) {
    const DrawList deferred = rounded_board(false, true), at_once = rounded_board(true, true);
    Canvas plain(120, 120), reference(120, 120);
    plain.replay(deferred);
    reference.replay(at_once);
    EXPECT_LE(largest_difference(plain, reference), 4);
    LayerCache deferred_layers, at_once_layers;
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        Canvas kept(120, 120), kept_reference(120, 120);
        replay_cached(kept, deferred, deferred_layers);
        replay_cached(kept_reference, at_once, at_once_layers);
        EXPECT_LE(largest_difference(kept, kept_reference), 4);
        EXPECT_EQ(kept.at(13, 13), testing::kOpaqueBlue);
    }
    EXPECT_EQ(plain.at(13, 13), testing::kOpaqueBlue);
    EXPECT_EQ(plain.at(53, 27), (Pixel{255, 255, 0, 255}));
}

// Pieces reaching past the board's edge away from its corners (one coming in over the top at rest,
// one falling in over it, one swelling past the left edge) are cut by the box as by the outline:
// past the box both cut everything, within it neither cuts. One past a corner is cut there by the
// outline.
DrawList board_with_pieces_past_its_edge(bool laid_at_once) {
    canvas::Painter painter;
    canvas::fill(painter, canvas::Shape::rect(0, 0, 120, 120), canvas::rgb(0, 0, 255));
    canvas::save(painter);
    canvas::clip(painter, canvas::Shape::rounded_rect(16, 10, 10, 100, 100));
    if (laid_at_once) {
        canvas::stroke(painter, canvas::Shape::line(-30, -20, -10, -20), canvas::rgb(0, 0, 0), canvas::stroke_style(1));
    }
    canvas::begin_layer(painter, {40, -6, 24, 24}, {}, true);
    canvas::fill(painter, canvas::Shape::ellipse(40, -6, 24, 24), canvas::Rgba{1, 0.5, 0, 0.75});
    canvas::end_layer(painter);
    canvas::begin_layer(painter, {66, 20, 20, 20}, {0.125, 0.5, -17.25}, true);
    canvas::fill(painter, canvas::Shape::ellipse(66, 20, 20, 20), canvas::rgb(255, 0, 255));
    canvas::end_layer(painter);
    canvas::begin_layer(painter, {6, 48, 20, 20}, {0.25, -3.5, 1.75}, true);
    canvas::fill(painter, canvas::Shape::rect(6, 48, 20, 20), canvas::Rgba{0, 1, 1, 0.5});
    canvas::end_layer(painter);
    canvas::begin_layer(painter, {96, 96, 20, 20}, {}, true);
    canvas::fill(painter, canvas::Shape::rect(96, 96, 20, 20), canvas::rgb(255, 255, 0));
    canvas::end_layer(painter);
    canvas::restore(painter);
    return qel_spec::lower_canvas(painter.commands);
}

TEST(ReplayLayers, PiecesPastARoundedClipsEdgeAwayFromItsCornersAreCutAsByTheOutline) {
    const DrawList deferred = board_with_pieces_past_its_edge(false);
    const DrawList at_once = board_with_pieces_past_its_edge(true);
    Canvas plain(120, 120), reference(120, 120);
    plain.replay(deferred);
    reference.replay(at_once);
    // Pieces in motion are sampled by cairo through the box as through the outline within a few
    // levels of rounding (see above); those at rest are the same to the pixel.
    EXPECT_LE(largest_difference(plain, reference), 4);
    LayerCache deferred_layers, at_once_layers;
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        Canvas kept(120, 120), kept_reference(120, 120);
        replay_cached(kept, deferred, deferred_layers);
        replay_cached(kept_reference, at_once, at_once_layers);
        EXPECT_LE(largest_difference(kept, kept_reference), 4);
        // Past the box nothing shows; the piece at rest over the top edge is the outline's to the pixel.
        EXPECT_EQ(kept.inked(0, 0, 120, 10), reference.inked(0, 0, 120, 10));
        for (int y = 0; y < 20; ++y) {
            for (int x = 36; x < 68; ++x) ASSERT_EQ(kept.at(x, y), kept_reference.at(x, y)) << x << ", " << y;
        }
        EXPECT_EQ(kept.at(108, 108), testing::kOpaqueBlue);
    }
    EXPECT_EQ(plain.at(52, 5), testing::kOpaqueBlue);
    EXPECT_EQ(plain.at(108, 108), testing::kOpaqueBlue);
}

// Layers within a layer: the outer one's picture is painted with them shown from their pictures,
// the same to the pixel as the list drawn whole; while it is shown they stay kept with it; when one
// of them changes, the outer one is painted anew from the other's kept picture; a layer within
// another is kept alone as well.
DrawList nested(canvas::Rgba inner_colour, canvas::Rgba outer_colour) {
    canvas::Painter painter;
    canvas::begin_layer(painter, {0, 0, 100, 80});
    canvas::fill(painter, canvas::Shape::rounded_rect(6, 2, 2, 96, 76), outer_colour);
    canvas::begin_layer(painter, {10, 10, 40, 40});
    canvas::fill(painter, canvas::Shape::ellipse(10, 10, 40, 40), canvas::Rgba{0.9, 0.8, 0.1, 0.6});
    canvas::end_layer(painter);
    canvas::begin_layer(painter, {45.5, 25.25, 40, 40});
    canvas::stroke(painter, canvas::Shape::line(46, 26, 84, 64), inner_colour,
                   canvas::stroke_style(6, canvas::LineCap::Round));
    canvas::end_layer(painter);
    canvas::end_layer(painter);
    // What follows the outer layer, with a string: neither layer takes it.
    canvas::draw_text(painter, "after", text_style(canvas::Rgba{1, 0, 0, 1}, 12), 4, 96);
    return qel_spec::lower_canvas(painter.commands);
}

TEST(ReplayLayers, ALayerOfLayersIsPaintedFromTheirPicturesKeepsThemAndIsPaintedAnewWhenOneChanges) {
    const canvas::Rgba blue{0.1, 0.3, 0.9, 0.7}, red{0.9, 0.1, 0.1, 0.7};
    const canvas::Rgba felt = canvas::rgb(26, 120, 108), dark = canvas::rgb(20, 40, 60);
    LayerCache layers;
    auto frame = [&](const DrawList& list, const char* what) {
        SCOPED_TRACE(what);
        Canvas kept(110, 110), whole(110, 110);
        replay_cached(kept, list, layers);
        whole.replay(list);
        EXPECT_GT(whole.inked(), 5000);
        EXPECT_EQ(largest_difference(kept, whole), 0);
        EXPECT_GT(kept.inked(0, 88, 40, 110), 20);
        return layers.repaints();
    };
    const DrawList first = nested(blue, felt);
    EXPECT_EQ(frame(first, "met first: drawn in place"), 0u);
    EXPECT_EQ(frame(first, "met again: the three pictures"), 3u);
    EXPECT_EQ(frame(first, "shown from the outer picture"), 3u);
    EXPECT_EQ(layers.size(), 3u);
    // The inner layers are not visited while the outer one is shown, yet they stay kept with it.
    for (std::uint64_t n = 0; n <= LayerCache::kSpareLists; ++n) frame(first, "shown on");
    EXPECT_EQ(layers.repaints(), 3u);
    EXPECT_EQ(layers.kept(), 3u);
    // One inner layer changes: the outer one is drawn anew, then painted with the unchanged inner
    // one from its picture.
    const DrawList second = nested(red, felt);
    EXPECT_EQ(frame(second, "an inner layer changed"), 3u);
    EXPECT_EQ(frame(second, "its new form met again"), 5u);
    EXPECT_EQ(frame(second, "shown"), 5u);
    // The outer layer's own drawing changes: painted anew from both inner pictures.
    const DrawList third = nested(red, dark);
    frame(third, "the outer layer changed");
    EXPECT_EQ(frame(third, "met again"), 6u);
    // Back to the first form, still kept: shown from its pictures.
    EXPECT_EQ(frame(first, "the first form again"), 6u);
    // Gone from the lists, all of them are let go together.
    for (std::uint64_t n = 0; n <= LayerCache::kSpareLists; ++n) {
        Canvas target(110, 110);
        replay_cached(target, without_layer_marks(first), layers);
    }
    EXPECT_EQ(layers.kept(), 0u);
    EXPECT_EQ(layers.bytes(), 0u);
}

// Two pieces, each a layer of layers, in the order asked: what the lowering names, and what a replay
// finds kept by those names.
struct NamedPiece {
    canvas::Rgba inner{0.1, 0.3, 0.9, 0.7};
    double corner = 6, width = 40;
};
DrawList named_pieces(const NamedPiece& first, const NamedPiece& second, bool swapped = false) {
    canvas::Painter painter;
    auto piece = [&](const NamedPiece& look, double x) {
        canvas::begin_layer(painter, {x, 0, look.width + 10, 60});
        canvas::fill(painter, canvas::Shape::rounded_rect(look.corner, x + 1, 1, look.width + 8, 58),
                     canvas::rgb(26, 120, 108));
        canvas::begin_layer(painter, {x + 5, 5, 30, 30});
        canvas::fill(painter, canvas::Shape::ellipse(x + 5, 5, 30, 30), canvas::Rgba{0.9, 0.8, 0.1, 0.6});
        canvas::end_layer(painter);
        canvas::begin_layer(painter, {x + 5.5, 20.25, 30, 30});
        canvas::stroke(painter, canvas::Shape::line(x + 6, 21, x + 34, 49), look.inner,
                       canvas::stroke_style(5, canvas::LineCap::Round));
        canvas::end_layer(painter);
        canvas::end_layer(painter);
    };
    if (swapped) {
        piece(second, 60);
        piece(first, 0);
    } else {
        piece(first, 0);
        piece(second, 60);
    }
    canvas::draw_text(painter, "after", text_style(canvas::Rgba{1, 0, 0, 1}, 12), 4, 76);
    return qel_spec::lower_canvas(painter.commands);
}

// A replay handed the lowering's numbers of the layers finds kept layers by them rather than by
// comparing records, and must show and keep just what a replay comparing them does: the same
// pixels, the same pictures painted, whatever changed in a layer, however the layers came.
TEST(ReplayLayers, LayersNamedByTheLoweringShowAndRepaintAsWhenTheirRecordsAreCompared) {
    const canvas::Rgba red{0.9, 0.1, 0.1, 0.7};
    struct Step {
        const char* what;
        NamedPiece first, second;
        bool swapped = false;
        int width = 130;
        bool rebuilt = false;  // the canvas's kept layers let go first, as a screen rebuilt lets them
    };
    const std::vector<Step> steps = {
        {"met first", {}, {}},
        {"unchanged: painted", {}, {}},
        {"unchanged: shown", {}, {}},
        {"a part's paint changed", {.inner = red}, {}},
        {"that form again", {.inner = red}, {}},
        {"the piece's own shape changed", {.inner = red, .corner = 9}, {}},
        {"that form again", {.inner = red, .corner = 9}, {}},
        {"the piece resized", {.inner = red, .corner = 9, .width = 42}, {}},
        {"that form again", {.inner = red, .corner = 9, .width = 42}, {}},
        {"the pieces in the other order", {.inner = red, .corner = 9, .width = 42}, {}, true},
        {"the canvas resized", {.inner = red, .corner = 9, .width = 42}, {}, true, 120},
        {"the screen rebuilt", {.inner = red, .corner = 9, .width = 42}, {}, true, 120, true},
        {"shown after it", {.inner = red, .corner = 9, .width = 42}, {}, true, 120},
        {"the first form, kept all along", {}, {}, false, 120},
    };
    LayerCache named, compared;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const DrawList list = named_pieces(step.first, step.second, step.swapped);
        ASSERT_EQ(list.layer_forms.size(), 6u);
        if (step.rebuilt) {
            named.clear();
            compared.clear();
        }
        Canvas by_name(step.width, 90), by_records(step.width, 90), whole(step.width, 90);
        cairo_set_operator(by_name.cr(), CAIRO_OPERATOR_CLEAR);
        cairo_paint(by_name.cr());
        cairo_set_operator(by_name.cr(), CAIRO_OPERATOR_OVER);
        replay_draw_list(by_name.cr(), list, 1, &named);
        cairo_surface_flush(by_name.surface());
        replay_cached(by_records, list, compared);
        whole.replay(list);
        EXPECT_GT(whole.inked(), 4000);
        EXPECT_EQ(largest_difference(by_name, whole), 0);
        EXPECT_EQ(largest_difference(by_records, whole), 0);
        EXPECT_EQ(named.repaints(), compared.repaints());
        EXPECT_EQ(named.size(), compared.size());
        EXPECT_EQ(named.kept(), compared.kept());
    }
    EXPECT_GT(named.repaints(), 6u);
    // Gone for longer than the spare lists keep them, then back under the numbers they had: found
    // anew, never through a layer let go.
    for (std::uint64_t n = 0; n <= LayerCache::kSpareLists; ++n) {
        Canvas target(120, 90);
        replay_draw_list(target.cr(), without_layer_marks(named_pieces({}, {})), 1, &named);
    }
    EXPECT_EQ(named.kept(), 0u);
    const std::uint64_t before = named.repaints();
    for (int n = 0; n < 3; ++n) {
        const DrawList list = named_pieces({}, {});
        Canvas by_name(120, 90), whole(120, 90);
        replay_draw_list(by_name.cr(), list, 1, &named);
        cairo_surface_flush(by_name.surface());
        whole.replay(list);
        EXPECT_EQ(largest_difference(by_name, whole), 0);
    }
    EXPECT_EQ(named.repaints(), before + 6);
}

// A piece's picture painted anew from the pictures of its parts, the first part laid on the clear
// picture and the next ones over what lies there, translucent all of them: the piece shows as the
// list drawn whole, whichever part comes first and whatever lies under the piece, and whether its
// parts are drawn in place or about an origin of their own that a save and a translation (by whole
// pixels or not) place.
TEST(ReplayLayers, APiecePaintedFromItsPartsPicturesShowsAsDrawnWholeWhicheverPartComesFirst) {
    const canvas::Rgba glow{0.9, 0.7, 0.2, 0.45}, ink{0.2, 0.4, 0.9, 0.6};
    auto piece = [&](bool part_first, double shade, canvas::Point origin) {
        canvas::Painter painter;
        // Under the piece, what the first part must not be copied over.
        canvas::fill(painter, canvas::Shape::rect(0, 0, 100, 100), canvas::Rgba{0.1, 0.6, 0.3, 0.8});
        canvas::begin_layer(painter, {5.5, 5.5, 80, 80}, {}, true);
        const bool placed = origin.x != 0 || origin.y != 0;
        if (placed) {
            canvas::save(painter);
            canvas::transform(painter, 1, 0, 0, 1, origin.x, origin.y);
        }
        const double x = -origin.x, y = -origin.y;
        auto part = [&] {
            canvas::begin_layer(painter, {x + 5.5, y + 5.5, 80, 80}, {}, true);
            canvas::fill(painter, canvas::Shape::ellipse(x + 5.5, y + 5.5, 80, 80),
                         canvas::RadialGradient{.stops = {{0, canvas::Color::literal(glow)},
                                                          {1, canvas::Color::literal(canvas::Rgba{1, 1, 1, 0})}},
                                                .center_x = 0.5,
                                                .center_y = 0.5,
                                                .radius = 0.5});
            canvas::fill(painter, canvas::Shape::ellipse(x + 25, y + 25, 40, 40), canvas::Rgba{shade, 0.2, 0.3, 0.5});
            canvas::end_layer(painter);
        };
        if (part_first) part();
        canvas::stroke(painter, canvas::Shape::line(x + 10, y + 80, x + 80, y + 10), ink,
                       canvas::stroke_style(7, canvas::LineCap::Round));
        canvas::fill(painter, canvas::Shape::rounded_rect(4, x + 30, y + 30, 30, 30),
                     canvas::Rgba{0.8, 0.8, 0.9, 0.35});
        if (!part_first) part();
        if (placed) canvas::restore(painter);
        canvas::end_layer(painter);
        return qel_spec::lower_canvas(painter.commands);
    };
    for (const canvas::Point origin : {canvas::Point{0, 0}, canvas::Point{45, 40}, canvas::Point{45.25, 40.5}}) {
        for (const bool part_first : {true, false}) {
            SCOPED_TRACE(::testing::Message() << (part_first ? "the part first" : "the part last") << ", about "
                                              << origin.x << ", " << origin.y);
            LayerCache layers;
            // Met, shown, then the part changed (the piece painted anew from its new picture), shown.
            for (const double shade : {0.2, 0.2, 0.7, 0.7}) {
                const DrawList list = piece(part_first, shade, origin);
                Canvas kept(100, 100), whole(100, 100);
                replay_draw_list(kept.cr(), list, 1, &layers);
                cairo_surface_flush(kept.surface());
                whole.replay(list);
                EXPECT_EQ(largest_difference(kept, whole), 0) << shade;
            }
            EXPECT_GE(layers.repaints(), 4u);
        }
    }
}

// Numbers that do not fit the list (fewer than its layers, or none) leave the layers without them
// to be compared record by record.
TEST(ReplayLayers, LayersBeyondTheNumbersHandedAreComparedByTheirRecords) {
    const DrawList list = named_pieces({}, {});
    for (const std::size_t handed : {std::size_t{0}, std::size_t{1}, std::size_t{4}}) {
        SCOPED_TRACE(handed);
        LayerCache layers;
        const std::span<const std::uint64_t> forms(list.layer_forms.data(), handed);
        for (int n = 0; n < 3; ++n) {
            Canvas kept(130, 90), whole(130, 90);
            replay_draw_list(kept.cr(), list.ops, list.strings, 1, &layers, forms);
            cairo_surface_flush(kept.surface());
            whole.replay(list);
            EXPECT_EQ(largest_difference(kept, whole), 0);
        }
        EXPECT_EQ(layers.repaints(), 6u);
        EXPECT_EQ(layers.size(), 6u);
    }
}

// A large layer with ink in few of its parts (a trail across an empty box): shown from its
// picture, moved by whole pixels and through a clip with soft edges, it is the layer drawn whole.
DrawList sparse_layer(double x, double y) {
    canvas::Painter painter;
    canvas::save(painter);
    canvas::clip(painter, canvas::Shape::rect(1.5, 2.25, 396.5, 290.75));
    canvas::transform(painter, 1, 0, 0, 1, x, y);
    canvas::begin_layer(painter, {0, 0, 400, 300});
    canvas::stroke(painter, canvas::Shape::line(10, 10, 390, 290), canvas::Rgba{0.2, 0.7, 0.3, 0.8},
                   canvas::stroke_style(9, canvas::LineCap::Round));
    canvas::fill(painter, canvas::Shape::ellipse(330, 20, 60, 60), canvas::Rgba{0.9, 0.2, 0.4, 0.5});
    canvas::end_layer(painter);
    canvas::restore(painter);
    return qel_spec::lower_canvas(painter.commands);
}

TEST(ReplayLayers, ALargeLayerWithInkInFewPartsIsShownAsItIsDrawnWhereverItMoves) {
    LayerCache layers;
    for (auto [x, y] : {std::pair{0.0, 0.0}, {0.0, 0.0}, {0.0, 0.0}, {3.0, -5.0}, {-40.0, 17.0}, {0.0, 0.0}}) {
        SCOPED_TRACE(::testing::Message() << "at " << x << ", " << y);
        const DrawList list = sparse_layer(x, y);
        Canvas kept(400, 300), whole(400, 300);
        replay_cached(kept, list, layers);
        whole.replay(list);
        EXPECT_GT(whole.inked(), 4000);
        EXPECT_EQ(largest_difference(kept, whole), 0);
    }
    EXPECT_EQ(layers.repaints(), 1u);
}

// A large layer opaque but for its rounded corners and a translucent mark, over stripes that show
// through them: its picture shows as it is drawn wherever it moves by whole pixels, under a clip on
// whole pixels and under one that cuts pixels.
DrawList felt_over_stripes(double x, double y, double clip_x) {
    canvas::Painter painter;
    for (int i = 0; i < 20; ++i) {
        canvas::fill(painter, canvas::Shape::rect(20.0 * i, 0, 10, 300), canvas::Rgba{0.9, 0.8 - 0.03 * i, 0.1, 1});
    }
    canvas::save(painter);
    canvas::clip(painter, canvas::Shape::rect(clip_x, 0, 400 - 2 * clip_x, 300));
    canvas::transform(painter, 1, 0, 0, 1, x, y);
    canvas::begin_layer(painter, {0, 0, 360, 260});
    canvas::fill(painter, canvas::Shape::rounded_rect(40, 0.5, 0.5, 359, 259), canvas::rgb(26, 120, 108));
    canvas::fill(painter, canvas::Shape::rect(-20, 120, 60, 30), canvas::Rgba{0.2, 0.3, 0.9, 0.5});
    canvas::end_layer(painter);
    canvas::restore(painter);
    return qel_spec::lower_canvas(painter.commands);
}

TEST(ReplayLayers, ALargeLayerOpaqueButForItsCornersShowsAsItIsDrawnOverWhatLiesBeneath) {
    for (const double clip_x : {0.0, 10.25}) {
        LayerCache layers;
        for (auto [x, y] : {std::pair{20.0, 20.0}, {20.0, 20.0}, {20.0, 20.0}, {23.0, 15.0}, {-30.0, 41.0}}) {
            SCOPED_TRACE(::testing::Message() << "at " << x << ", " << y << ", the clip from " << clip_x);
            const DrawList list = felt_over_stripes(x, y, clip_x);
            Canvas kept(400, 300), whole(400, 300);
            replay_cached(kept, list, layers);
            whole.replay(list);
            EXPECT_EQ(largest_difference(kept, whole), 0);
        }
        EXPECT_EQ(layers.repaints(), 1u);
    }
}

// A large layer over stripes whose picture is read in squares of 32 pixels, most of them blank: an
// opaque block of nine squares with a one-pixel hole over a stripe in eight of them, single pixels
// of ink in blank squares, in those cut by the picture's right and bottom edges, and a translucent
// patch. The holes and specks lie at each place of a step of eight pixels: a square misread blank
// loses its speck, one misread opaque hides the stripe under its hole.
constexpr std::array<std::pair<int, int>, 8> kHoles = {
    {{35, 40}, {49, 70}, {63, 110}, {101, 50}, {78, 90}, {120, 100}, {84, 120}, {98, 80}}};

DrawList specks_over_stripes() {
    canvas::Painter painter;
    for (int i = 0; i < 44; ++i) {
        canvas::fill(painter, canvas::Shape::rect(7.0 * i, 0, 4, 280), canvas::Rgba{0.9, 0.2 + 0.015 * i, 0.1, 1});
    }
    const canvas::Rgba ink = canvas::rgb(26, 120, 108);
    canvas::begin_layer(painter, {0, 0, 300, 270});
    for (int y = 32; y < 128; ++y) {
        int from = 32;
        for (auto [hx, hy] : kHoles) {
            if (hy != y) continue;
            canvas::fill(painter, canvas::Shape::rect(from, y, hx - from, 1), ink);
            from = hx + 1;
        }
        canvas::fill(painter, canvas::Shape::rect(from, y, 128 - from, 1), ink);
    }
    for (auto [x, y] : {std::pair{191.0, 200.0},
                        {210.0, 255.0},
                        {225.0, 180.0},
                        {165.0, 20.0},
                        {139.0, 230.0},
                        {295.0, 100.0},
                        {40.0, 265.0},
                        {299.0, 269.0}}) {
        canvas::fill(painter, canvas::Shape::rect(x, y, 1, 1), canvas::Rgba{0.1, 0.2, 0.9, 0.8});
    }
    canvas::fill(painter, canvas::Shape::rect(200, 40, 60, 50), canvas::Rgba{0.2, 0.9, 0.3, 0.5});
    canvas::end_layer(painter);
    return qel_spec::lower_canvas(painter.commands);
}

TEST(ReplayLayers, ALargeLayersPictureShowsEachSpeckAndHoleOfItsSquaresAsDrawnWhole) {
    const DrawList list = specks_over_stripes();
    Canvas whole(310, 280);
    whole.replay(list);
    LayerCache layers;
    for (int n = 0; n < 3; ++n) {
        SCOPED_TRACE(::testing::Message() << "list " << n);
        Canvas kept(310, 280);
        replay_cached(kept, list, layers);
        EXPECT_EQ(largest_difference(kept, whole), 0);
    }
    EXPECT_EQ(layers.repaints(), 1u);
    // Each hole shows the stripe beneath, which the block hides beside it.
    for (auto [x, y] : kHoles) EXPECT_NE(whole.at(x, y).r, whole.at(x - 1, y).r) << x << ", " << y;
}

// A card: opaque within its rounded corners and a translucent outline, as a layer placed at whole
// units, twice in a list and then elsewhere; over stripes, under a clip on whole pixels, one that
// cuts pixels, and one that cuts the card itself.
DrawList cards_over_stripes(double x, double y, const canvas::Rect& clip) {
    canvas::Painter painter;
    for (int i = 0; i < 20; ++i) {
        canvas::fill(painter, canvas::Shape::rect(0, 12.0 * i, 400, 6), canvas::Rgba{0.1, 0.3 + 0.03 * i, 0.8, 1});
    }
    canvas::save(painter);
    canvas::clip(painter, canvas::Shape::rect(clip.x, clip.y, clip.width, clip.height));
    for (const double dx : {0.0, 130.0}) {
        canvas::save(painter);
        canvas::transform(painter, 1, 0, 0, 1, x + dx, y);
        canvas::begin_layer(painter, {-2, -2, 104, 144});
        canvas::fill(painter, canvas::Shape::rounded_rect(9, 0, 0, 100, 140), canvas::rgb(250, 246, 236));
        canvas::stroke(painter, canvas::Shape::rounded_rect(9, 0, 0, 100, 140), canvas::Rgba{0, 0, 0, 0.4},
                       canvas::stroke_style(1.5));
        canvas::draw_text(painter, "Q", text_style(canvas::Rgba{0.8, 0.1, 0.1, 1}, 30), 50, 70);
        canvas::end_layer(painter);
        canvas::restore(painter);
    }
    canvas::restore(painter);
    return qel_spec::lower_canvas(painter.commands);
}

TEST(ReplayLayers, ACardOpaqueWithinItsCornersShowsAsItIsDrawnWhereverItLies) {
    for (const canvas::Rect clip :
         {canvas::Rect{0, 0, 400, 300}, canvas::Rect{10.25, 0, 379.5, 300}, canvas::Rect{0, 0, 400, 110}}) {
        LayerCache layers;
        for (auto [x, y] : {std::pair{20.0, 20.0}, {20.0, 20.0}, {20.0, 20.0}, {23.0, 15.0}, {-30.0, 41.0}}) {
            SCOPED_TRACE(::testing::Message()
                         << "at " << x << ", " << y << ", clipped to " << clip.width << " × " << clip.height);
            const DrawList list = cards_over_stripes(x, y, clip);
            Canvas kept(400, 300), whole(400, 300);
            replay_cached(kept, list, layers);
            whole.replay(list);
            EXPECT_EQ(largest_difference(kept, whole), 0);
        }
    }
}

TEST(ReplayLayers, ALayerAtTwiceTheScaleIsKeptAtTheTargetsPixels) {
    const DrawList list = scene();
    qel::CairoSurface kept(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 260, 220));
    qel::CairoSurface drawn(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 260, 220));
    for (cairo_surface_t* surface : {kept.get(), drawn.get()}) cairo_surface_set_device_scale(surface, 2, 2);
    LayerCache layers;
    for (int round = 0; round < 3; ++round) {
        qel::CairoContext cr(cairo_create(kept.get()));
        cairo_set_operator(cr.get(), CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr.get());
        cairo_set_operator(cr.get(), CAIRO_OPERATOR_OVER);
        replay_draw_list(cr.get(), list.ops, list.strings, 2, &layers);
    }
    {
        qel::CairoContext cr(cairo_create(drawn.get()));
        replay_draw_list(cr.get(), list.ops, list.strings, 2);
    }
    EXPECT_EQ(layers.repaints(), 1u);
    cairo_surface_flush(kept.get());
    cairo_surface_flush(drawn.get());
    const int stride = cairo_image_surface_get_stride(kept.get());
    const unsigned char* a = cairo_image_surface_get_data(kept.get());
    const unsigned char* b = cairo_image_surface_get_data(drawn.get());
    int largest = 0;
    for (int i = 0; i < stride * 220; ++i) largest = std::max(largest, std::abs(a[i] - b[i]));
    EXPECT_EQ(largest, 0);
}

TEST(ReplayLayers, ACanvassImagesAreKeptForItsNextFramesAndAnOffscreenReplaysLetGo) {
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 32, 32);
    gdk_pixbuf_fill(pixbuf, 0x3366ccff);
    const qel::ObjectRef sprite = qel::ObjectRef::adopt(pixbuf);
    const ImagePixbufLookup previous =
        set_image_pixbuf_lookup([&](std::uint64_t) { return qel::ObjectRef::retain(sprite.get()); });
    const DrawList list = testing::ListBuilder().op(22, {4, 4, 16, 16, 9, 1});
    auto references = [&] { return G_OBJECT(pixbuf)->ref_count; };
    Canvas offscreen(40, 40);
    offscreen.replay(list);
    EXPECT_EQ(offscreen.at(10, 10), (Pixel{255, 0x33, 0x66, 0xcc}));
    EXPECT_EQ(references(), 1u);
    LayerCache layers;
    Canvas shown(40, 40);
    replay_cached(shown, list, layers);
    EXPECT_EQ(shown.at(10, 10), (Pixel{255, 0x33, 0x66, 0xcc}));
    EXPECT_EQ(references(), 2u);
    set_image_pixbuf_lookup(previous);
}

}  // namespace
}  // namespace qel_raster
