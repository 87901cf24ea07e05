// Rendering draw lists into the image table, off screen, and reading images back out of it.

#include "qel/gobject_ref.hpp"
#include "qel_toolkit_gtk/offscreen.hpp"

#include <gtk/gtk.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "canvas_fixture.hpp"
#include "qel_core/environment/image.hpp"
#include "qel_core/tree/node_id.hpp"
#include "qel_test/fresh_thread.hpp"
#include "qel_toolkit_gtk/events.hpp"
#include "qel_toolkit_gtk/image_table.hpp"
#include "qel_toolkit_gtk/state.hpp"

namespace qel_toolkit_gtk {
namespace {

namespace canvas = qel_pieces::canvas;
using qel_core::EventKind;
using qel_core::NativeEvent;
using qel_core::image::DecodeAnswer;
using qel_core::image::ImageInfo;
using qel_raster::testing::Pixel;

const canvas::Rgba kOffscreenRed{1, 0, 0, 1};
const canvas::Rgba kOffscreenBlue{0, 0, 1, 1};

struct RenderAnswer {
    std::uint64_t target = 0;
    std::uint64_t key = 0;
    DecodeAnswer answer;
};

// Records every draw-list answer the backend emits on this thread.
std::vector<RenderAnswer>& record_render_answers() {
    thread_local std::vector<RenderAnswer> answers;
    set_event_sink([](std::uint64_t target, NativeEvent event) {
        ASSERT_EQ(event.kind, EventKind::DrawListRendered);
        const auto* keyed = event.as<qel_core::event::Keyed>();
        ASSERT_NE(keyed, nullptr);
        const auto* answer = keyed->result.get_if<DecodeAnswer>();
        ASSERT_NE(answer, nullptr);
        answers.push_back({target, keyed->key, *answer});
    });
    return answers;
}

Pixel texture_pixel(GdkTexture* texture, int x, int y) {
    const int width = gdk_texture_get_width(texture);
    const int height = gdk_texture_get_height(texture);
    std::vector<guchar> data(static_cast<std::size_t>(width) * height * 4);
    gdk_texture_download(texture, data.data(), static_cast<gsize>(width) * 4);
    std::uint32_t word;
    std::memcpy(&word, data.data() + (static_cast<std::size_t>(y) * width + x) * 4, sizeof word);
    return {static_cast<int>(word >> 24), static_cast<int>((word >> 16) & 0xFF), static_cast<int>((word >> 8) & 0xFF),
            static_cast<int>(word & 0xFF)};
}

TEST(OffscreenRender, ScaledImageIsStoredAnsweredAndDrawableByItsId) {
    qel_test::on_fresh_thread([] {
        std::vector<RenderAnswer>& answers = record_render_answers();
        canvas::DrawCommands commands{canvas::Fill{canvas::Shape::rect(10, 10, 20, 20), kOffscreenRed}};

        RenderOutcome outcome = render_draw_list(3, 9, commands, 100, 50, 2);

        ASSERT_TRUE(outcome.has_value()) << outcome.error();
        EXPECT_EQ(*outcome, (RenderedImage{200, 100, 2}));
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0].target, qel_core::kAppTarget);
        EXPECT_EQ(answers[0].key, 3u);
        EXPECT_EQ(answers[0].answer, DecodeAnswer(ImageInfo{200, 100, 2, qel_spec::ImageFormat::Unknown, true}));
        EXPECT_EQ(pending_load_state(9), (PendingLoadState{200, 100, 2, qel_spec::ImageFormat::Unknown, true}));

        std::optional<ImageObjects> objects = image_objects(9);
        ASSERT_TRUE(objects.has_value());
        auto* texture = objects->texture.as<GdkTexture>();
        ASSERT_NE(texture, nullptr);
        ASSERT_TRUE(objects->pixbuf);
        EXPECT_EQ(gdk_texture_get_width(texture), 200);
        EXPECT_EQ(gdk_texture_get_height(texture), 100);
        // The scale is in the matrix: the 20-unit square covers pixels 20..59.
        EXPECT_EQ(texture_pixel(texture, 20, 20), qel_raster::testing::kOpaqueRed);
        EXPECT_EQ(texture_pixel(texture, 59, 59), qel_raster::testing::kOpaqueRed);
        EXPECT_EQ(texture_pixel(texture, 60, 60), qel_raster::testing::kClear);
        EXPECT_EQ(texture_pixel(texture, 19, 40), qel_raster::testing::kClear);

        // A canvas draws the result through an image record of that id.
        canvas::DrawCommands uses{canvas::DrawImage{std::nullopt, 9, canvas::Rect{0, 0, 100, 50}, 1}};
        qel_raster::testing::Canvas target(100, 50);
        target.replay(qel_spec::lower_canvas(uses));
        EXPECT_EQ(target.at(15, 15), qel_raster::testing::kOpaqueRed);
        EXPECT_EQ(target.at(5, 5), qel_raster::testing::kClear);
        EXPECT_EQ(target.at(50, 25), qel_raster::testing::kClear);
    });
}

// A sheet of two 32-pixel frames, red then blue, each drawn far smaller than its pixels (from the
// halved copies a replay makes) and drawn twice in one list: each frame keeps its own colour to its
// edges and takes nothing of its neighbour, whether it is a quarter, an eighth or a third as large.
TEST(OffscreenRender, SheetFramesDrawnSmallKeepTheirColourAndTakeNothingFromTheirNeighbours) {
    qel_test::on_fresh_thread([] {
        (void)record_render_answers();
        ASSERT_TRUE(render_draw_list(5, 11,
                                     {canvas::Fill{canvas::Shape::rect(0, 0, 32, 32), kOffscreenRed},
                                      canvas::Fill{canvas::Shape::rect(32, 0, 32, 32), kOffscreenBlue}},
                                     64, 32, 1));
        for (double side : {8.0, 4.0, 32.0 / 3}) {
            canvas::DrawCommands uses{
                canvas::DrawImage{canvas::Rect{0, 0, 32, 32}, 11, canvas::Rect{0, 0, side, side}, 1},
                canvas::DrawImage{canvas::Rect{32, 0, 32, 32}, 11, canvas::Rect{20, 0, side, side}, 1},
                canvas::DrawImage{canvas::Rect{0, 0, 32, 32}, 11, canvas::Rect{0, 16, side, side}, 1},
            };
            qel_raster::testing::Canvas target(40, 30);
            target.replay(qel_spec::lower_canvas(uses));
            const int last = static_cast<int>(side) - 1;
            for (int at : {0, last}) {
                EXPECT_EQ(target.at(at, at), qel_raster::testing::kOpaqueRed) << side << " at " << at;
                EXPECT_EQ(target.at(20 + at, at), qel_raster::testing::kOpaqueBlue) << side << " at " << at;
                EXPECT_EQ(target.at(at, 16 + at), qel_raster::testing::kOpaqueRed) << side << " at " << at;
            }
            EXPECT_EQ(target.at(15, 5), qel_raster::testing::kClear) << side;
        }
    });
}

TEST(OffscreenRender, AnotherRenderUnderTheSameIdReplacesTheImage) {
    qel_test::on_fresh_thread([] {
        (void)record_render_answers();
        ASSERT_TRUE(
            render_draw_list(1, 4, {canvas::Fill{canvas::Shape::rect(0, 0, 10, 10), kOffscreenRed}}, 10, 10, 1));
        ObjectRef first = image_objects(4)->texture;
        ASSERT_TRUE(
            render_draw_list(2, 4, {canvas::Fill{canvas::Shape::rect(0, 0, 10, 10), kOffscreenBlue}}, 10, 10, 1));
        ObjectRef second = image_objects(4)->texture;
        EXPECT_NE(first, second);
        EXPECT_EQ(texture_pixel(second.as<GdkTexture>(), 5, 5), qel_raster::testing::kOpaqueBlue);
        // The table let go of the first texture: the handle here is its last reference.
        EXPECT_EQ(G_OBJECT(first.get())->ref_count, 1u);
    });
}

TEST(OffscreenRender, AnEmptyListGivesATransparentImage) {
    qel_test::on_fresh_thread([] {
        (void)record_render_answers();
        RenderOutcome outcome = render_draw_list(1, 2, {}, 3, 4, 1);
        ASSERT_TRUE(outcome.has_value()) << outcome.error();
        EXPECT_EQ(*outcome, (RenderedImage{3, 4, 1}));
        EXPECT_EQ(texture_pixel(image_objects(2)->texture.as<GdkTexture>(), 1, 1), qel_raster::testing::kClear);
    });
}

TEST(OffscreenRender, SizesAndScalesWithoutAnImageFailWithATextAndKeepTheStoredImage) {
    const std::string too_large = "number too large to fit in target type";
    const std::string invalid_size = cairo_status_to_string(CAIRO_STATUS_INVALID_SIZE);
    const std::string invalid_matrix = cairo_status_to_string(CAIRO_STATUS_INVALID_MATRIX);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        double width, height, scale;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"width of 3e9", 3e9, 10, 1, too_large},
        {"height beyond i32 after scaling", 10, 2e9, 2, too_large},
        {"infinite scale", 10, 10, inf, too_large},
        {"zero width", 0, 10, 1, invalid_size},
        {"negative height", 10, -5, 1, invalid_size},
        {"NaN width", nan, 10, 1, invalid_size},
        {"NaN scale", 10, 10, nan, invalid_size},
        {"zero scale", 10, 10, 0, invalid_size},
        {"negative size times negative scale", -10, -10, -2, invalid_matrix},
        {"beyond cairo's image size", 40000, 10, 1, invalid_size},
    };
    qel_test::on_fresh_thread([&] {
        std::vector<RenderAnswer>& answers = record_render_answers();
        ASSERT_TRUE(render_draw_list(0, 5, {}, 2, 2, 1));
        answers.clear();
        canvas::DrawCommands commands{canvas::Fill{canvas::Shape::rect(0, 0, 5, 5), kOffscreenRed}};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            RenderOutcome outcome = render_draw_list(11, 5, commands, c.width, c.height, c.scale);
            ASSERT_FALSE(outcome.has_value());
            EXPECT_EQ(outcome.error(), c.error);
            ASSERT_EQ(answers.size(), 1u);
            EXPECT_EQ(answers[0].key, 11u);
            EXPECT_EQ(answers[0].answer, DecodeAnswer(std::unexpected(qel_core::image::ImageError::Failed)));
            answers.clear();
            EXPECT_EQ(pending_load_state(5), (PendingLoadState{2, 2, 1, qel_spec::ImageFormat::Unknown, true}));
        }
    });
}

TEST(OffscreenRender, TheTreeFormAnswersUnderItsKeyAndRefusesOtherBoxes) {
    qel_test::on_fresh_thread([] {
        std::vector<RenderAnswer>& answers = record_render_answers();
        render_boxed_draw_list(canvas::DrawCommands{}, qel_core::layout::Size{8, 6}, 0.5, 21);
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0].key, 21u);
        EXPECT_EQ(answers[0].answer, DecodeAnswer(ImageInfo{4, 3, 0.5, qel_spec::ImageFormat::Unknown, true}));
        EXPECT_TRUE(pending_load_state(21).has_value());

        render_boxed_draw_list(std::string("not commands"), qel_core::layout::Size{8, 6}, 1, 22);
        render_boxed_draw_list(qel_core::AnyValue(), qel_core::layout::Size{8, 6}, 1, 23);
        ASSERT_EQ(answers.size(), 3u);
        EXPECT_EQ(answers[1].key, 22u);
        EXPECT_EQ(answers[1].answer, DecodeAnswer(std::unexpected(qel_core::image::ImageError::Failed)));
        EXPECT_EQ(answers[2].key, 23u);
        EXPECT_FALSE(pending_load_state(22).has_value());
    });
}

TEST(ImageTable, LookupsHandOutTheirOwnReferencesAndSaturateDrawListIds) {
    qel_test::on_fresh_thread([] {
        auto pixbuf = [](int width) { return ObjectRef::adopt(gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, width, 1)); };
        // Textures of their own, so the pixbufs' reference counts are the table's doing alone.
        auto texture = [](const ObjectRef&) {
            static const guchar pixel[4] = {0, 0, 0, 255};
            qel::GBytesHandle bytes(g_bytes_new_static(pixel, sizeof pixel));
            return ObjectRef::adopt(gdk_memory_texture_new(1, 1, GDK_MEMORY_DEFAULT, bytes.get(), 4));
        };
        ObjectRef zero = pixbuf(1), largest = pixbuf(2);
        EXPECT_FALSE(
            store_image(0, ImageEntry{zero, texture(zero), 1, 1, 1, qel_spec::ImageFormat::Unknown, true}).has_value());
        (void)store_image(std::numeric_limits<std::uint64_t>::max(), ImageEntry{largest, texture(largest), 2, 1});
        (void)store_image(6, ImageEntry{{}, texture(zero), 1, 1});

        EXPECT_EQ(image_pixbuf(-1.0).get(), zero.get());
        EXPECT_EQ(image_pixbuf(std::numeric_limits<double>::quiet_NaN()).get(), zero.get());
        EXPECT_EQ(image_pixbuf(1e30).get(), largest.get());
        EXPECT_EQ(image_pixbuf(6.0).get(), nullptr);  // an entry without a pixbuf
        EXPECT_EQ(image_pixbuf(7.0).get(), nullptr);  // no entry
        EXPECT_FALSE(image_objects(7).has_value());
        {
            qel_raster::PixbufRef handed = image_pixbuf(0.0);
            EXPECT_EQ(G_OBJECT(zero.get())->ref_count, 3u);  // ours, the table's and the lookup's
        }

        // Replacing hands the old entry back; its objects go when the caller drops it.
        ObjectRef other = pixbuf(3);
        std::optional<ImageEntry> replaced = store_image(0, ImageEntry{other, texture(other), 3, 1});
        ASSERT_TRUE(replaced.has_value());
        EXPECT_EQ(replaced->pixbuf, zero);
        replaced.reset();
        EXPECT_EQ(image_pixbuf(0.0).get(), other.get());
        EXPECT_EQ(G_OBJECT(zero.get())->ref_count, 1u);
    });
}

}  // namespace
}  // namespace qel_toolkit_gtk
