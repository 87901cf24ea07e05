// Lists that ask more of the replay than a frame may take: layers nested thousands deep, and lists
// whose work runs past the bound. Each is drawn as the canvas's rules say, within the bound, and the
// same whether its layers are drawn or shown from what a canvas kept of them: every replay of a list
// after the first equals the first, to the byte.

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "canvas_fixture.hpp"

namespace qel_raster {
namespace work_lists {
namespace {

using testing::Canvas;
using testing::ListBuilder;
using Op = qel_spec::DrawOp;

std::vector<unsigned char> pixels_of(const Canvas& canvas) {
    cairo_surface_flush(canvas.surface());
    const unsigned char* data = cairo_image_surface_get_data(canvas.surface());
    return {data, data + static_cast<std::size_t>(cairo_image_surface_get_stride(canvas.surface())) *
                             static_cast<std::size_t>(canvas.height())};
}

// `count` layers each begun within the one before, of the bounds `bounds(depth)` (1 the outermost),
// around a red fill of (0, 0, 50, 50).
DrawList nested_layers(int count, const std::function<BoundingBox(int)>& bounds) {
    ListBuilder list;
    for (int depth = 1; depth <= count; ++depth) {
        const BoundingBox b = bounds(depth);
        list.op(Op::Layer, {b.x, b.y, b.width, b.height});
    }
    list.op(Op::FillRect, {0, 0, 50, 50, 0, 0, 0, testing::kRed});
    for (int depth = 0; depth < count; ++depth) list.op(Op::LayerEnd);
    return list;
}

// `count` records `add` writes, then a 10 × 10 blue box at (0, 0) that shows only where the list
// could afford all of them.
DrawList then_a_blue_box(int count, const std::function<void(ListBuilder&, int)>& add) {
    ListBuilder list;
    for (int i = 0; i < count; ++i) add(list, i);
    list.op(Op::FillRect, {0, 0, 10, 10, 0, 0, 0, testing::kBlue});
    return list;
}

// How a list draws, replayed as each way a canvas meets it.
struct Replays {
    Replays(int width, int height) : plain(width, height) {
        for (auto& canvas : cached) canvas = std::make_unique<Canvas>(width, height);
    }
    Canvas plain;  // without a cache of layers
    // Its first, second and third frame on a canvas that keeps its layers.
    std::array<std::unique_ptr<Canvas>, 3> cached;
    ListWork work;  // what the list was charged
    LayerCache layers;
};

void replay_each_way(Replays& replays, const DrawList& list) {
    replay_draw_list(replays.plain.cr(), list.ops, list.strings, 1);
    const ListWork plain = last_list_work();
    for (const auto& canvas : replays.cached) {
        replay_draw_list(canvas->cr(), list, 1, &replays.layers);
        EXPECT_EQ(last_list_work().spent, plain.spent);
    }
    replays.work = plain;
    const std::vector<unsigned char> first = pixels_of(replays.plain);
    for (const auto& canvas : replays.cached) EXPECT_TRUE(pixels_of(*canvas) == first) << "a frame differs";
}

struct Case {
    const char* what;
    int width, height;
    std::function<DrawList()> list;
    // What must be seen of the list's first frame, and of the canvas that kept its layers.
    std::function<void(const Replays&)> check;
};

TEST(ReplayWork, ListsAskingMoreThanAFrameMayTakeDrawWithinTheBoundAndAlikeEveryTime) {
    const std::vector<Case> cases = {
        {"a few records: drawn whole", 100, 100,
         [] { return then_a_blue_box(3, [](ListBuilder& list, int) { list.op(Op::Save); }); },
         [](const Replays& r) {
             EXPECT_FALSE(r.work.spent);
             EXPECT_GT(r.work.charged, 0u);
             EXPECT_EQ(r.plain.at(5, 5), testing::kOpaqueBlue);
         }},
        {"4,500 layers each begun within the one before: the eighth cuts, those within it are passed over", 200, 200,
         [] {
             return nested_layers(4500, [](int depth) {
                 return depth < 8    ? BoundingBox{0, 0, 200, 200}
                        : depth == 8 ? BoundingBox{0, 0, 40, 40}
                                     : BoundingBox{0, 0, 10, 10};
             });
         },
         [](const Replays& r) {
             EXPECT_FALSE(r.work.spent);
             EXPECT_EQ(r.plain.inked(), 40 * 40);
             EXPECT_EQ(r.plain.at(39, 39), testing::kOpaqueRed);
             // A picture for each of the eight, painted at the second frame.
             EXPECT_EQ(r.layers.size(), 8u);
             EXPECT_EQ(r.layers.repaints(), 8u);
         }},
        {"1,000 layers each begun within the one before, on 1395 × 944: eight pictures' work", 1395, 944,
         [] { return nested_layers(1000, [](int) {
                  return BoundingBox{0, 0, 1395, 944};
              }); },
         [](const Replays& r) {
             EXPECT_FALSE(r.work.spent);
             EXPECT_LT(r.work.charged, kListWorkBound / 8);
             EXPECT_EQ(r.plain.inked(), 50 * 50);
             EXPECT_EQ(r.layers.size(), 8u);
         }},
        {"eight layers each within the one before: every one kept as a picture", 120, 120,
         [] {
             ListBuilder list;
             for (int depth = 0; depth < 8; ++depth) {
                 list.op(Op::Layer, {5.0 * depth, 5.0 * depth, 120 - 10.0 * depth, 120 - 10.0 * depth});
                 list.op(Op::StrokeRect, {5.0 * depth + 1.5, 5.0 * depth + 1.5, 117 - 10.0 * depth, 117 - 10.0 * depth,
                                          0, 0, 2, 0xFF000000 + 0x1F0000 * static_cast<double>(depth)});
             }
             for (int depth = 0; depth < 8; ++depth) list.op(Op::LayerEnd);
             return list.build();
         },
         [](const Replays& r) {
             EXPECT_FALSE(r.work.spent);
             EXPECT_GT(r.plain.inked(), 8 * 300);
             EXPECT_EQ(r.layers.size(), 8u);
             EXPECT_EQ(r.layers.repaints(), 8u);
         }},
        {"200,000 saves: records alone spend it", 100, 100,
         [] { return then_a_blue_box(200000, [](ListBuilder& list, int) { list.op(Op::Save); }); },
         [](const Replays& r) {
             EXPECT_TRUE(r.work.spent);
             EXPECT_GT(r.work.charged, kListWorkBound);
             EXPECT_EQ(r.plain.inked(), 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Replays replays(c.width, c.height);
        const DrawList list = c.list();
        replay_each_way(replays, list);
        // The box after what spends the bound shows only where it was not spent.
        if (replays.work.spent) {
            EXPECT_NE(replays.plain.at(5, 5), testing::kOpaqueBlue);
        }
        c.check(replays);
    }
}

}  // namespace
}  // namespace work_lists
}  // namespace qel_raster
