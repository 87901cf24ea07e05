// Window captures after a paint, and picture content from bytes and kept images.

#include <adwaita.h>
#include <gtk/gtk.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "qel_spec/platform.hpp"
#include "qel_toolkit_gtk/capture.hpp"
#include "qel_toolkit_gtk/icons.hpp"
#include "qel_toolkit_gtk/image_codec.hpp"
#include "qel_toolkit_gtk/image_table.hpp"
#include "qel_toolkit_gtk/registries.hpp"
#include "qel_toolkit_gtk/state.hpp"
#include "qel_toolkit_gtk/windows.hpp"
#include "qel_test/main_loop.hpp"

namespace qel_toolkit_gtk {
namespace {

using qel_test::wait_until;

// A 120 by 80 area: white, with a red box at (20, 10) of 30 by 20.
void draw_known_box(GtkDrawingArea*, cairo_t* cr, int, int, gpointer) {
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_rectangle(cr, 20, 10, 30, 20);
    cairo_fill(cr);
}

struct Rgba8 {
    int r, g, b, a;
    friend bool operator==(const Rgba8&, const Rgba8&) = default;
};
Rgba8 pixel_at(const qel_core::tree::CapturedImage& image, std::uint32_t x, std::uint32_t y) {
    const std::size_t at = (static_cast<std::size_t>(y) * image.width + x) * 4;
    return {image.pixels[at], image.pixels[at + 1], image.pixels[at + 2], image.pixels[at + 3]};
}

class WindowCapture : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(gtk_init_check());
        adw_init();
    }
    void SetUp() override {
        window_ = ObjectRef::retain(gtk_window_new());
        area_ = gtk_drawing_area_new();
        gtk_drawing_area_set_content_width(GTK_DRAWING_AREA(area_), 120);
        gtk_drawing_area_set_content_height(GTK_DRAWING_AREA(area_), 80);
        gtk_drawing_area_set_draw_func(GTK_DRAWING_AREA(area_), &draw_known_box, nullptr, nullptr);
        gtk_window_set_child(window_.as<GtkWindow>(), area_);
        gtk_window_set_decorated(window_.as<GtkWindow>(), FALSE);
        gtk_window_present(window_.as<GtkWindow>());
        ASSERT_TRUE(wait_until("the drawing area mapped at its width",
                               [&] { return gtk_widget_get_mapped(area_) && gtk_widget_get_width(area_) == 120; }));
    }
    void TearDown() override {
        unsetenv("QEL_CAPTURE_SCALE");
        gtk_window_destroy(window_.as<GtkWindow>());
    }

    // Polls the wait step with one request id until it reads painted.
    ::testing::AssertionResult wait_painted(GtkWidget* view, std::uint32_t request) {
        return wait_until("the capture to read painted", [&] {
            return std::holds_alternative<CapturePainted>(capture_after_paint(toolkit_, view, request));
        });
    }

    GtkToolkit toolkit_;
    ObjectRef window_;
    GtkWidget* area_ = nullptr;
};

TEST_F(WindowCapture, ACaptureAfterThePaintReadsTheBoxBackAtItsPlace) {
    ASSERT_TRUE(wait_painted(area_, 1));
    qel_core::tree::CaptureResult captured = capture_widget(area_);
    ASSERT_TRUE(captured.has_value()) << captured.error();
    EXPECT_EQ(captured->width, 120U);
    EXPECT_EQ(captured->height, 80U);
    EXPECT_EQ(captured->pixels.size(), 120U * 80U * 4U);
    EXPECT_EQ(pixel_at(*captured, 25, 15), (Rgba8{255, 0, 0, 255}));
    EXPECT_EQ(pixel_at(*captured, 49, 29), (Rgba8{255, 0, 0, 255}));
    EXPECT_EQ(pixel_at(*captured, 5, 5), (Rgba8{255, 255, 255, 255}));
    EXPECT_EQ(pixel_at(*captured, 50, 30), (Rgba8{255, 255, 255, 255}));

    // The main window forms capture the root view and the whole window.
    toolkit_.main_root_view = ObjectRef::retain(area_);
    qel_core::tree::CaptureResult main = capture_main_window(toolkit_);
    ASSERT_TRUE(main.has_value());
    EXPECT_EQ(pixel_at(*main, 25, 15), (Rgba8{255, 0, 0, 255}));
    qel_core::tree::CaptureResult whole = capture_view_window(toolkit_);
    ASSERT_TRUE(whole.has_value());
    EXPECT_GE(whole->width, 120U);
}

TEST_F(WindowCapture, TheCaptureScaleEnlargesTheImage) {
    setenv("QEL_CAPTURE_SCALE", "2", 1);
    ASSERT_TRUE(wait_painted(area_, 2));
    qel_core::tree::CaptureResult captured = capture_widget(area_);
    ASSERT_TRUE(captured.has_value()) << captured.error();
    EXPECT_EQ(captured->width, 240U);
    EXPECT_EQ(captured->height, 160U);
    EXPECT_EQ(captured->scale, 2.0);
    EXPECT_EQ(pixel_at(*captured, 50, 30), (Rgba8{255, 0, 0, 255}));
    EXPECT_EQ(pixel_at(*captured, 110, 70), (Rgba8{255, 255, 255, 255}));
}

TEST_F(WindowCapture, ARequestBegunOnceIsAnsweredOnceAndANewIdWaitsAgain) {
    ASSERT_TRUE(wait_painted(area_, 7));
    // The same id stays painted; a new id waits for the next paint.
    EXPECT_TRUE(std::holds_alternative<CapturePainted>(capture_after_paint(toolkit_, area_, 7)));
    EXPECT_TRUE(std::holds_alternative<CaptureWaiting>(capture_after_paint(toolkit_, area_, 8)));
    EXPECT_TRUE(wait_painted(area_, 8));
}

TEST_F(WindowCapture, ErrorsAndDialogs) {
    GtkToolkit empty;
    EXPECT_EQ(capture_main_window(empty).error(), "no window");
    EXPECT_EQ(capture_after_paint(empty, nullptr, 1), CaptureWait(std::string("no window to capture")));
    ObjectRef unshown = ObjectRef::retain(gtk_drawing_area_new());
    g_object_ref_sink(unshown.get());
    EXPECT_EQ(capture_widget(unshown.as<GtkWidget>()).error(), "zero-size window");

    // A dialog's root view before its dialog exists, and before it was on screen long enough.
    auto record = std::make_shared<shell::ShellWindow>();
    record->root_view = unshown;
    shell_windows().borrow_mut()->push_back(record);
    EXPECT_EQ(capture_dialog(unshown.as<GtkWidget>()).error(), "dialog not presented");
    EXPECT_TRUE(std::holds_alternative<CaptureWaiting>(capture_after_paint(toolkit_, unshown.as<GtkWidget>(), 3)));
    record->presented_at = qel_spec::monotonic_seconds();
    EXPECT_TRUE(std::holds_alternative<CaptureWaiting>(capture_after_paint(toolkit_, unshown.as<GtkWidget>(), 3)));
    // Once the dialog has been up for a while, its window is captured, sheet first.
    *record->dialog.borrow_mut() = window_;
    record->presented_at = qel_spec::monotonic_seconds() - 1;
    EXPECT_TRUE(wait_painted(unshown.as<GtkWidget>(), 4));
    qel_core::tree::CaptureResult dialog = capture_dialog(unshown.as<GtkWidget>());
    ASSERT_TRUE(dialog.has_value()) << dialog.error();
    EXPECT_EQ(pixel_at(*dialog, 25, 15), (Rgba8{255, 0, 0, 255}));
    std::erase(*shell_windows().borrow_mut(), record);
}

// Picture content ---------------------------------------------------------------------------------

std::shared_ptr<const std::vector<std::uint8_t>> half_transparent_png() {
    ObjectRef pixbuf = ObjectRef::adopt(gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 2, 2));
    gdk_pixbuf_fill(pixbuf.as<GdkPixbuf>(), 0x20406080);
    gchar* buffer = nullptr;
    gsize size = 0;
    EXPECT_TRUE(gdk_pixbuf_save_to_buffer(pixbuf.as<GdkPixbuf>(), &buffer, &size, "png", nullptr, nullptr));
    qel::GMemory<gchar> owned(buffer);
    return std::make_shared<const std::vector<std::uint8_t>>(reinterpret_cast<std::uint8_t*>(buffer),
                                                             reinterpret_cast<std::uint8_t*>(buffer) + size);
}

std::uint32_t first_pixel(GtkPicture* picture) {
    GdkPaintable* paintable = gtk_picture_get_paintable(picture);
    if (paintable == nullptr || !GDK_IS_TEXTURE(paintable)) return 0xdeadbeef;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(gdk_texture_get_width(GDK_TEXTURE(paintable))) *
                                      gdk_texture_get_height(GDK_TEXTURE(paintable)));
    gdk_texture_download(GDK_TEXTURE(paintable), reinterpret_cast<guchar*>(pixels.data()),
                         static_cast<gsize>(gdk_texture_get_width(GDK_TEXTURE(paintable))) * 4);
    return pixels[0];
}

TEST(PictureContent, BytesAndKeptImagesTintedAndPlainAndNothingFoundKeepsTheContent) {
    ASSERT_TRUE(gtk_init_check());
    ObjectRef picture = ObjectRef::retain(gtk_picture_new());
    g_object_ref_sink(picture.get());
    auto* view = picture.as<GtkPicture>();
    const auto png = half_transparent_png();

    // Tinted bytes: every pixel red at the image's own alpha (0x80), premultiplied.
    set_image_view(view, PictureEncoded{png}, qel_spec::Rgba{1, 0, 0, 1}, false);
    EXPECT_EQ(first_pixel(view), 0x80800000U);
    GdkPaintable* tinted = gtk_picture_get_paintable(view);

    // Bytes that do not decode and an unknown handle leave the picture as it was.
    set_image_view(view, PictureEncoded{std::make_shared<const std::vector<std::uint8_t>>(3, 0)}, std::nullopt, false);
    set_picture_source(view, PictureHandle{999});
    set_picture_source(view, PictureNamed{""});
    EXPECT_EQ(gtk_picture_get_paintable(view), tinted);

    // A kept image shown untinted is the kept texture itself; the content flag tints it with the
    // default icon tint.
    decode_image(42, *png);
    set_image_view(view, PictureHandle{42}, std::nullopt, false);
    EXPECT_EQ(gtk_picture_get_paintable(view), image_objects(42)->texture.as<GdkPaintable>());
    set_image_view(view, PictureHandle{42}, std::nullopt, true);
    const std::uint32_t grey = (default_tint_byte() * 0x80 + 127) / 255;
    EXPECT_EQ(first_pixel(view), 0x80000000U | (grey << 16) | (grey << 8) | grey);
    cancel_pending_load(42);
}

}  // namespace
}  // namespace qel_toolkit_gtk
