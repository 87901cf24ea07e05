// What the replays on a thread keep of the shapes they drew: each memory is found again by the
// frames after the one that filled it, and once let go, the frames after meet every shape as the
// thread's first frames met them, drawing the same bytes.

#include <array>
#include <cstdint>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include "canvas_fixture.hpp"
#include "qel_pieces/canvas.hpp"
#include "qel_spec/lower.hpp"
#include "qel_raster/image_lookup.hpp"

namespace qel_raster {
namespace {

namespace canvas = qel_pieces::canvas;
using testing::Canvas;

constexpr std::uint64_t kMemorySpriteId = 7;

// A frame with a shape of each kind the replay keeps: a facet drawn twice (a polygon's coverage,
// the corners of its point list), a translucent round, a faint disc, a glow fading within its
// ellipse, a gradient filled twice over one outline, and a sprite laid at one place within a pixel
// three times.
DrawList memories_scene() {
    canvas::Painter painter;
    const canvas::Shape facet = canvas::Shape::polygon({{12.3, 10.6}, {40.2, 14.1}, {30.7, 38.9}, {15.4, 33.3}});
    canvas::fill(painter, facet, canvas::Rgba{0.9, 0.2, 0.3, 1});
    canvas::fill(painter, facet, canvas::Rgba{0.2, 0.7, 0.3, 1});
    canvas::fill(painter, canvas::Shape::ellipse(60.4, 8.2, 44, 44), canvas::Rgba{0.1, 0.4, 0.9, 0.5});
    canvas::fill(painter, canvas::Shape::ellipse(120.3, 10.7, 36, 30), canvas::Rgba{0, 0, 0, 0.2});
    canvas::fill(painter, canvas::Shape::ellipse(150.6, 60.1, 40, 40),
                 canvas::RadialGradient{.stops = {{0, canvas::Color::literal(canvas::Rgba{1, 0.9, 0.4, 0.8})},
                                                  {1, canvas::Color::literal(canvas::Rgba{1, 0.9, 0.4, 0})}},
                                        .center_x = 0.5,
                                        .center_y = 0.5,
                                        .radius = 0.5});
    const canvas::LinearGradient shade{.stops = {{0, canvas::Color::literal(canvas::Rgba{1, 1, 1, 0.9})},
                                                 {1, canvas::Color::literal(canvas::Rgba{0, 0, 0, 0.6})}},
                                       .start_x = 0,
                                       .start_y = 0,
                                       .end_x = 1,
                                       .end_y = 1};
    canvas::fill(painter, canvas::Shape::rounded_rect(7, 10.5, 70.5, 60, 40), shade);
    canvas::fill(painter, canvas::Shape::rounded_rect(7, 10.5, 70.5, 60, 40), shade);
    DrawList list = qel_spec::lower_canvas(painter.commands);
    // The sprite's records: at its own size, a quarter pixel off the grid, whole pixels apart.
    for (const double x : {80.25, 120.25, 160.25}) {
        list.ops.insert(list.ops.end(), {22, x, 110.75, 24, 24, static_cast<double>(kMemorySpriteId), 1, 0, 0});
    }
    return list;
}

using Found = std::array<std::uint64_t, 7>;

Found found_in(const DrawnShapeMemories& m) {
    return {m.polygons.found, m.point_lists.found, m.rounds.found,    m.discs.found,
            m.glows.found,    m.fills.found,       m.placements.found};
}

std::size_t held_in(const DrawnShapeMemories& m) {
    return m.polygons.kept + m.point_lists.kept + m.rounds.kept + m.discs.kept + m.glows.kept + m.fills.kept +
           m.placements.kept + m.glows_asked;
}

struct MemoryFrame {
    Found found{};  // found by this frame
    std::vector<unsigned char> pixels;
};

// Replays the scene `count` times onto a cleared canvas, as a window's frames.
std::vector<MemoryFrame> replay_frames(LayerCache& layers, int count) {
    const DrawList list = memories_scene();
    std::vector<MemoryFrame> drawn;
    for (int i = 0; i < count; ++i) {
        Canvas target(200, 150);
        const Found before = found_in(drawn_shape_memories());
        replay_draw_list(target.cr(), list, 1, &layers);
        cairo_surface_flush(target.surface());
        const Found after = found_in(drawn_shape_memories());
        MemoryFrame frame;
        for (std::size_t k = 0; k < after.size(); ++k) frame.found[k] = after[k] - before[k];
        const unsigned char* data = cairo_image_surface_get_data(target.surface());
        frame.pixels.assign(data, data + cairo_image_surface_get_stride(target.surface()) * target.height());
        drawn.push_back(std::move(frame));
    }
    return drawn;
}

TEST(DrawnShapeMemories, FramesAfterTheyAreLetGoMeetEveryShapeAsTheThreadsFirstFrames) {
    // A thread of its own: its memories start empty, as a program's first frame finds them.
    std::thread([] {
        const PixbufRef sprite = qel::ObjectRef::adopt(gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 24, 24));
        gdk_pixbuf_fill(sprite.as<GdkPixbuf>(), 0x6fbf4aff);
        const ImagePixbufLookup previous =
            set_image_pixbuf_lookup([&](std::uint64_t id) { return id == kMemorySpriteId ? sprite : PixbufRef(); });
        LayerCache layers;
        EXPECT_EQ(held_in(drawn_shape_memories()), 0u);
        const std::vector<MemoryFrame> first = replay_frames(layers, 3);
        // The scene reaches every memory: by its third frame each finds what the first ones kept.
        const char* names[] = {"polygons", "point lists", "rounds", "discs", "glows", "fills", "placements"};
        for (std::size_t k = 0; k < first[2].found.size(); ++k) {
            EXPECT_GT(first[2].found[k], first[0].found[k]) << names[k];
        }
        const DrawnShapeMemories held = drawn_shape_memories();
        EXPECT_GT(held.polygons.kept * held.point_lists.kept * held.rounds.kept * held.discs.kept * held.glows.kept *
                      held.fills.kept * held.placements.kept,
                  0u);

        // A list with a layer, whose lowering the lowering keeps, goes with them.
        canvas::Painter layered;
        canvas::begin_layer(layered, {0, 0, 20, 20}, {}, true);
        for (int i = 0; i < 6; ++i) canvas::fill(layered, canvas::Shape::rect(i, 1, 5, 5), canvas::Rgba{1, 0, 0, 1});
        canvas::end_layer(layered);
        (void)qel_spec::lower_canvas(layered.commands);
        EXPECT_GT(qel_spec::lowered_layers_kept(), 0u);

        forget_drawn_shapes();
        const DrawnShapeMemories let_go = drawn_shape_memories();
        EXPECT_EQ(held_in(let_go), 0u);
        EXPECT_EQ(qel_spec::lowered_layers_kept(), 0u);
        EXPECT_EQ(found_in(let_go), found_in(held)) << "the counts found stay";

        const std::vector<MemoryFrame> again = replay_frames(layers, 3);
        for (std::size_t i = 0; i < first.size(); ++i) {
            for (std::size_t k = 0; k < first[i].found.size(); ++k) {
                EXPECT_EQ(again[i].found[k], first[i].found[k]) << "frame " << i << ", " << names[k];
            }
            EXPECT_TRUE(again[i].pixels == first[i].pixels) << "frame " << i;
            EXPECT_TRUE(first[i].pixels == first[0].pixels) << "frame " << i << " from what was kept";
        }
        set_image_pixbuf_lookup(previous);
    }).join();
}

// Two lasting layers whose facet is one polygon in two colours, each laid about the origin and
// moved to its place by whole pixels (two jewels of one colour, their facets twinkling apart), or
// the same two facets drawn straight on the target.
DrawList facets_scene(bool in_layers) {
    canvas::Painter painter;
    const canvas::Shape facet = canvas::Shape::polygon({{2.3, 0.6}, {30.2, 4.1}, {20.7, 28.9}, {5.4, 23.3}});
    for (const auto& [x, colour] :
         {std::pair{10.0, canvas::Rgba{0.9, 0.2, 0.3, 1}}, std::pair{60.0, canvas::Rgba{0.2, 0.7, 0.3, 1}}}) {
        canvas::save(painter);
        canvas::transform(painter, 1, 0, 0, 1, x, 10);
        if (in_layers) canvas::begin_layer(painter, {0, 0, 32, 32}, {}, true);
        canvas::fill(painter, facet, colour);
        if (in_layers) canvas::end_layer(painter);
        canvas::restore(painter);
    }
    return qel_spec::lower_canvas(painter.commands);
}

TEST(DrawnShapeMemories, APolygonPaintedIntoAKeptPictureIsFoundAtItsNextMeeting) {
    std::thread([] {
        struct Drawn {
            std::uint64_t found = 0;
            std::vector<unsigned char> pixels;
        };
        auto draw = [](const DrawList& list, LayerCache* layers) {
            forget_drawn_shapes();
            Canvas target(110, 50);
            const std::uint64_t before = drawn_shape_memories().polygons.found;
            replay_draw_list(target.cr(), list, 1, layers);
            cairo_surface_flush(target.surface());
            const unsigned char* data = cairo_image_surface_get_data(target.surface());
            return Drawn{drawn_shape_memories().polygons.found - before,
                         {data, data + cairo_image_surface_get_stride(target.surface()) * target.height()}};
        };
        LayerCache layers;
        const Drawn pictured = draw(facets_scene(true), &layers);
        const Drawn straight = draw(facets_scene(false), nullptr);
        // The second picture lays the first one's coverage; on the target, a polygon is kept from
        // its second meeting, so that a spark met once is not.
        EXPECT_EQ(pictured.found, 1u);
        EXPECT_EQ(straight.found, 0u);
        EXPECT_TRUE(pictured.pixels == straight.pixels);
        // Let go with the rest: the next picture meets the polygon anew.
        LayerCache fresh;
        EXPECT_EQ(draw(facets_scene(true), &fresh).found, 1u);
    }).join();
}

// A board of pieces at rest, each an ellipse shaded by a gradient through its coverage off the
// pixel grid: the next frame fills every piece from the coverage the first made, though others were
// filled between, with the same bytes; a piece moved by a fraction of a pixel is made anew.
TEST(DrawnShapeMemories, PiecesAtRestAreShadedFromTheirKeptCoverageAtTheNextFrame) {
    std::thread([] {
        const canvas::LinearGradient shade{.stops = {{0, canvas::Color::literal(canvas::Rgba{1, 1, 1, 0.9})},
                                                     {1, canvas::Color::literal(canvas::Rgba{0.1, 0.2, 0.6, 0.7})}},
                                           .start_x = 0,
                                           .start_y = 0,
                                           .end_x = 1,
                                           .end_y = 1};
        constexpr int kPieces = 40;
        auto board = [&](double moved) {
            canvas::Painter painter;
            for (int i = 0; i < kPieces; ++i) {
                const double x = 3.3 + (i % 8) * 24.37 + (i == 0 ? moved : 0), y = 2.6 + (i / 8) * 22.41;
                canvas::fill(painter, canvas::Shape::ellipse(x, y, 19.5, 17.25), shade);
            }
            return qel_spec::lower_canvas(painter.commands);
        };
        struct Drawn {
            std::uint64_t found = 0, kept = 0;
            std::vector<unsigned char> pixels;
        };
        auto draw = [](const DrawList& list) {
            Canvas target(200, 120);
            const std::uint64_t before = drawn_shape_memories().fills.found;
            replay_draw_list(target.cr(), list.ops, list.strings, 1);
            cairo_surface_flush(target.surface());
            const unsigned char* data = cairo_image_surface_get_data(target.surface());
            const DrawnShapeMemories memories = drawn_shape_memories();
            return Drawn{memories.fills.found - before,
                         memories.fills.kept,
                         {data, data + cairo_image_surface_get_stride(target.surface()) * target.height()}};
        };
        const Drawn first = draw(board(0));
        const Drawn next = draw(board(0));
        const Drawn moved = draw(board(0.25));
        EXPECT_EQ(first.found, 0u);
        EXPECT_EQ(first.kept, std::uint64_t{kPieces});
        EXPECT_EQ(next.found, std::uint64_t{kPieces});
        EXPECT_EQ(next.kept, first.kept);
        EXPECT_TRUE(next.pixels == first.pixels);
        EXPECT_EQ(moved.found, std::uint64_t{kPieces - 1});
        EXPECT_EQ(moved.kept, first.kept + 1);
        EXPECT_FALSE(moved.pixels == first.pixels);
        forget_drawn_shapes();
        const Drawn fresh = draw(board(0));
        EXPECT_EQ(fresh.found, 0u);
        EXPECT_TRUE(fresh.pixels == first.pixels);
    }).join();
}

// A gradient's raster is found again by numbers equal to those it was kept for, a zero's sign
// included: a centre at 0 and one at -0 are the same glow, laid from the same raster with the same
// bytes, and a centre elsewhere is another.
TEST(DrawnShapeMemories, AGlowIsFoundAgainByEqualNumbersWhateverTheSignOfAZero) {
    std::thread([] {
        auto glow_at = [](double centre_x) {
            canvas::Painter painter;
            canvas::fill(
                painter, canvas::Shape::rect(20.25, 10.5, 60, 50),
                canvas::RadialGradient{.stops = {{0, canvas::Color::literal(canvas::Rgba{1, 0.8, 0.3, 0.9})},
                                                 {1, canvas::Color::literal(canvas::Rgba{0.2, 0.1, 0.6, 0.7})}},
                                       .center_x = centre_x,
                                       .center_y = 0.5,
                                       .radius = 0.8});
            return qel_spec::lower_canvas(painter.commands);
        };
        struct Case {
            double centre_x;
            std::uint64_t found;
        };
        LayerCache layers;
        std::vector<unsigned char> first;
        for (const Case& drawn : {Case{0.0, 0}, Case{-0.0, 1}, Case{0.0, 1}, Case{0.25, 0}}) {
            SCOPED_TRACE(drawn.centre_x);
            Canvas target(100, 80);
            const std::uint64_t before = drawn_shape_memories().glows.found;
            replay_draw_list(target.cr(), glow_at(drawn.centre_x), 1, &layers);
            cairo_surface_flush(target.surface());
            EXPECT_EQ(drawn_shape_memories().glows.found - before, drawn.found);
            const unsigned char* data = cairo_image_surface_get_data(target.surface());
            const std::vector<unsigned char> pixels(data, data + cairo_image_surface_get_stride(target.surface()) * 80);
            if (first.empty()) first = pixels;
            if (drawn.centre_x == 0) {
                EXPECT_EQ(pixels, first);
            }
        }
    }).join();
}

}  // namespace
}  // namespace qel_raster
