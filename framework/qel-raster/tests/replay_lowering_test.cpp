// Draw commands lowered by the resource layer and replayed here: producer and painter agree on
// every record sequence and string form.

#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "canvas_fixture.hpp"
#include "qel_pieces/canvas.hpp"
#include "qel_spec/lower.hpp"
#include "qel_raster/image_lookup.hpp"

namespace qel_raster {
namespace {

namespace canvas = qel_pieces::canvas;
using testing::Canvas;
using testing::kClear;
using testing::kOpaqueBlack;
using testing::kOpaqueBlue;
using testing::kOpaqueGreen;
using testing::kOpaqueRed;

const canvas::Rgba kRedRgba{1, 0, 0, 1};
const canvas::Rgba kGreenRgba{0, 1, 0, 1};
const canvas::Rgba kBlueRgba{0, 0, 1, 1};

void draw(Canvas& target, const canvas::DrawCommands& commands, double scale = 1) {
    target.replay(qel_spec::lower_canvas(commands), scale);
}

TEST(LoweredLists, ShapesPolygonsAndPaths) {
    canvas::StrokeStyle dashed;
    dashed.width = 2;
    dashed.dashes = {6, 6};
    canvas::StrokeStyle round;
    round.width = 8;
    round.cap = canvas::LineCap::Round;
    canvas::Path squares = canvas::Path{}
                               .move_to(110, 10)
                               .line_to(190, 10)
                               .line_to(190, 90)
                               .line_to(110, 90)
                               .close()
                               .move_to(130, 30)
                               .quad_to(150, 30, 170, 30)
                               .line_to(170, 70)
                               .cubic_to(160, 70, 140, 70, 130, 70)
                               .close();
    squares.fill_rule = canvas::FillRule::EvenOdd;
    Canvas target(200, 200);
    draw(target, {
                     canvas::Fill{canvas::Shape::rect(10, 10, 30, 30), kRedRgba},
                     canvas::Stroke{canvas::Shape::rounded_rect(10, 50, 10, 40, 40), dashed, kBlueRgba},
                     canvas::Fill{canvas::Shape::polygon({{10, 110}, {90, 110}, {50, 190}}), kGreenRgba},
                     canvas::Fill{canvas::Shape::path(squares), kRedRgba},
                     canvas::Stroke{canvas::Shape::line(120, 150, 180, 150), round, kBlueRgba},
                     canvas::Fill{canvas::Shape::arc(0, 360, 0, 0, 200, 200), kRedRgba},
                 });
    EXPECT_EQ(target.at(25, 25), kOpaqueRed);
    int top_edge = target.inked(62, 10, 88, 11);
    EXPECT_GT(top_edge, 8);
    EXPECT_LT(top_edge, 20);
    EXPECT_EQ(target.at(70, 30), kClear);
    EXPECT_EQ(target.at(50, 130), kOpaqueGreen);
    EXPECT_EQ(target.at(15, 180), kClear);
    EXPECT_EQ(target.at(120, 20), kOpaqueRed);
    EXPECT_EQ(target.at(150, 50), kClear);        // even-odd hole
    EXPECT_EQ(target.at(117, 150), kOpaqueBlue);  // round cap
    EXPECT_EQ(target.at(100, 1), kClear);         // a filled arc draws nothing
}

TEST(LoweredLists, GradientsAndRepeats) {
    canvas::LinearGradient across{
        {{0, canvas::Color::literal(kRedRgba)}, {1, canvas::Color::literal(kBlueRgba)}}, 0, 0, 1, 0};
    canvas::StrokeStyle ring;
    ring.width = 2;
    ring.join = canvas::LineJoin::Round;
    Canvas target(200, 100);
    draw(target, {
                     canvas::Fill{canvas::Shape::rect(0, 0, 200, 20), across},
                     canvas::Repeat{canvas::Shape::rect(0, 30, 10, 10),
                                    {{0, 0}, {20, 0}, {40, 0}, {60, 0}, {80, 0}},
                                    std::nullopt,
                                    kGreenRgba},
                     canvas::Repeat{canvas::Shape::ellipse(0, 60, 20, 20), {{0, 0}, {100, 0}}, ring, across},
                 });
    EXPECT_GT(target.at(1, 10).r, 240);
    EXPECT_GT(target.at(198, 10).b, 240);
    for (int x : {5, 25, 45, 65, 85}) EXPECT_EQ(target.at(x, 35), kOpaqueGreen) << x;
    EXPECT_EQ(target.at(105, 35), kClear);
    // Each repeated ring carries the gradient across its own box.
    EXPECT_GT(target.at(0, 70).r, 200);
    EXPECT_GT(target.at(100, 70).r, 200);
    EXPECT_GT(target.at(119, 70).b, 200);
    EXPECT_EQ(target.at(10, 70), kClear);
}

// A repeated fill or outline is the same to the pixel as each copy drawn in turn under its own
// translation: copies that lie apart (drawn at once), copies that share an edge pixel or overlap
// (whose translucent colours stack), copies under a turn, at twice the scale, and under a blend
// mode; outlines whose lines reach each other's pixels, and dashed ones.
TEST(LoweredLists, ARepeatedFillIsEachCopyFilledInTurn) {
    struct Case {
        const char* what;
        canvas::Shape shape;
        std::vector<canvas::Point> offsets;
        canvas::Transform transform;
        int device_scale;
        std::optional<canvas::BlendMode> blend;
        std::optional<canvas::StrokeStyle> style = std::nullopt;
    };
    canvas::StrokeStyle dashed = canvas::stroke_style(1.5);
    dashed.dashes = {3, 2};
    const canvas::Transform none{};
    const canvas::Transform turned{0.96, 0.28, -0.28, 0.96, 30, -10};
    auto grid = [](double step, double x0, double y0) {
        std::vector<canvas::Point> at;
        for (int row = 0; row < 4; ++row)
            for (int col = 0; col < 6; ++col) at.push_back({x0 + col * step, y0 + row * step});
        return at;
    };
    const std::vector<Case> cases = {
        {"rounded squares a few pixels apart", canvas::Shape::rounded_rect(4.5, 0.3, 0.7, 21.4, 21.4),
         grid(27.35, 3.2, 4.6), none, 1, std::nullopt},
        {"rectangles between pixels", canvas::Shape::rect(0.25, 0.5, 17.3, 9.6), grid(23.1, 1.4, 2.2), none, 1,
         std::nullopt},
        {"squares a part of a pixel apart", canvas::Shape::rounded_rect(3, 0, 0, 20.2, 20.2), grid(20.6, 2.1, 3.3),
         none, 1, std::nullopt},
        {"overlapping squares", canvas::Shape::rounded_rect(3, 0, 0, 30, 30), grid(21, 2, 2), none, 1, std::nullopt},
        {"apart, turned", canvas::Shape::rounded_rect(4, 0, 0, 18, 18), grid(26, 4, 4), turned, 1, std::nullopt},
        {"apart, at twice the scale", canvas::Shape::rounded_rect(4, 0.2, 0.3, 18.6, 18.6), grid(24.7, 1.3, 1.9), none,
         2, std::nullopt},
        {"apart, multiplied", canvas::Shape::rounded_rect(4, 0, 0, 18, 18), grid(26, 4, 4), none, 1,
         canvas::BlendMode::Multiply},
        {"rounded outlines apart", canvas::Shape::rounded_rect(4.5, 0.3, 0.7, 21.4, 21.4), grid(27.35, 3.2, 4.6), none,
         1, std::nullopt, canvas::stroke_style(1)},
        {"outlines between pixels, at twice the scale", canvas::Shape::rect(0.25, 0.5, 17.3, 9.6), grid(23.1, 1.4, 2.2),
         none, 2, std::nullopt, canvas::stroke_style(1.3)},
        {"outlines whose lines meet", canvas::Shape::rounded_rect(3, 0, 0, 20.2, 20.2), grid(22.6, 2.1, 3.3), none, 1,
         std::nullopt, canvas::stroke_style(3)},
        {"dashed outlines apart", canvas::Shape::rounded_rect(4, 0, 0, 18, 18), grid(26, 4, 4), none, 1, std::nullopt,
         dashed},
    };
    const canvas::Rgba translucent{0.2, 0.6, 0.9, 0.55};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        canvas::DrawCommands ground{canvas::Fill{canvas::Shape::rect(0, 0, 200, 60), canvas::Rgba{0.9, 0.4, 0.1, 1}},
                                    canvas::Transform{c.transform}};
        if (c.blend) ground.push_back(canvas::Blend{*c.blend});
        canvas::DrawCommands repeated = ground, each = ground;
        repeated.push_back(canvas::Repeat{c.shape, c.offsets, c.style, translucent});
        for (const canvas::Point& at : c.offsets) {
            each.push_back(canvas::Save{});
            each.push_back(canvas::Transform{1, 0, 0, 1, at.x, at.y});
            if (c.style) {
                each.push_back(canvas::Stroke{c.shape, *c.style, translucent});
            } else {
                each.push_back(canvas::Fill{c.shape, translucent});
            }
            each.push_back(canvas::Restore{});
        }
        Canvas once(180, 130, c.device_scale), in_turn(180, 130, c.device_scale);
        draw(once, repeated, c.device_scale);
        draw(in_turn, each, c.device_scale);
        int differing = 0, inked = 0;
        for (int y = 0; y < once.height(); ++y) {
            for (int x = 0; x < once.width(); ++x) {
                differing += once.at(x, y) == in_turn.at(x, y) ? 0 : 1;
                inked += once.at(x, y).a > 0 ? 1 : 0;
            }
        }
        EXPECT_EQ(differing, 0);
        EXPECT_GT(inked, c.style ? 1500 : 5000);
    }
}

TEST(LoweredLists, ClipsTransformsShadowsAndBlend) {
    Canvas target(200, 100);
    draw(target, {
                     canvas::Save{},
                     canvas::Clip{canvas::Shape::ellipse(0, 0, 100, 100)},
                     canvas::Fill{canvas::Shape::rect(0, 0, 200, 100), kRedRgba},
                     canvas::Restore{},
                     canvas::Save{},
                     canvas::Transform{2, 0, 0, 2, 100, 0},
                     canvas::Shadow{canvas::Color::literal({0, 0, 0, 1}), 0, 5, 5},
                     canvas::Fill{canvas::Shape::rect(10, 10, 10, 10), kGreenRgba},
                     canvas::Restore{},
                     canvas::Blend{canvas::BlendMode::Multiply},
                     canvas::Fill{canvas::Shape::rect(0, 0, 100, 100), canvas::Rgba{0, 1, 1, 1}},
                 });
    EXPECT_EQ(target.at(3, 3), (testing::Pixel{255, 0, 255, 255}));  // multiplied with nothing: unchanged
    EXPECT_EQ(target.at(50, 50), kOpaqueBlack);                      // red multiplied by cyan
    EXPECT_EQ(target.at(130, 30), kOpaqueGreen);
    // The shadow offset is in the units the list started with, not those of its transform.
    EXPECT_EQ(target.at(142, 42), kOpaqueBlack);
    EXPECT_EQ(target.at(147, 47), kClear);
}

TEST(LoweredLists, TextWithAFontStyleAndAlignment) {
    auto ink = [](canvas::FontWeight weight, bool italic) {
        Canvas target(240, 100);
        canvas::DrawText text{"Lowered",
                              std::string("DejaVu Sans"),
                              italic,
                              weight,
                              120,
                              50,
                              24,
                              kBlueRgba,
                              canvas::HorizontalTextAlignment::Center,
                              canvas::VerticalTextAlignment::Baseline};
        draw(target, {text});
        return std::pair{target.ink_extent(), target.inked()};
    };
    auto [plain_extent, plain_ink] = ink(canvas::FontWeight::Unset, false);
    auto [bold_extent, bold_ink] = ink(canvas::FontWeight::Bold, false);
    EXPECT_NEAR((plain_extent.x0 + plain_extent.x1) / 2.0, 120, 2);
    EXPECT_NEAR(plain_extent.y1, 50, 1);
    EXPECT_GT(bold_ink, plain_ink + 50);
    EXPECT_NEAR((bold_extent.x0 + bold_extent.x1) / 2.0, 120, 2);
    auto [italic_extent, italic_ink] = ink(canvas::FontWeight::Unset, true);
    EXPECT_NE(italic_extent.x1 - italic_extent.x0, 0);
    EXPECT_GT(italic_ink, 0);
}

TEST(LoweredLists, ImagesWithASourceRectangle) {
    // Two 16-pixel cells: red, blue.
    PixbufRef sheet = qel::ObjectRef::adopt(gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 32, 16));
    for (int y = 0; y < 16; ++y) {
        guchar* row =
            gdk_pixbuf_get_pixels(sheet.as<GdkPixbuf>()) + y * gdk_pixbuf_get_rowstride(sheet.as<GdkPixbuf>());
        for (int x = 0; x < 32; ++x) {
            row[x * 3] = x < 16 ? 255 : 0;
            row[x * 3 + 1] = 0;
            row[x * 3 + 2] = x < 16 ? 0 : 255;
        }
    }
    ImagePixbufLookup previous =
        set_image_pixbuf_lookup([&](std::uint64_t id) -> PixbufRef { return id == 42 ? sheet : PixbufRef(); });
    Canvas target;
    draw(target, {
                     canvas::DrawImage{canvas::Rect{16, 0, 16, 16}, 42, canvas::Rect{0, 0, 50, 50}, 1},
                     canvas::DrawImage{std::nullopt, 42, canvas::Rect{0, 60, 100, 40}, 1},
                 });
    set_image_pixbuf_lookup(std::move(previous));
    EXPECT_EQ(target.at(25, 25), kOpaqueBlue);
    EXPECT_EQ(target.at(60, 25), kClear);
    EXPECT_EQ(target.at(10, 80), kOpaqueRed);
    EXPECT_EQ(target.at(90, 80), kOpaqueBlue);
}

}  // namespace
}  // namespace qel_raster
