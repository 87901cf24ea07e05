// Lists that ask more of the replay than a frame may take: layers nested thousands deep, and lists
// whose work runs past the bound. Each is drawn as the canvas's rules say, within the bound, and the
// same whether its layers are drawn or shown from what a canvas kept of them: every replay of a list
// after the first equals the first, to the byte and to the unit of work charged.

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "canvas_fixture.hpp"
#include "qel_raster/image_lookup.hpp"

namespace qel_raster {
namespace work_lists {
namespace {

using testing::Canvas;
using testing::ListBuilder;
using Op = qel_spec::DrawOp;

constexpr double kTranslucentRed = 0x80FF0000u;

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

// A point list of `count` corners scattered at random over the box (x0, y0)–(x1, y1), or round its
// middle in order where `round` (an outline that crosses nowhere).
std::string points_over(std::uint64_t seed, int count, double x0, double y0, double x1, double y1, bool round = false) {
    testing::Dice dice(seed);
    std::string text;
    char pair[64];
    for (int i = 0; i < count; ++i) {
        const double angle = 6.283185307179586 * i / count;
        const double x = round ? (x0 + x1) / 2 + (x1 - x0) / 2 * std::cos(angle) : dice.real(x0, x1);
        const double y = round ? (y0 + y1) / 2 + (y1 - y0) / 2 * std::sin(angle) : dice.real(y0, y1);
        std::snprintf(pair, sizeof pair, "%s%.3f,%.3f", i == 0 ? "" : " ", x, y);
        text += pair;
    }
    return text;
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
        const ListWork work = last_list_work();
        // Charged the same, to the unit, whatever the canvas kept.
        EXPECT_EQ(work.charged, plain.charged);
        EXPECT_EQ(work.spent, plain.spent);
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

// The device pixels of a 1920 × 1080 frame.
constexpr double kFramePixels = 1920.0 * 1080.0;

// Draws each case each way a canvas meets it, and checks what must be seen of it.
void draw_each_way(const std::vector<Case>& cases) {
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

TEST(ReplayWork, ListsOfLayersAskingMoreThanAFrameMayTakeDrawWithinTheBoundAndAlikeEveryTime) {
    const std::vector<Case> cases = {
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
             EXPECT_LT(r.work.charged, r.work.bound / 8);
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
        {"20,000 layers side by side, each the frame's size", 1920, 1080,
         [] {
             return then_a_blue_box(20000, [](ListBuilder& list, int i) {
                 list.op(Op::Layer, {0, 0, 1920, 1080});
                 list.op(Op::FillRect, {static_cast<double>(i % 1900), 0, 10, 10, 0, 0, 0, kTranslucentRed});
                 list.op(Op::LayerEnd);
             });
         },
         [](const Replays& r) {
             EXPECT_TRUE(r.work.spent);
             EXPECT_NE(r.plain.at(5, 5), testing::kOpaqueBlue);
         }},
    };
    draw_each_way(cases);
}

TEST(ReplayWork, ListsOfFillsAskingMoreThanAFrameMayTakeDrawWithinTheBoundAndAlikeEveryTime) {
    const std::vector<Case> cases = {
        {"20,000 fills of the whole frame: drawn until their pixels spend the bound", 1920, 1080,
         [] {
             // Each fill's colour is its number.
             return then_a_blue_box(20000, [](ListBuilder& list, int i) {
                 list.op(Op::FillRect, {0, 0, 1920, 1080, 0, 0, 0, 0xFF000000u + static_cast<double>(i)});
             });
         },
         [](const Replays& r) {
             EXPECT_TRUE(r.work.spent);
             EXPECT_GT(r.work.charged, r.work.bound);
             const testing::Pixel last = r.plain.at(5, 5);
             const double drawn = last.r * 65536.0 + last.g * 256.0 + last.b + 1;
             // A fill is charged about its pixels: the frame's worth, a little more for its edges.
             EXPECT_LE(drawn, static_cast<double>(list_work_bound(1920, 1080)) / kFramePixels);
             EXPECT_GE(drawn, static_cast<double>(r.work.bound) / (2 * kFramePixels));
         }},
        // The least bound takes nearly ten million records alone to spend: each is charged its reading.
        {"200,000 saves: each charged as a record, though none touches a pixel", 100, 100,
         [] { return then_a_blue_box(200000, [](ListBuilder& list, int) { list.op(Op::Save); }); },
         [](const Replays& r) {
             EXPECT_FALSE(r.work.spent);
             EXPECT_GE(r.work.charged, 200000u * 256);
             EXPECT_EQ(r.plain.inked(), 100);
         }},
        {"4,000 copies of a box the frame's size: the fill that asks for them draws none", 1920, 1080,
         [] {
             ListBuilder list;
             list.op(Op::Positions, {4000});
             for (int i = 0; i < 1000; ++i) list.op(Op::PositionBatch, {0.5, 0, 1, 0, 2, 0, 3, 0});
             list.op(Op::FillRect, {0, 0, 1920, 1080, 0, 0, 0, kTranslucentRed});
             return list.build();
         },
         [](const Replays& r) {
             EXPECT_TRUE(r.work.spent);
             EXPECT_EQ(r.plain.inked(0, 0, 100, 100), 0);
         }},
        {"a shadow blurred across the frame, 1,000 times", 1920, 1080,
         [] {
             return then_a_blue_box(1000, [](ListBuilder& list, int) {
                 list.op(Op::Shadow, {5, 5, 40, 0, 0, 0, 0, kTranslucentRed});
                 list.op(Op::FillRect, {0, 0, 1920, 1080, 0, 0, 0, kTranslucentRed});
             });
         },
         [](const Replays& r) { EXPECT_TRUE(r.work.spent); }},
        {"2,000 fills multiplied over what lies beneath", 1920, 1080,
         [] {
             ListBuilder list;
             list.op(Op::Blend, {1});
             for (int i = 0; i < 2000; ++i) list.op(Op::FillRect, {0.5, 0, 1920, 1080, 0, 0, 0, kTranslucentRed});
             return list.build();
         },
         [](const Replays& r) { EXPECT_TRUE(r.work.spent); }},
        {"1,000 lines across the frame in dashes a third of a unit long", 1920, 1080,
         [] {
             return then_a_blue_box(1000, [](ListBuilder& list, int) {
                 list.op(Op::StrokeStyle, {0, 0, 10, 0, 2}).text("0.15 0.15");
                 list.op(Op::Line, {0, 500, 1920, 600, 0, 0, 2, kTranslucentRed});
             });
         },
         [](const Replays& r) { EXPECT_TRUE(r.work.spent); }},
        {"20 rings 2,000 wide stroked in round-ended dashes a tenth of a unit long: the first spends the bound", 1920,
         1080,
         [] {
             return then_a_blue_box(20, [](ListBuilder& list, int) {
                 list.op(Op::StrokeStyle, {1, 2, 10, 0, 2}).text("0.05 0.1");
                 list.op(Op::StrokeEllipse, {900, 380, 360, 95, 0, 0, 2000, kTranslucentRed});
             });
         },
         [](const Replays& r) {
             EXPECT_TRUE(r.work.spent);
             EXPECT_EQ(r.plain.inked(), 0);
         }},
        {"1,000 glows across the frame", 1920, 1080,
         [] {
             return then_a_blue_box(1000, [](ListBuilder& list, int) {
                 list.op(Op::Gradient, {0.5, 0.5, 0.7, 0, 2, 1}).text("0,ffff0000 1,800000ff");
                 list.op(Op::FillEllipse, {0, 0, 1920, 1080, 0, 0, 0, testing::kWhite});
             });
         },
         [](const Replays& r) { EXPECT_TRUE(r.work.spent); }},
    };
    draw_each_way(cases);
}

TEST(ReplayWork, ListsOfPicturesAskingMoreThanAFrameMayTakeDrawWithinTheBoundAndAlikeEveryTime) {
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 320, 240);
    gdk_pixbuf_fill(pixbuf, 0x3366cc99);
    const qel::ObjectRef sprite = qel::ObjectRef::adopt(pixbuf);
    const ImagePixbufLookup previous =
        set_image_pixbuf_lookup([&](std::uint64_t) { return qel::ObjectRef::retain(sprite.get()); });
    const std::vector<Case> cases = {
        {"16,000 pictures at their own size, sampled between pixels: drawn until their pixels spend the bound", 1920,
         1080,
         [] {
             return then_a_blue_box(16000, [](ListBuilder& list, int i) {
                 list.op(Op::Image, {0.5 + 320 * (i % 6), 0.25 + 240 * (i / 6 % 4), 320, 240, 7, 1});
             });
         },
         [](const Replays& r) {
             EXPECT_TRUE(r.work.spent);
             EXPECT_GT(r.plain.inked(), 0);
         }},
        {"20,000 pictures drawn into boxes turned inside out: each costs its record alone", 1920, 1080,
         [] {
             return then_a_blue_box(20000, [](ListBuilder& list, int) {
                 list.op(Op::Image, {3729, 3800, -5775, -5775, 7, 1});
             });
         },
         [](const Replays& r) {
             EXPECT_FALSE(r.work.spent);
             EXPECT_EQ(r.plain.inked(), 100);
         }},
        {"1,000 pictures sampled across the frame", 1920, 1080,
         [] {
             return then_a_blue_box(1000, [](ListBuilder& list, int) {
                 list.op(Op::Image, {0.5, 0.25, 1920, 1080, 7, 0.8});
             });
         },
         [](const Replays& r) { EXPECT_TRUE(r.work.spent); }},
    };
    draw_each_way(cases);
    set_image_pixbuf_lookup(previous);
}

TEST(ReplayWork, ListsOfOutlinesAskingMoreThanAFrameMayTakeDrawWithinTheBoundAndAlikeEveryTime) {
    const std::vector<Case> cases = {
        {"20,000 outlines across the frame, as point lists and as paths", 1920, 1080,
         [] {
             return then_a_blue_box(20000, [](ListBuilder& list, int i) {
                 if (i % 2 == 0) {
                     list.op(Op::FillPolygon, {1, 0, 0, 0, 0, 0, 0, kTranslucentRed})
                         .text("0,0 1920.5,10 1900,1080 5,1000");
                 } else {
                     list.op(Op::FillPath, {2, 0, 0, 0, 0, 0, 0, kTranslucentRed})
                         .text("M 0 0 L 1920 10 C 1900 1080 900 1100 5 1000 Z");
                 }
             });
         },
         [](const Replays& r) { EXPECT_TRUE(r.work.spent); }},
        {"16,000 slivers reaching across the canvas to a corner 1e200 units beyond it: charged all they cross", 1920,
         1080,
         [] {
             return then_a_blue_box(16000, [](ListBuilder& list, int) {
                 list.op(Op::FillPolygon, {1, 0, 0, 0, 0, 0, 0, kTranslucentRed}).text("1920,500 -1e200,510 1920,520");
             });
         },
         [](const Replays& r) { EXPECT_TRUE(r.work.spent); }},
        // cairo cuts what is drawn under a clip it keeps as outlines by finding where their edges cross:
        // half a million times for 2,000 corners scattered at random, which took it seconds a stroke.
        {"a clip by 2,040 corners scattered at random over strokes of 2,000-corner polygons: none is drawn", 1920, 1080,
         [] {
             ListBuilder list;
             list.op(Op::Clip, {0, 0, 0, 0, 0, 4}).text(points_over(1, 2040, 460, 40, 1460, 1040));
             for (int i = 0; i < 24; ++i) {
                 list.op(Op::StrokePolygon, {1, 0, 0, 0, 0, 0, 2, kTranslucentRed})
                     .text(points_over(2 + static_cast<std::uint64_t>(i), 2000, 500, 100, 1300, 900));
             }
             return list.build();
         },
         [](const Replays& r) {
             EXPECT_TRUE(r.work.spent);
             EXPECT_EQ(r.plain.inked(), 0);
         }},
        {"a clip round 2,040 corners over strokes of 2,000 corners scattered at random: none is drawn", 1920, 1080,
         [] {
             ListBuilder list;
             list.op(Op::Clip, {0, 0, 0, 0, 0, 4}).text(points_over(1, 2040, 460, 40, 1460, 1040, true));
             for (int i = 0; i < 24; ++i) {
                 list.op(Op::StrokePolygon, {1, 0, 0, 0, 0, 0, 2, kTranslucentRed})
                     .text(points_over(2 + static_cast<std::uint64_t>(i), 2000, 500, 100, 1300, 900));
             }
             return list.build();
         },
         [](const Replays& r) {
             EXPECT_TRUE(r.work.spent);
             EXPECT_EQ(r.plain.inked(), 0);
         }},
        // cairo walks each edge of a stroke's outline over every row it spans: 2,040 corners
        // scattered at random took it 0.6 s a stroke, where their box charged 50 million units, and
        // the time grows with the corners.
        {"8,160 corners scattered over the frame stroked, as a point list and as a path: none is drawn", 1920, 1080,
         [] {
             return then_a_blue_box(4, [](ListBuilder& list, int i) {
                 const std::string corners = points_over(7 + static_cast<std::uint64_t>(i), 8160, 0, 0, 1920, 1080);
                 if (i % 2 == 0) {
                     list.op(Op::StrokePolygon, {1, 0, 0, 0, 0, 0, 1, kTranslucentRed}).text(corners);
                 } else {
                     std::string path = "M " + corners + " Z";
                     std::replace(path.begin(), path.end(), ',', ' ');
                     list.op(Op::StrokePath, {2, 0, 0, 0, 0, 0, 1, kTranslucentRed}).text(path);
                 }
             });
         },
         [](const Replays& r) {
             EXPECT_TRUE(r.work.spent);
             EXPECT_EQ(r.plain.inked(), 0);
         }},
        // cairo fills an outline in a gradient span by span, and crossing edges make a row's spans
        // many: 2,000 corners scattered at random took it 1.2 s in a radial gradient.
        {"2,040 corners scattered over the frame filled in a radial gradient, as a point list and as a path: none is "
         "drawn",
         1920, 1080,
         [] {
             return then_a_blue_box(4, [](ListBuilder& list, int i) {
                 const std::string corners = points_over(11 + static_cast<std::uint64_t>(i), 2040, 0, 0, 1920, 1080);
                 list.op(Op::Gradient, {0.5, 0.5, 0.7, 0, 1, 0}).text("0,ffff0000 1,800000ff");
                 if (i % 2 == 0) {
                     list.op(Op::FillPolygon, {1, 0, 0, 0, 0, 0, 0, testing::kWhite}).text(corners);
                 } else {
                     std::string path = "M " + corners + " Z";
                     std::replace(path.begin(), path.end(), ',', ' ');
                     list.op(Op::FillPath, {2, 0, 0, 0, 0, 0, 0, testing::kWhite}).text(path);
                 }
             });
         },
         [](const Replays& r) {
             EXPECT_TRUE(r.work.spent);
             EXPECT_EQ(r.plain.inked(), 0);
         }},
        {"500 rims of 130 corners filled in a radial gradient: every one drawn, charged its box's pixels", 1920, 1080,
         [] {
             ListBuilder list;
             for (int i = 0; i < 500; ++i) {
                 const double x = 40 + 44.0 * (i % 40), y = 40 + 44.0 * (i / 40);
                 list.op(Op::Gradient, {0.5, 0.5, 0.7, 0, 1, 0}).text("0,ffff0000 1,800000ff");
                 list.op(Op::FillPolygon, {1, 0, 0, 0, 0, 0, 0, testing::kWhite})
                     .text(points_over(0, 130, x - 20, y - 20, x + 20, y + 20, true));
             }
             return list.build();
         },
         [](const Replays& r) {
             // Some 104,000 units each, far within the bound.
             EXPECT_FALSE(r.work.spent);
             EXPECT_LT(r.work.charged, 500 * 120'000);
             EXPECT_GT(r.plain.alpha(40, 40), 0);
         }},
        {"500 corners within a 100-pixel square stroked 10 wide with round joins: charged each join's fan", 1920, 1080,
         [] {
             ListBuilder list;
             list.op(Op::StrokeStyle, {0, 1, 10}).text("");
             list.op(Op::StrokePolygon, {1, 0, 0, 0, 0, 0, 10, kTranslucentRed})
                 .text(points_over(3, 500, 800, 500, 900, 600));
             return list.build();
         },
         [](const Replays& r) {
             // Tens of milliseconds of cairo's (2,040 such corners took 0.17 s), where its box is
             // charged some 100,000 units.
             EXPECT_GT(r.work.charged, 1000 * 100'000u);
             EXPECT_GT(r.plain.alpha(850, 550), 0);
         }},
        {"2,000 rims of 16 corners stroked 2 wide: every one drawn, charged its box's pixels", 1920, 1080,
         [] {
             ListBuilder list;
             for (int i = 0; i < 2000; ++i) {
                 const double x = 20 + 44.0 * (i % 43), y = 20 + 44.0 * (i / 43 % 24);
                 list.op(Op::StrokePolygon, {1, 0, 0, 0, 0, 0, 2, kTranslucentRed})
                     .text(points_over(0, 16, x - 18, y - 18, x + 18, y + 18, true));
             }
             return list.build();
         },
         [](const Replays& r) {
             EXPECT_FALSE(r.work.spent);
             EXPECT_GT(r.plain.alpha(38, 20), 0);
         }},
        {"500 discs, each cut by a jewel's rim of 130 corners: every one drawn, for little more", 1920, 1080,
         [] {
             ListBuilder list;
             for (int i = 0; i < 500; ++i) {
                 const double x = 40 + 44.0 * (i % 40), y = 40 + 44.0 * (i / 40);
                 list.op(Op::Save);
                 list.op(Op::Clip, {0, 0, 0, 0, 0, 4}).text(points_over(0, 130, x - 20, y - 20, x + 20, y + 20, true));
                 list.op(Op::FillEllipse, {x - 21, y - 19, 42, 38, 0, 0, 0, kTranslucentRed});
                 list.op(Op::Restore);
             }
             return list.build();
         },
         [](const Replays& r) {
             EXPECT_FALSE(r.work.spent);
             EXPECT_LT(r.work.charged, r.work.bound / 8);
             EXPECT_GT(r.plain.alpha(40, 40), 0);
         }},
        {"20,000 outlines beyond the canvas: each costs its record alone", 1920, 1080,
         [] {
             return then_a_blue_box(20000, [](ListBuilder& list, int i) {
                 if (i % 2 == 0) {
                     list.op(Op::FillPolygon, {1, 0, 0, 0, 0, 0, 0, kTranslucentRed})
                         .text("-9000,0 -5000.5,10 -5000,900");
                 } else {
                     list.op(Op::FillPath, {2, 0, 0, 0, 0, 0, 0, kTranslucentRed})
                         .text("M 4000 0 L 5000 10 L 4100 900 Z");
                 }
             });
         },
         [](const Replays& r) {
             EXPECT_FALSE(r.work.spent);
             EXPECT_EQ(r.plain.inked(), 100);
         }},
    };
    draw_each_way(cases);
}

// A layer within which the list runs out shows what was drawn of it until then, in every frame, and
// no later list is shown that part from a picture: a list that affords the whole layer shows all of
// it, from the first frame that brings it on.
TEST(ReplayWork, ALayerTheListRanOutWithinIsShownWholeWhenALaterListAffordsIt) {
    // Fills of the whole frame: the bound affords about this many.
    const int affordable = static_cast<int>(static_cast<double>(list_work_bound(1920, 1080)) / kFramePixels);
    ASSERT_GT(affordable, 20);
    auto fills = [](ListBuilder& list, int count, double first_colour) {
        for (int i = 0; i < count; ++i) {
            list.op(Op::FillRect, {0, 0, 1920, 1080, 0, 0, 0, first_colour + static_cast<double>(i)});
        }
    };
    // Half as many within a layer, with a blue box last.
    auto layer = [&](ListBuilder& list) {
        list.op(Op::Layer, {0, 0, 1920, 1080});
        fills(list, affordable / 2, 0xFF100000);
        list.op(Op::FillRect, {0, 0, 10, 10, 0, 0, 0, testing::kBlue});
        list.op(Op::LayerEnd);
    };
    ListBuilder spends, affords;
    fills(spends, affordable * 3 / 4, 0xFF000000);
    layer(spends);
    layer(affords);
    const DrawList spending = spends, affording = affords;
    LayerCache layers;
    Replays cut(1920, 1080), whole(1920, 1080);
    replay_each_way(cut, spending);
    EXPECT_TRUE(cut.work.spent);
    // What was drawn of the layer: some of its own fills, not its last box.
    EXPECT_EQ(cut.plain.at(100, 100).r, 0x10);
    EXPECT_NE(cut.plain.at(5, 5), testing::kOpaqueBlue);
    // On one canvas, two frames of the list that runs out (the second paints the layer's picture as
    // far as it affords), then one that affords the layer, in turn.
    for (const auto& canvas : whole.cached) {
        replay_draw_list(canvas->cr(), spending, 1, &layers);
        replay_draw_list(canvas->cr(), spending, 1, &layers);
        cairo_set_operator(canvas->cr(), CAIRO_OPERATOR_CLEAR);
        cairo_paint(canvas->cr());
        cairo_set_operator(canvas->cr(), CAIRO_OPERATOR_OVER);
        replay_draw_list(canvas->cr(), affording, 1, &layers);
        EXPECT_FALSE(last_list_work().spent);
        EXPECT_EQ(canvas->at(5, 5), testing::kOpaqueBlue);
    }
    replay_draw_list(whole.plain.cr(), affording.ops, affording.strings, 1);
    const std::vector<unsigned char> drawn = pixels_of(whole.plain);
    for (const auto& canvas : whole.cached) EXPECT_TRUE(pixels_of(*canvas) == drawn) << "a frame differs";
}

// A plain fill is charged by its box on the device whichever way the replay works that out: a fill
// with nothing pending (reckoned inline, in a few operations) and the same fill as one copy at no
// offset (the reckoning of any record) are charged alike, in lists of as many records.
// A list whose layers recur at places whole device pixels apart (a board's cells, a column's
// cards) is charged the same whether each is drawn in place, shown from the picture painted for
// another of them, or shown from the last frame's: on a canvas that keeps nothing, at its first and
// second frame on one that keeps its layers, and after the shapes the replay keeps are let go.
TEST(ReplayWork, AListWithLayersIsChargedAlikeWhateverTheCanvasKept) {
    constexpr double kTranslucentGreen = 0xA040C040u, kTranslucentBlue = 0x902040F0u;
    // Each cell a layer at its own place, moved there by a transformation.
    auto at = [](ListBuilder& list, double x, double y, const std::function<void(ListBuilder&)>& layer) {
        list.op(Op::Save).op(Op::Transform, {1, 0, 0, 1, x, y});
        layer(list);
        list.op(Op::Restore);
    };
    const std::function<void(ListBuilder&)> covered_cell = [](ListBuilder& list) {
        list.op(Op::Layer, {0, 0, 48, 48});
        list.op(Op::FillRect, {0, 0, 48, 48, 0, 0, 0, testing::kWhite});
        list.op(Op::FillRect, {0, 0, 48, 20.16, 0, 0, 0, kTranslucentRed});
        list.op(Op::FillRect, {0, 14.4, 48, 33.6, 0, 0, 0, kTranslucentGreen});
        list.op(Op::LayerEnd);
    };
    const std::function<void(ListBuilder&)> opened_cell = [&](ListBuilder& list) {
        list.op(Op::Layer, {0, 0, 48, 48});
        list.op(Op::FillRect, {0, 0, 48, 48, 0, 0, 0, testing::kWhite});
        list.op(Op::FillEllipse, {11.04, 11.04, 25.92, 25.92, 0, 0, 0, kTranslucentBlue});
        list.op(Op::StrokeEllipse, {16.224, 16.224, 6.2208, 6.2208, 0, 0, 1.5, kTranslucentRed});
        list.op(Op::Line, {33.072, 24, 44.736, 24, 0, 0, 2.4, testing::kBlue});
        list.op(Op::FillPolygon, {1, 0, 0, 0, 0, 0, 0, kTranslucentGreen}).text("4.8,4.8 19.2,7.3 9.6,21.1");
        list.op(Op::LayerEnd);
    };
    const std::function<void(ListBuilder&)> card = [](ListBuilder& list) {
        list.op(Op::Layer, {0, 0, 96, 134.4});
        list.op(Op::FillRoundedRect, {0, 0, 96, 134.4, 7.2, 0, 0, testing::kWhite});
        list.op(Op::StrokeRect, {0.6, 0.6, 94.8, 133.2, 0, 0, 1.2, kTranslucentBlue});
        list.op(Op::Text, {6.7, 5.3, 0, 0, 17.28, 0, 0, testing::kRed}).text("10");
        list.op(Op::LayerEnd);
    };
    struct Case {
        const char* what;
        int scale;
        std::function<DrawList()> list;
    };
    const std::vector<Case> cases = {
        {"a board of cells at a part of a unit from the grid", 1,
         [&] {
             ListBuilder list;
             for (int row = 0; row < 9; ++row) {
                 for (int column = 0; column < 12; ++column) {
                     at(list, 7.3 + 48 * column, 11.6 + 48 * row,
                        (row * 7 + column) % 3 == 0 ? opened_cell : covered_cell);
                 }
             }
             return list.build();
         }},
        {"the same board at a device scale of 2", 2,
         [&] {
             ListBuilder list;
             for (int row = 0; row < 9; ++row) {
                 for (int column = 0; column < 12; ++column) {
                     at(list, 7.3 + 48 * column, 11.6 + 48 * row, (row + column) % 2 == 0 ? opened_cell : covered_cell);
                 }
             }
             return list.build();
         }},
        {"balls whose numbers are turned, two of each, each ball a layer", 2,
         [&] {
             // Two of a number at one turn are filled from their outlines (more share glyphs).
             ListBuilder list;
             for (int n = 0; n < 12; ++n) {
                 at(list, 13.7 + 40 * (n % 6), 9.1 + 40 * (n / 6), [&](ListBuilder& inner) {
                     inner.op(Op::Layer, {0, 0, 36, 36});
                     inner.op(Op::FillEllipse, {0, 0, 36, 36, 0, 0, 0, testing::kRed});
                     inner.op(Op::Transform, {0.8660254, 0.5, -0.5, 0.8660254, 18, 18});
                     inner.op(Op::Text, {-6.2, -7.1, 0, 0, 11.3, 0, 0, testing::kWhite})
                         .text(std::to_string(n % 6 + 1));
                     inner.op(Op::LayerEnd);
                 });
             }
             return list.build();
         }},
        {"columns of cards, each card a layer within its column's", 1,
         [&] {
             ListBuilder list;
             for (int column = 0; column < 5; ++column) {
                 at(list, 20.45 + 110 * column, 30.2, [&](ListBuilder& inner) {
                     inner.op(Op::Layer, {0, 0, 96, 500});
                     for (int n = 0; n <= column; ++n) at(inner, 0, 29 * n, card);
                     inner.op(Op::LayerEnd);
                 });
             }
             return list.build();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DrawList list = c.list();
        auto charged = [&](LayerCache* layers) {
            Canvas canvas(640, 480, c.scale);
            replay_draw_list(canvas.cr(), list, c.scale, layers);
            return last_list_work().charged;
        };
        const std::uint64_t plain = charged(nullptr);
        EXPECT_GT(plain, 0u);
        LayerCache layers;
        EXPECT_EQ(charged(&layers), plain) << "first frame";
        EXPECT_EQ(charged(&layers), plain) << "second frame";
        EXPECT_GT(layers.size(), 0u);
        forget_drawn_shapes();
        EXPECT_EQ(charged(&layers), plain) << "the shapes let go";
        layers.clear();
        EXPECT_EQ(charged(&layers), plain) << "the layers let go";
        EXPECT_EQ(charged(nullptr), plain) << "again on a canvas that keeps nothing";
    }
}

TEST(ReplayWork, APlainFillIsChargedAlikeHoweverItIsReckoned) {
    struct Fill {
        const char* what;
        std::array<double, 6> matrix;  // xx, yx, xy, yy, x0, y0
        Op op;
        BoundingBox box;
        double colour;
    };
    constexpr std::array<double, 6> kIdentity{1, 0, 0, 1, 0, 0};
    const Fill fills[] = {
        {"a box within the frame", kIdentity, Op::FillRect, {10.25, 20.5, 100.75, 50}, testing::kRed},
        {"a box given from its far corner", kIdentity, Op::FillRect, {300, 200, -120.5, -80.25}, testing::kRed},
        {"a box scaled and mirrored", {-2.5, 0, 0, 1.5, 400, 30}, Op::FillRect, {10, 10, 50, 40}, testing::kRed},
        {"a box partly beyond the frame", kIdentity, Op::FillRect, {-50, -30, 200, 100}, testing::kRed},
        {"a box wholly beyond it", kIdentity, Op::FillRect, {5000, 5000, 10, 10}, testing::kRed},
        {"a box of no width", kIdentity, Op::FillRect, {20, 20, 0, 10}, testing::kRed},
        {"a box beyond what doubles hold on the device",
         {2, 0, 0, 1, 0, 0},
         Op::FillRect,
         {1e308, 0, 10, 10},
         testing::kRed},
        {"a translucent disc", kIdentity, Op::FillEllipse, {40, 40, 80, 60}, kTranslucentRed},
        {"an opaque rounded box, turned", {0, 1, -1, 0, 300, 0}, Op::FillRoundedRect, {40, 40, 80, 60}, testing::kRed},
        {"a sprite", kIdentity, Op::Image, {30.5, 40, 64, 48}, 0},
        {"a sprite given from its far corner, mirrored", {-1, 0, 0, 1, 300, 0}, Op::Image, {50, 50, -40, 30}, 0},
        {"an image over a third of the frame", kIdentity, Op::Image, {0, 0, 200, 150}, 0},
    };
    for (const Fill& fill : fills) {
        const auto& [xx, yx, xy, yy, x0, y0] = fill.matrix;
        const auto& [x, y, width, height] = fill.box;
        ListBuilder reckoned_inline, copied;
        for (ListBuilder* list : {&reckoned_inline, &copied}) list->op(Op::Transform, {xx, yx, xy, yy, x0, y0});
        reckoned_inline.op(Op::Save);
        reckoned_inline.op(Op::Save);
        copied.op(Op::Positions, {1});
        copied.op(Op::PositionBatch, {0, 0, 0, 0, 0, 0, 0, 0});
        for (ListBuilder* list : {&reckoned_inline, &copied})
            list->op(fill.op, {x, y, width, height, 8, 0, 0, fill.colour});
        const DrawList first = reckoned_inline, second = copied;
        Canvas a(400, 300), b(400, 300);
        replay_draw_list(a.cr(), first.ops, first.strings, 1);
        const ListWork once = last_list_work();
        replay_draw_list(b.cr(), second.ops, second.strings, 1);
        EXPECT_EQ(once.charged, last_list_work().charged) << fill.what;
        EXPECT_TRUE(pixels_of(a) == pixels_of(b)) << fill.what;
    }
}

// A shaded fill, a line, a shape's stroke and a text, each drawn once with no dashes, are charged
// alike drawn alone and as one copy at no offset (reckoned copy by copy), in lists of as many
// records.
TEST(ReplayWork, AUsualDrawingIsChargedAlikeHoweverItIsReckoned) {
    struct Drawing {
        const char* what;
        std::array<double, 6> matrix;  // xx, yx, xy, yy, x0, y0
        // What is set before it: a gradient or a stroke style (with its text), or a blend.
        std::optional<std::pair<Op, std::array<double, 6>>> before;
        const char* before_text;
        Op op;
        std::array<double, 8> args;
        const char* text;  // a text's, else none
    };
    constexpr std::array<double, 6> kIdentity{1, 0, 0, 1, 0, 0};
    constexpr std::array<double, 6> kTurned{0.8, 0.6, -0.6, 0.8, 200, 10};
    const double nan = std::nan("");
    using Before = std::pair<Op, std::array<double, 6>>;
    const Before linear{Op::Gradient, {0, 0, 1, 1, 0, 0}}, radial{Op::Gradient, {0.5, 0.5, 0.7, 0, 1, 0}};
    const Before conic{Op::Gradient, {0.5, 0.5, 30, 0, 2, 0}}, multiplied{Op::Blend, {1}};
    const Before round_joins{Op::StrokeStyle, {1, 1, 10, 0}};
    const char* const stops = "0,ffff0000 1,800000ff";
    // Scattered, so that its edges' rows cost more than its pixels.
    const std::string scattered = points_over(5, 300, 0, 0, 400, 300);
    std::string scattered_path = "M " + scattered + " Z";
    std::replace(scattered_path.begin(), scattered_path.end(), ',', ' ');
    const Drawing drawings[] = {
        {"300 corners scattered, filled in a radial gradient",
         kIdentity,
         radial,
         stops,
         Op::FillPolygon,
         {1, 0, 0, 0, 0, 0, 0, testing::kWhite},
         scattered.c_str()},
        {"a path through them, filled in a radial gradient, turned",
         kTurned,
         radial,
         stops,
         Op::FillPath,
         {2, 0, 0, 0, 0, 0, 0, testing::kWhite},
         scattered_path.c_str()},
        {"a disc shaded by a linear gradient",
         kIdentity,
         linear,
         stops,
         Op::FillEllipse,
         {40, 40, 80, 60, 0, 0, 0, testing::kWhite},
         nullptr},
        {"a box shaded by a radial gradient, turned",
         kTurned,
         radial,
         stops,
         Op::FillRect,
         {10, 20, 100, 50, 0, 0, 0, testing::kWhite},
         nullptr},
        {"a rounded box given from its far corner, shaded by a conic gradient",
         kIdentity,
         conic,
         stops,
         Op::FillRoundedRect,
         {300, 200, -120.5, -80.25, 8, 0, 0, testing::kRed},
         nullptr},
        {"a translucent disc multiplied",
         kIdentity,
         multiplied,
         nullptr,
         Op::FillEllipse,
         {40, 40, 80, 60, 0, 0, 0, kTranslucentRed},
         nullptr},
        {"a box's stroke",
         kIdentity,
         std::nullopt,
         nullptr,
         Op::StrokeRect,
         {10.25, 20.5, 100.75, 50, 0, 0, 3, testing::kRed},
         nullptr},
        {"a rounded box's stroke, scaled and mirrored",
         {-2.5, 0, 0, 1.5, 400, 30},
         std::nullopt,
         nullptr,
         Op::StrokeRoundedRect,
         {10, 10, 50, 40, 6, 0, 2, testing::kRed},
         nullptr},
        {"an ellipse's stroke with round joins, turned",
         kTurned,
         round_joins,
         "",
         Op::StrokeEllipse,
         {40, 40, 80, 60, 0, 0, 4.5, kTranslucentRed},
         nullptr},
        {"an arc shaded by a gradient",
         kIdentity,
         linear,
         stops,
         Op::Arc,
         {50, 50, 100, 100, 30, 200, 2, testing::kRed},
         nullptr},
        {"an arc of no width, filled",
         kIdentity,
         std::nullopt,
         nullptr,
         Op::Arc,
         {50, 50, 100, 100, 30, 200, 0, kTranslucentRed},
         nullptr},
        {"a line multiplied",
         kIdentity,
         multiplied,
         nullptr,
         Op::Line,
         {0, 100, 390, 120, 0, 0, 2, testing::kRed},
         nullptr},
        {"a line of no width",
         kIdentity,
         std::nullopt,
         nullptr,
         Op::Line,
         {390, 10, 5, 280, 0, 0, 0, testing::kRed},
         nullptr},
        {"a line of a width that is not a number",
         kIdentity,
         std::nullopt,
         nullptr,
         Op::Line,
         {10, 10, 50, 50, 0, 0, nan, testing::kRed},
         nullptr},
        {"a line beyond what doubles hold on the device",
         {2, 0, 0, 1, 0, 0},
         std::nullopt,
         nullptr,
         Op::Line,
         {1e308, 0, 10, 10, 0, 0, 1, testing::kRed},
         nullptr},
        {"a text from its start",
         kIdentity,
         std::nullopt,
         nullptr,
         Op::Text,
         {20, 40, 0, 0, 16, 0, 0, testing::kRed},
         "Score 120"},
        {"a text centred over two lines, turned",
         kTurned,
         std::nullopt,
         nullptr,
         Op::Text,
         {100, 100, 0, 0, 24, 4, 0, testing::kRed},
         "Level\ncleared"},
        {"a text ending at its anchor, multiplied",
         kIdentity,
         multiplied,
         nullptr,
         Op::Text,
         {390, 290, 0, 0, 12, 8, 0, testing::kRed},
         "x"},
    };
    for (const Drawing& drawing : drawings) {
        const auto& [xx, yx, xy, yy, x0, y0] = drawing.matrix;
        ListBuilder reckoned_usually, copied;
        for (ListBuilder* list : {&reckoned_usually, &copied}) {
            list->op(Op::Transform, {xx, yx, xy, yy, x0, y0});
            if (drawing.before) {
                const auto& [a1, a2, a3, a4, a5, a6] = drawing.before->second;
                list->op(drawing.before->first, {a1, a2, a3, a4, a5, a6});
                if (drawing.before_text != nullptr) list->text(drawing.before_text);
            }
        }
        reckoned_usually.op(Op::Save);
        reckoned_usually.op(Op::Save);
        copied.op(Op::Positions, {1});
        copied.op(Op::PositionBatch, {0, 0, 0, 0, 0, 0, 0, 0});
        for (ListBuilder* list : {&reckoned_usually, &copied}) {
            const auto& [a1, a2, a3, a4, a5, a6, a7, a8] = drawing.args;
            list->op(drawing.op, {a1, a2, a3, a4, a5, a6, a7, a8});
            if (drawing.text != nullptr) list->text(drawing.text);
        }
        const DrawList first = reckoned_usually, second = copied;
        Canvas a(400, 300), b(400, 300);
        replay_draw_list(a.cr(), first.ops, first.strings, 1);
        const ListWork once = last_list_work();
        replay_draw_list(b.cr(), second.ops, second.strings, 1);
        EXPECT_EQ(once.charged, last_list_work().charged) << drawing.what;
        EXPECT_GT(once.charged, 0u) << drawing.what;
    }
}

// Images drawn one after another are laid as a run, taken only where the list affords all of it:
// the run is charged what each of its images is charged drawn on its own.
TEST(ReplayWork, ARunOfImagesIsChargedAsEachOfItsImagesAlone) {
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 32, 24);
    gdk_pixbuf_fill(pixbuf, 0x3366cc99);
    const qel::ObjectRef sprite = qel::ObjectRef::adopt(pixbuf);
    const ImagePixbufLookup previous =
        set_image_pixbuf_lookup([&](std::uint64_t) { return qel::ObjectRef::retain(sprite.get()); });
    const std::array<BoundingBox, 5> boxes = {
        BoundingBox{10.5, 20, 32, 24}, {300, 40, -64, 48}, {0, 0, 400, 300}, {-100, -100, 50, 50}, {60, 70, 33, 25}};
    // What a list of the transformation alone is charged.
    ListBuilder transformed;
    transformed.op(Op::Transform, {1.5, 0, 0, 1.25, 3, 4});
    const DrawList alone_transformed = transformed;
    Canvas blank(400, 300);
    replay_draw_list(blank.cr(), alone_transformed.ops, alone_transformed.strings, 1);
    const std::uint64_t bare = last_list_work().charged;
    std::uint64_t apart = 0;
    ListBuilder run;
    run.op(Op::Transform, {1.5, 0, 0, 1.25, 3, 4});
    for (const BoundingBox& box : boxes) {
        ListBuilder alone;
        alone.op(Op::Transform, {1.5, 0, 0, 1.25, 3, 4});
        for (ListBuilder* list : {&alone, &run}) list->op(Op::Image, {box.x, box.y, box.width, box.height, 7, 0.8});
        const DrawList one = alone;
        Canvas canvas(400, 300);
        replay_draw_list(canvas.cr(), one.ops, one.strings, 1);
        apart += last_list_work().charged - bare;
    }
    const DrawList drawn = run;
    Canvas canvas(400, 300);
    replay_draw_list(canvas.cr(), drawn.ops, drawn.strings, 1);
    EXPECT_EQ(last_list_work().charged - bare, apart);
    set_image_pixbuf_lookup(previous);
}

// A point list is charged and drawn alike however its pairs are read: the lowering's plain
// decimals on their own path, and the same pairs beside a word that is no pair, which sends the
// whole list down the reading of any list. Each list fills its outline and strokes it, the stroke
// charged from the box found for the fill.
TEST(ReplayWork, APointListIsChargedAndDrawnAlikeHoweverItsPairsAreRead) {
    const std::string pairs = "10.5,20.25 130,40.75 -0.5,150 -5.25,60.5";
    auto replayed = [](const std::string& text) {
        ListBuilder list;
        list.op(Op::FillPolygon, {1, 0, 0, 0, 0, 0, 0, kTranslucentRed}).text(text);
        list.op(Op::StrokePolygon, {1, 0, 0, 0, 0, 0, 3, testing::kRed}).text(text);
        const DrawList drawn = list;
        Canvas canvas(200, 200);
        replay_draw_list(canvas.cr(), drawn.ops, drawn.strings, 1);
        return std::pair{last_list_work().charged, pixels_of(canvas)};
    };
    for (const std::string& text : {"x " + pairs, pairs + " 7", pairs + " 1,2,3", ",5 " + pairs}) {
        // Beside the pairs alone, as long a text (a text's bytes are charged too), spaces
        // being passed over on either path.
        const auto [charged, pixels] = replayed(pairs + std::string(text.size() - pairs.size(), ' '));
        const auto [other_charged, other_pixels] = replayed(text);
        EXPECT_EQ(other_charged, charged) << text;
        EXPECT_TRUE(other_pixels == pixels) << text;
    }
}

}  // namespace
}  // namespace work_lists
}  // namespace qel_raster

namespace qel_raster {
namespace work_lists {
namespace {

// A stroke is charged by its line, not its box: fifty outlines each across a full-HD frame, of every
// kind and opaque or not, are drawn whole within the frame's bound.
TEST(ReplayWork, FrameSizeStrokesAreDrawnWholeWithinTheFramesBound) {
    const std::string star = points_over(0, 24, 40, 40, 1880, 1040, true);
    std::string star_path = "M " + star + " Z";
    std::replace(star_path.begin(), star_path.end(), ',', ' ');
    struct Stroke {
        const char* what;
        Op op;
        std::array<double, 8> args;  // its colour, translucent red, set as each case is drawn
        const std::string* text;
        int count;
    };
    const Stroke strokes[] = {
        {"box strokes", Op::StrokeRect, {30, 30, 1860, 1020, 0, 0, 4, 0}, nullptr, 50},
        {"rounded box strokes", Op::StrokeRoundedRect, {30, 30, 1860, 1020, 40, 0, 4, 0}, nullptr, 50},
        {"ellipse outlines", Op::StrokeEllipse, {30, 30, 1860, 1020, 0, 0, 4, 0}, nullptr, 50},
        {"arcs", Op::Arc, {960, 540, 900, 500, 10, 350, 4, 0}, nullptr, 50},
        {"lines across the frame", Op::Line, {0, 0, 1920, 1080, 0, 0, 4, 0}, nullptr, 50},
        {"star outlines", Op::StrokePolygon, {0, 0, 0, 0, 0, 0, 4, 0}, &star, 50},
        {"star paths stroked", Op::StrokePath, {0, 0, 0, 0, 0, 0, 4, 0}, &star_path, 50},
    };
    for (const Stroke& stroke : strokes) {
        for (const double colour : {testing::kRed, kTranslucentRed}) {
            const DrawList list = then_a_blue_box(stroke.count, [&](ListBuilder& l, int) {
                auto [a1, a2, a3, a4, a5, a6, a7, a8] = stroke.args;
                a8 = colour;
                l.op(stroke.op, {a1, a2, a3, a4, a5, a6, a7, a8});
                if (stroke.text != nullptr) l.text(*stroke.text);
            });
            Canvas canvas(1920, 1080);
            canvas.replay(list);
            const ListWork work = last_list_work();
            const char* opacity = colour == testing::kRed ? "opaque" : "translucent";
            EXPECT_FALSE(work.spent) << stroke.what << ", " << opacity << ": " << work.charged << " of " << work.bound;
            EXPECT_EQ(canvas.at(5, 5), testing::kOpaqueBlue) << stroke.what << ", " << opacity;
        }
    }
}

// A conic gradient under a point list reaching far off a 2560 × 1440 target at scale 2 is worked
// out at the pixels the list touches alone, and charged them: forty such pairs are drawn whole,
// and ten slivers crossing the whole target from thousands of pixels beyond it (each a few
// milliseconds, most of it its raster's rows; their boxes hold the target forty times over).
TEST(ReplayWork, ConicGradientsUnderFarReachingPointListsAreDrawnWhole) {
    const std::pair<const char*, int> reaching[] = {{"-1e6,300 1e6,300 0,302", 40},
                                                    {"600,300 1e9,300.5 1e9,301", 40},
                                                    {"1200,-500 1400,-500 1400,100", 40},
                                                    {"-300,-300 20,-300 -300,20", 40},
                                                    {"1e9,1e9 1.00000001e9,1e9 1e9,1.00000001e9", 40},
                                                    {"-150000,-85000 -149990,-85000 150000,85000", 10},
                                                    {"1280,720 1290,720 -150000,-85000", 10}};
    for (const auto& [points, pairs] : reaching) {
        for (const double centre : {0.5, 1e6}) {
            const DrawList list = then_a_blue_box(pairs, [&](ListBuilder& l, int i) {
                l.op(Op::Gradient, {centre, 0.5, 30.0 * i, 0, 2, 2}).text("0,ffff0000 1,ff0000ff");
                l.op(Op::FillPolygon, {1, 0, 0, 0, 0, 0, 0, testing::kRed}).text(points);
            });
            Canvas canvas(1280, 720, 2);
            canvas.replay(list);
            const ListWork work = last_list_work();
            EXPECT_FALSE(work.spent) << points << ", centre " << centre << ": " << work.charged << " of " << work.bound;
            EXPECT_EQ(canvas.at(5, 5), testing::kOpaqueBlue) << points << ", centre " << centre;
        }
    }
}

// A point list's stroke is charged linearly in its corners, as cairo's time for it grows (200
// corners scattered over a full-HD frame 40 ms, 2,000 0.3 s): ten times as many corners over the
// same frame, about ten times the charge, and the 2,000 are still drawn whole within the frame's
// bound.
TEST(ReplayWork, AScatteredStrokeIsChargedLinearlyInItsCorners) {
    auto charged = [](int corners) {
        const DrawList list = then_a_blue_box(1, [&](ListBuilder& l, int) {
            l.op(Op::StrokePolygon, {0, 0, 0, 0, 0, 0, 2, testing::kRed})
                .text(points_over(3, corners, 0, 0, 1920, 1080));
        });
        Canvas canvas(1920, 1080);
        canvas.replay(list);
        const ListWork work = last_list_work();
        EXPECT_FALSE(work.spent) << corners << " corners: " << work.charged << " of " << work.bound;
        EXPECT_EQ(canvas.at(5, 5), testing::kOpaqueBlue) << corners << " corners";
        return static_cast<double>(work.charged);
    };
    const double few = charged(200), many = charged(2000);
    EXPECT_GT(many, 5 * few);
    EXPECT_LT(many, 15 * few);
}

}  // namespace
}  // namespace work_lists
}  // namespace qel_raster
