// Canvases as GTK paints them, and the per-window capture slots.

#include <gtk/gtk.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <variant>
#include <vector>

#include "canvas_fixture.hpp"
#include "qel/gobject_ref.hpp"
#include "qel_spec/hooks.hpp"
#include "qel_spec/lower.hpp"
#include "qel_toolkit_gtk/canvas.hpp"
#include "qel_toolkit_gtk/capture.hpp"
#include "qel_raster/image_lookup.hpp"
#include "qel_toolkit_gtk/image_table.hpp"
#include "qel_toolkit_gtk/state.hpp"
#include "qel_toolkit_gtk/object_ref.hpp"
#include "qel_toolkit_gtk/widgets.hpp"
#include "qel_test/main_loop.hpp"

namespace qel_toolkit_gtk {
namespace {

namespace canvas = qel_pieces::canvas;

using qel_test::wait_for_frame;
using qel_test::wait_for_idle;
using qel_test::wait_until;

class CanvasOutput : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check()); }
};

// Runs the main loop until the widget's window has painted a frame, so GTK has drawn what was queued.
void wait_for_paint(GtkWidget* widget) {
    gtk_widget_queue_draw(widget);
    EXPECT_TRUE(wait_for_frame(widget));
}

// The widget as its window's renderer paints it, read back as pixels.
std::vector<std::uint32_t> painted(GtkWidget* widget, int& width, int& height) {
    wait_for_paint(widget);
    width = gtk_widget_get_width(widget);
    height = gtk_widget_get_height(widget);
    ObjectRef paintable = ObjectRef::adopt(gtk_widget_paintable_new(widget));
    GtkSnapshot* snapshot = gtk_snapshot_new();
    gdk_paintable_snapshot(paintable.as<GdkPaintable>(), snapshot, width, height);
    qel::CHandle<GskRenderNode, &gsk_render_node_unref> node(gtk_snapshot_free_to_node(snapshot));
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    if (node) {
        GskRenderer* renderer = gtk_native_get_renderer(gtk_widget_get_native(widget));
        // The widget's own box: a canvas hands over only the parts of its frame that hold ink.
        const graphene_rect_t viewport =
            GRAPHENE_RECT_INIT(0, 0, static_cast<float>(width), static_cast<float>(height));
        ObjectRef texture = ObjectRef::adopt(gsk_renderer_render_texture(renderer, node.get(), &viewport));
        width = gdk_texture_get_width(texture.as<GdkTexture>());
        height = gdk_texture_get_height(texture.as<GdkTexture>());
        pixels.resize(static_cast<std::size_t>(width) * height);
        gdk_texture_download(texture.as<GdkTexture>(), reinterpret_cast<guchar*>(pixels.data()),
                             static_cast<gsize>(width) * 4);
    }
    return pixels;
}

// A canvas of that size alone in a shown window, once it is mapped and laid out.
GtkWidget* shown_canvas(GtkWidget* window, std::uint64_t id, int width, int height) {
    GtkWidget* area = new_qel_canvas(id);
    gtk_widget_set_size_request(area, width, height);
    gtk_window_set_child(GTK_WINDOW(window), area);
    gtk_window_present(GTK_WINDOW(window));
    EXPECT_TRUE(wait_until("the canvas mapped and given a width",
                           [&] { return gtk_widget_get_mapped(area) && gtk_widget_get_width(area) > 0; }));
    return area;
}

TEST_F(CanvasOutput, GtkPaintsTheCommandsLastSetOnACanvas) {
    GtkWidget* window = gtk_window_new();
    GtkWidget* area = shown_canvas(window, 0x0000000700000001, 80, 60);

    int width = 0, height = 0;
    std::vector<std::uint32_t> before = painted(area, width, height);
    EXPECT_TRUE(std::all_of(before.begin(), before.end(), [](std::uint32_t p) { return (p >> 24) == 0; }));

    set_canvas_commands(area, {canvas::Fill{canvas::Shape::rect(0, 0, 20, 20), canvas::Rgba{1, 0, 0, 1}}});
    set_canvas_commands(area, {canvas::Fill{canvas::Shape::rect(0, 0, 20, 20), canvas::Rgba{0, 0, 1, 1}}});
    std::vector<std::uint32_t> after = painted(area, width, height);
    ASSERT_GT(width, 30);
    // Sized in widget units: at any scale factor the square covers the first fifth of a row.
    const int scale = gtk_widget_get_scale_factor(area);
    EXPECT_EQ(after[static_cast<std::size_t>(5 * scale) * width + 5 * scale], 0xFF0000FFu);
    EXPECT_EQ(after[static_cast<std::size_t>(5 * scale) * width + 30 * scale] >> 24, 0u);
    gtk_window_destroy(GTK_WINDOW(window));
    qel_spec::notify_thread_listeners(area);
}

// Whether the widget's window draws anything by the end of the next frame, once what is queued has
// run. The frame is the test's own: a window renders in it only where something asked to be drawn.
bool renders_by_the_next_frame(GtkWidget* widget) {
    struct Renders {
        GdkSurface* surface;
        int count = 0;
    } renders{gtk_native_get_surface(gtk_widget_get_native(widget))};
    // An emission hook sees the signal before any handler, and GTK's own handler ends the emission.
    const guint signal = g_signal_lookup("render", GDK_TYPE_SURFACE);
    const gulong hook = g_signal_add_emission_hook(
        signal, 0,
        +[](GSignalInvocationHint*, guint, const GValue* values, gpointer data) -> gboolean {
            auto* seen = static_cast<Renders*>(data);
            if (g_value_get_object(&values[0]) == seen->surface) ++seen->count;
            return TRUE;
        },
        &renders, nullptr);
    // The hook is in place before what is queued runs: on a busy machine the idle may come after
    // the frame clock's next paint, and a render in that paint is the one asked for.
    EXPECT_TRUE(wait_for_idle());
    EXPECT_TRUE(wait_for_frame(widget));
    g_signal_remove_emission_hook(signal, hook);
    return renders.count > 0;
}

TEST_F(CanvasOutput, AListTheSameAsTheOneShownIsNotDrawnAgainUnlessAPictureChanged) {
    GtkWidget* window = gtk_window_new();
    GtkWidget* area = shown_canvas(window, 0x0000000700000009, 80, 60);
    const canvas::Rgba red{1, 0, 0, 1};
    auto square_at = [&](double x) {
        return canvas::DrawCommands{canvas::Fill{canvas::Shape::rect(x, 0, 20, 20), red}};
    };
    set_canvas_commands(area, square_at(0));
    wait_for_paint(area);
    // Whatever the first list still has to draw is drawn before the cases count.
    (void)renders_by_the_next_frame(area);

    struct Case {
        const char* what;
        canvas::DrawCommands commands;
        bool picture_changed;
        bool drawn;
    };
    const Case cases[] = {
        {"the same list", square_at(0), false, false},
        {"the same list again", square_at(0), false, false},
        // Equal as numbers, but another record: it is drawn.
        {"-0 for 0", square_at(-0.0), false, true},
        {"moved", square_at(10), false, true},
        {"the same as shown, after a picture came", square_at(10), true, true},
        {"the same list after that", square_at(10), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.picture_changed) (void)store_image(0x5151, ImageEntry{});
        const std::shared_ptr<const DrawList> before = canvas_draw_list(area);
        set_canvas_commands(area, c.commands);
        const std::shared_ptr<const DrawList> after = canvas_draw_list(area);
        EXPECT_EQ(after != before, c.drawn);
        // Nothing else in the window changes: it draws only for a list drawn.
        EXPECT_EQ(renders_by_the_next_frame(area), c.drawn);
    }
    int width = 0, height = 0;
    const std::vector<std::uint32_t> pixels = painted(area, width, height);
    const int scale = gtk_widget_get_scale_factor(area);
    EXPECT_EQ(pixels[static_cast<std::size_t>(5 * scale) * width + 15 * scale], 0xFFFF0000u);
    EXPECT_EQ(pixels[static_cast<std::size_t>(5 * scale) * width + 5 * scale] >> 24, 0u);
    gtk_window_destroy(GTK_WINDOW(window));
    qel_spec::notify_thread_listeners(area);
    cancel_pending_load(0x5151);
}

// A layer of the given colour over the canvas's first 20 × 20 units.
canvas::DrawCommands square_layer(canvas::Rgba colour) {
    return {canvas::BeginLayer{{0, 0, 20, 20}, {}, false}, canvas::Fill{canvas::Shape::rect(0, 0, 20, 20), colour},
            canvas::EndLayer{}};
}

TEST_F(CanvasOutput, ALayerShowsWhatItsCanvasWasLastGivenAndACanvasBuiltAnewKeepsNothingOfTheOldOne) {
    GtkWidget* window = gtk_window_new();
    GtkWidget* area = shown_canvas(window, 0x0000000700000003, 80, 60);
    const int scale = gtk_widget_get_scale_factor(area);
    const std::size_t inside = 0;
    int width = 0, height = 0;
    set_canvas_commands(area, square_layer(canvas::Rgba{1, 0, 0, 1}));
    // Painted in place, then from the picture the second frame keeps.
    for (int frame = 0; frame < 3; ++frame) EXPECT_EQ(painted(area, width, height)[inside], 0xFFFF0000u) << frame;
    set_canvas_commands(area, square_layer(canvas::Rgba{0, 1, 0, 1}));
    for (int frame = 0; frame < 3; ++frame) EXPECT_EQ(painted(area, width, height)[inside], 0xFF00FF00u) << frame;

    // The screen built again: a new canvas in the old one's place, given a layer of the same place.
    GtkWidget* again = shown_canvas(window, 0x0000000700000004, 80, 60);
    qel_spec::notify_thread_listeners(area);
    set_canvas_commands(again, square_layer(canvas::Rgba{0, 0, 1, 1}));
    for (int frame = 0; frame < 3; ++frame) {
        const std::vector<std::uint32_t> pixels = painted(again, width, height);
        EXPECT_EQ(pixels[inside], 0xFF0000FFu) << frame;
        EXPECT_EQ(pixels[static_cast<std::size_t>(5 * scale) * width + 30 * scale] >> 24, 0u);
    }
    gtk_window_destroy(GTK_WINDOW(window));
    qel_spec::notify_thread_listeners(again);
}

using Node = qel::CHandle<GskRenderNode, &gsk_render_node_unref>;

// The canvas's frame as its snapshot hands it to GTK.
Node snapshot_node(GtkWidget* area) {
    GtkSnapshot* snapshot = gtk_snapshot_new();
    snapshot_canvas(area, snapshot);
    return Node(gtk_snapshot_free_to_node(snapshot));
}

// The textures a frame is handed over as, in the order they are drawn, with their places, and the
// colour laid under them, if any.
struct Placed {
    GdkTexture* texture;
    graphene_rect_t bounds;
};
struct HandedNodes {
    std::optional<GdkRGBA> ground;
    graphene_rect_t ground_bounds{};
    std::vector<Placed> textures;
};
void collect_pieces(GskRenderNode* node, HandedNodes& found) {
    if (node == nullptr) return;
    switch (gsk_render_node_get_node_type(node)) {
        case GSK_TEXTURE_NODE: {
            graphene_rect_t bounds;
            gsk_render_node_get_bounds(node, &bounds);
            found.textures.push_back({gsk_texture_node_get_texture(node), bounds});
            return;
        }
        case GSK_COLOR_NODE:
            // Only ever the first, under all else.
            EXPECT_TRUE(!found.ground && found.textures.empty());
            found.ground = *gsk_color_node_get_color(node);
            gsk_render_node_get_bounds(node, &found.ground_bounds);
            return;
        case GSK_CONTAINER_NODE:
            for (guint i = 0; i < gsk_container_node_get_n_children(node); ++i) {
                collect_pieces(gsk_container_node_get_child(node, i), found);
            }
            return;
        default:
            ADD_FAILURE() << "a canvas's frame holds a node of type " << gsk_render_node_get_node_type(node);
    }
}
HandedNodes pieces_of(const Node& node) {
    HandedNodes found;
    collect_pieces(node.get(), found);
    return found;
}
std::vector<Placed> textures_of(const Node& node) { return pieces_of(node).textures; }

// One premultiplied pixel laid over another.
std::uint32_t over(std::uint32_t top, std::uint32_t under) {
    const std::uint32_t keep = 255 - (top >> 24);
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const std::uint32_t channel = ((top >> shift) & 0xFF) + (((under >> shift) & 0xFF) * keep + 127) / 255;
        out |= std::min<std::uint32_t>(channel, 255) << shift;
    }
    return out;
}

// The frame's pieces laid where they go on a blank image of the canvas's pixels (at its origin),
// read now: what the renderer composes, its ground over every pixel, then each texture pixel for
// pixel where it lies on whole pixels.
std::vector<std::uint32_t> composed_pixels(const Node& node, GtkWidget* area) {
    const int scale = gtk_widget_get_scale_factor(area);
    const int width = gtk_widget_get_width(area) * scale, height = gtk_widget_get_height(area) * scale;
    const HandedNodes handed = pieces_of(node);
    std::uint32_t ground = 0;
    if (handed.ground) {
        EXPECT_EQ(handed.ground->alpha, 1.0F);
        EXPECT_NEAR(handed.ground_bounds.size.width * scale, width, 1e-3);
        EXPECT_NEAR(handed.ground_bounds.size.height * scale, height, 1e-3);
        ground = 0xFF000000u | static_cast<std::uint32_t>(std::lround(handed.ground->red * 255)) << 16 |
                 static_cast<std::uint32_t>(std::lround(handed.ground->green * 255)) << 8 |
                 static_cast<std::uint32_t>(std::lround(handed.ground->blue * 255));
    }
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height, ground);
    std::vector<bool> laid(pixels.size(), false);
    for (const Placed& placed : handed.textures) {
        const int texture_width = gdk_texture_get_width(placed.texture);
        const int texture_height = gdk_texture_get_height(placed.texture);
        std::vector<std::uint32_t> own(static_cast<std::size_t>(texture_width) * texture_height);
        gdk_texture_download(placed.texture, reinterpret_cast<guchar*>(own.data()),
                             static_cast<gsize>(texture_width) * 4);
        const int left = static_cast<int>(std::lround(placed.bounds.origin.x * scale));
        const int top = static_cast<int>(std::lround(placed.bounds.origin.y * scale));
        EXPECT_NEAR(placed.bounds.size.width * scale, texture_width, 1e-3);
        EXPECT_NEAR(placed.bounds.size.height * scale, texture_height, 1e-3);
        for (int y = 0; y < texture_height; ++y) {
            for (int x = 0; x < texture_width; ++x) {
                if (top + y < 0 || top + y >= height || left + x < 0 || left + x >= width) continue;
                const std::size_t at = static_cast<std::size_t>(top + y) * width + left + x;
                // The textures never overlap: each pixel is one texture's or none.
                EXPECT_FALSE(laid[at]);
                laid[at] = true;
                pixels[at] = over(own[static_cast<std::size_t>(y) * texture_width + x], pixels[at]);
            }
        }
    }
    return pixels;
}

// The canvas's list drawn alone onto a blank image of the canvas's pixels.
std::vector<std::uint32_t> drawn_alone(GtkWidget* area) {
    const int scale = gtk_widget_get_scale_factor(area);
    qel_raster::testing::Canvas blank(gtk_widget_get_width(area), gtk_widget_get_height(area), scale);
    blank.replay(*canvas_draw_list(area), scale);
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < blank.height(); ++y) {
        for (int x = 0; x < blank.width(); ++x) {
            const qel_raster::testing::Pixel p = blank.at(x, y);
            pixels.push_back(static_cast<std::uint32_t>(p.a) << 24 | static_cast<std::uint32_t>(p.r) << 16 |
                             static_cast<std::uint32_t>(p.g) << 8 | static_cast<std::uint32_t>(p.b));
        }
    }
    return pixels;
}

TEST_F(CanvasOutput, EachFrameShowsItsOwnListAloneAndAFrameStillHeldKeepsItsPixels) {
    GtkWidget* window = gtk_window_new();
    GtkWidget* area = shown_canvas(window, 0x0000000700000005, 80, 60);
    const canvas::Rgba red{1, 0, 0, 1}, blue{0, 0, 1, 1}, green{0, 1, 0, 1};
    const canvas::DrawCommands all_red = {canvas::Fill{canvas::Shape::rect(0, 0, 80, 60), red}};

    // A frame GTK still holds is never painted over by the frames after it.
    set_canvas_commands(area, all_red);
    Node held = snapshot_node(area);
    const std::vector<std::uint32_t> red_pixels = composed_pixels(held, area);
    for (int frame = 0; frame < 4; ++frame) {
        set_canvas_commands(area, {canvas::Fill{canvas::Shape::rect(0, 0, 80, 60), blue}});
        Node next = snapshot_node(area);
        EXPECT_EQ(composed_pixels(next, area), drawn_alone(area)) << frame;
    }
    EXPECT_EQ(composed_pixels(held, area), red_pixels);
    held.reset();

    // After a red frame let go, each list shows itself alone: nothing of the red is left where a
    // list leaves its canvas clear, or paints it only partly, or translucently.
    const canvas::DrawCommands lists[] = {
        {canvas::Fill{canvas::Shape::rect(0, 0, 80, 60), blue}, canvas::Fill{canvas::Shape::rect(5, 5, 10, 10), green}},
        {canvas::Fill{canvas::Shape::rect(5, 5, 10, 10), green}},
        {},
        {canvas::Fill{canvas::Shape::rect(0, 0, 80, 60), canvas::Rgba{0, 0, 1, 0.5}}},
        {canvas::Fill{canvas::Shape::rect(0, 0, 79.5, 60), blue}},
        {canvas::Fill{canvas::Shape::rect(0, 0.5, 80, 60), blue}},
        {canvas::Fill{canvas::Shape::ellipse(0, 0, 80, 60), blue}},
        {canvas::Fill{canvas::Shape::rect(-10, -10, 100, 80), blue}},
    };
    for (std::size_t i = 0; i < std::size(lists); ++i) {
        SCOPED_TRACE(i);
        set_canvas_commands(area, all_red);
        snapshot_node(area).reset();
        set_canvas_commands(area, lists[i]);
        EXPECT_EQ(composed_pixels(snapshot_node(area), area), drawn_alone(area));
    }

    // A canvas resized, and a screen built again in its place, show their own lists alone too.
    set_canvas_commands(area, all_red);
    snapshot_node(area).reset();
    gtk_widget_set_size_request(area, 100, 70);
    ASSERT_TRUE(wait_until("the canvas resized", [&] { return gtk_widget_get_width(area) == 100; }));
    set_canvas_commands(area, lists[1]);
    EXPECT_EQ(composed_pixels(snapshot_node(area), area), drawn_alone(area));
    set_canvas_commands(area, {canvas::Fill{canvas::Shape::rect(0, 0, 100, 70), red}});
    snapshot_node(area).reset();
    GtkWidget* again = shown_canvas(window, 0x0000000700000006, 100, 70);
    qel_spec::notify_thread_listeners(area);
    set_canvas_commands(again, lists[1]);
    EXPECT_EQ(composed_pixels(snapshot_node(again), again), drawn_alone(again));
    gtk_window_destroy(GTK_WINDOW(window));
    qel_spec::notify_thread_listeners(again);
}

TEST_F(CanvasOutput, AFrameIsHandedOverByTheInkOfItsSquaresOnWholePixelsAndRendersAsTheWholeImage) {
    GtkWidget* window = gtk_window_new();
    GtkWidget* fixed = gtk_fixed_new();
    GtkWidget* area = new_qel_canvas(0x0000000700000007);
    // Two squares across, two down.
    constexpr int kWidth = 2 * qel_raster::kFrameSquare - 16, kHeight = qel_raster::kFrameSquare + 52;
    gtk_widget_set_size_request(area, kWidth, kHeight);
    // Laid out between pixels: each part of the frame must still start on a whole pixel.
    gtk_fixed_put(GTK_FIXED(fixed), area, 10.5, 4.25);
    gtk_window_set_child(GTK_WINDOW(window), fixed);
    gtk_window_present(GTK_WINDOW(window));
    ASSERT_TRUE(wait_until("the canvas mapped and given a width",
                           [&] { return gtk_widget_get_mapped(area) && gtk_widget_get_width(area) > 0; }));
    const int scale = gtk_widget_get_scale_factor(area);
    graphene_point_t origin = GRAPHENE_POINT_INIT(0, 0), at;
    ASSERT_TRUE(gtk_widget_compute_point(area, GTK_WIDGET(gtk_widget_get_native(area)), &origin, &at));
    const float shift_x = (at.x * scale - std::round(at.x * scale)) / scale;
    const float shift_y = (at.y * scale - std::round(at.y * scale)) / scale;
    GskRenderer* renderer = gtk_native_get_renderer(gtk_widget_get_native(area));
    const graphene_rect_t viewport = GRAPHENE_RECT_INIT(-shift_x, -shift_y, kWidth, kHeight);
    auto rendered = [&](GskRenderNode* node) {
        ObjectRef texture = ObjectRef::adopt(gsk_renderer_render_texture(renderer, node, &viewport));
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(gdk_texture_get_width(texture.as<GdkTexture>())) *
                                          gdk_texture_get_height(texture.as<GdkTexture>()));
        gdk_texture_download(texture.as<GdkTexture>(), reinterpret_cast<guchar*>(pixels.data()),
                             static_cast<gsize>(gdk_texture_get_width(texture.as<GdkTexture>())) * 4);
        return pixels;
    };

    // Moving things over a clear canvas (a ball and its trail high up, a paddle low down), then
    // frames that leave no row clear, and one that paints nothing.
    const canvas::Rgba white{1, 1, 1, 1}, glow{1, 0.8, 0.2, 0.35};
    auto moving = [&](double x) {
        return canvas::DrawCommands{
            canvas::Fill{canvas::Shape::ellipse(x, 20.3, 9.5, 9.5), white},
            canvas::Fill{canvas::Shape::ellipse(x - 12, 24.6, 6, 6), glow},
            canvas::Fill{canvas::Shape::rect(x * 0.5 + 40.25, kHeight - 20, 50, 8), canvas::Rgba{0.4, 0.5, 0.9, 1}},
        };
    };
    std::vector<canvas::DrawCommands> frames;
    for (int frame = 0; frame < 6; ++frame) frames.push_back(moving(20 + 31.7 * frame));
    frames.push_back({canvas::Fill{canvas::Shape::ellipse(0, 0, kWidth, kHeight), glow}});
    frames.push_back({canvas::Fill{canvas::Shape::rect(0, 0, kWidth, kHeight), canvas::Rgba{0, 0, 1, 1}},
                      canvas::Fill{canvas::Shape::rect(30, 30, 10, 10), white}});
    frames.push_back({});
    for (std::size_t frame = 0; frame < frames.size(); ++frame) {
        SCOPED_TRACE(frame);
        set_canvas_commands(area, frames[frame]);
        Node node = snapshot_node(area);
        const std::vector<std::uint32_t> whole_pixels = drawn_alone(area);
        const bool blank =
            std::all_of(whole_pixels.begin(), whole_pixels.end(), [](std::uint32_t p) { return p == 0; });
        ASSERT_EQ(!node, blank);
        if (!node) continue;
        double handed = 0;
        for (const Placed& placed : textures_of(node)) {
            for (double corner : {(at.x + placed.bounds.origin.x) * scale, (at.y + placed.bounds.origin.y) * scale}) {
                EXPECT_NEAR(corner, std::round(corner), 1e-3);
            }
            handed +=
                static_cast<double>(gdk_texture_get_width(placed.texture)) * gdk_texture_get_height(placed.texture);
        }
        if (frame < 6) {
            // The ball's ink and the paddle's, each in one square or two, a small part of the canvas.
            EXPECT_GE(textures_of(node).size(), 2u);
            EXPECT_LE(textures_of(node).size(), 4u);
            EXPECT_LT(handed, 0.2 * kWidth * kHeight * scale * scale);
        }
        // Rendered by the window's renderer, the parts show what the frame drawn whole shows, placed
        // as the whole image would be.
        ObjectRef whole_texture = ObjectRef::adopt(
            gdk_memory_texture_new(kWidth * scale, kHeight * scale, GDK_MEMORY_DEFAULT,
                                   qel::GBytesHandle(g_bytes_new(whole_pixels.data(), whole_pixels.size() * 4)).get(),
                                   static_cast<gsize>(kWidth * scale) * 4));
        const graphene_rect_t whole_bounds = GRAPHENE_RECT_INIT(-shift_x, -shift_y, kWidth, kHeight);
        Node whole(gsk_texture_node_new(whole_texture.as<GdkTexture>(), &whole_bounds));
        EXPECT_TRUE(rendered(node.get()) == rendered(whole.get()));
    }
    gtk_window_destroy(GTK_WINDOW(window));
    qel_spec::notify_thread_listeners(area);
}

TEST_F(CanvasOutput, AFieldOfOneColourIsAColourAndASquareThatStaysTheSameIsTheSameTexture) {
    GtkWidget* window = gtk_window_new();
    // Two squares across, the marker in the first, the ball in the second.
    constexpr int kWidth = qel_raster::kFrameSquare + 100, kHeight = 200;
    GtkWidget* area = shown_canvas(window, 0x0000000700000008, kWidth, kHeight);
    const canvas::Rgba field{0.1, 0.3, 0.2, 1}, white{1, 1, 1, 1}, glow{1, 0.8, 0.2, 0.35};
    // A field, a marker standing still, and a ball with a glow rolling by.
    auto frame_at = [&](int frame, canvas::Rgba ground) {
        return canvas::DrawCommands{
            canvas::Fill{canvas::Shape::rect(0, 0, kWidth, kHeight), ground},
            canvas::Fill{canvas::Shape::rounded_rect(6, 10, 10, 40, 40), white},
            canvas::Fill{canvas::Shape::ellipse(qel_raster::kFrameSquare + 20 + 9.3 * frame, 150, 20, 20), white},
            canvas::Fill{canvas::Shape::ellipse(qel_raster::kFrameSquare + 10 + 9.3 * frame, 145, 30, 30), glow},
        };
    };
    // The texture handed for the square that holds a canvas point.
    auto texture_at = [&](const Node& node, float x, float y) -> GdkTexture* {
        for (const Placed& placed : textures_of(node)) {
            const graphene_point_t point = GRAPHENE_POINT_INIT(x, y);
            if (graphene_rect_contains_point(&placed.bounds, &point)) return placed.texture;
        }
        return nullptr;
    };
    ObjectRef marker_texture, ball_texture;
    for (int frame = 0; frame < 5; ++frame) {
        SCOPED_TRACE(frame);
        set_canvas_commands(area, frame_at(frame, field));
        Node node = snapshot_node(area);
        const HandedNodes handed = pieces_of(node);
        ASSERT_TRUE(handed.ground);
        EXPECT_NEAR(handed.ground->green, 0.3, 0.5 / 255);
        // The marker's square and the ball's one or two: no square of bare field is a texture.
        EXPECT_GE(handed.textures.size(), 2u);
        EXPECT_LE(handed.textures.size(), 3u);
        EXPECT_EQ(composed_pixels(node, area), drawn_alone(area));
        GdkTexture* marker = texture_at(node, 20, 20);
        GdkTexture* ball = texture_at(node, qel_raster::kFrameSquare + 30 + 9.3F * frame, 160);
        ASSERT_NE(marker, nullptr);
        ASSERT_NE(ball, nullptr);
        if (frame > 0) {
            EXPECT_EQ(marker, marker_texture.as<GdkTexture>());
            EXPECT_NE(ball, ball_texture.as<GdkTexture>());
        }
        marker_texture = ObjectRef::retain(marker);
        ball_texture = ObjectRef::retain(ball);
    }
    // A field of another colour is another ground, under which no square is what it was.
    set_canvas_commands(area, frame_at(4, canvas::Rgba{0.1, 0.3, 0.25, 1}));
    Node other = snapshot_node(area);
    EXPECT_NE(texture_at(other, 20, 20), marker_texture.as<GdkTexture>());
    EXPECT_EQ(composed_pixels(other, area), drawn_alone(area));
    gtk_window_destroy(GTK_WINDOW(window));
    qel_spec::notify_thread_listeners(area);
}

TEST_F(CanvasOutput, AListLoweredEveryFrameKeepsItsRoomAndLetsGoOfRoomFarPastWhatItUses) {
    ObjectRef area = ObjectRef::retain(new_qel_canvas(std::nullopt));
    auto* widget = area.as<GtkWidget>();
    auto squares = [](int count) {
        canvas::DrawCommands commands;
        for (int i = 0; i < count; ++i) {
            commands.push_back(canvas::Fill{canvas::Shape::rect(i % 100, i / 100, 1, 1), canvas::Rgba{1, 0, 0, 1}});
        }
        return commands;
    };
    set_canvas_commands(widget, squares(20000));
    const double* room = canvas_draw_list(widget)->ops.data();
    set_canvas_commands(widget, squares(19999));
    const double* other_room = canvas_draw_list(widget)->ops.data();
    // The frames after are lowered into the room the list before the shown one grew, a shorter
    // one too: the two rooms take turns.
    set_canvas_commands(widget, squares(20000));
    EXPECT_EQ(canvas_draw_list(widget)->ops.data(), room);
    set_canvas_commands(widget, squares(15000));
    EXPECT_EQ(canvas_draw_list(widget)->ops.data(), other_room);
    EXPECT_EQ(canvas_draw_list(widget)->record_count(), 15000u);
    // A list far shorter than the room keeps no more than it uses.
    set_canvas_commands(widget, squares(10));
    const std::shared_ptr<const DrawList> small = canvas_draw_list(widget);
    EXPECT_EQ(small->record_count(), 10u);
    EXPECT_EQ(small->ops.capacity(), small->ops.size());
    EXPECT_EQ(small->ops, qel_spec::lower_canvas(squares(10)).ops);
    area.reset();
    qel_spec::notify_thread_listeners(widget);
}

TEST_F(CanvasOutput, APictureOverTheWholeCanvasGoesToTheRendererAsItIsAndAnyOtherListIsDrawn) {
    GtkWidget* window = gtk_window_new();
    GtkWidget* area = shown_canvas(window, 0x0000000700000003, 40, 30);
    // A picture of twice the canvas's size, opaque red: the renderer scales it down.
    ObjectRef pixbuf = ObjectRef::adopt(gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 80, 60));
    gdk_pixbuf_fill(pixbuf.as<GdkPixbuf>(), 0xFF0000FFu);
    constexpr std::uint64_t kPicture = 0x51;
    (void)store_image(kPicture, ImageEntry{pixbuf, {}, 80, 60, 1, qel_spec::ImageFormat::Png, true});
    const ObjectRef shown = image_objects(kPicture)->texture;

    struct Case {
        canvas::DrawCommands commands;
        bool as_it_is;
    };
    const canvas::Rgba green{0, 1, 0, 1};
    const Case cases[] = {
        {{canvas::DrawImage{std::nullopt, kPicture, canvas::Rect{0, 0, 40, 30}, 1}}, true},
        // A frame a fraction of a pixel off the widget's whole pixels is the same canvas.
        {{canvas::DrawImage{std::nullopt, kPicture, canvas::Rect{0, 0, 39.5, 30.4}, 1}}, true},
        {{canvas::DrawImage{std::nullopt, kPicture, canvas::Rect{0, 0, 20, 30}, 1}}, false},
        {{canvas::DrawImage{std::nullopt, kPicture, canvas::Rect{0, 0, 40, 30}, 0.5}}, false},
        {{canvas::DrawImage{canvas::Rect{0, 0, 40, 30}, kPicture, canvas::Rect{0, 0, 40, 30}, 1}}, false},
        {{canvas::DrawImage{std::nullopt, kPicture, canvas::Rect{0, 0, 40, 30}, 1},
          canvas::Fill{canvas::Shape::rect(0, 0, 10, 10), green}},
         false},
        {{canvas::DrawImage{std::nullopt, 0x52, canvas::Rect{0, 0, 40, 30}, 1}}, false},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        set_canvas_commands(area, cases[i].commands);
        GtkSnapshot* snapshot = gtk_snapshot_new();
        snapshot_canvas(area, snapshot);
        qel::CHandle<GskRenderNode, &gsk_render_node_unref> node(gtk_snapshot_free_to_node(snapshot));
        if (!node) {
            EXPECT_FALSE(cases[i].as_it_is);
            continue;
        }
        if (cases[i].as_it_is) {
            ASSERT_EQ(gsk_render_node_get_node_type(node.get()), GSK_TEXTURE_NODE);
            EXPECT_EQ(gsk_texture_node_get_texture(node.get()), shown.as<GdkTexture>());
            graphene_rect_t bounds;
            gsk_render_node_get_bounds(node.get(), &bounds);
            EXPECT_GE(bounds.size.width, 40.0f);
            EXPECT_GE(bounds.size.height, 30.0f);
        } else {
            for (const Placed& placed : textures_of(node)) EXPECT_NE(placed.texture, shown.as<GdkTexture>());
            EXPECT_EQ(composed_pixels(node, area), drawn_alone(area));
        }
    }

    // Painted, the picture fills the canvas in its own colour.
    set_canvas_commands(area, cases[0].commands);
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels = painted(area, width, height);
    ASSERT_GT(width, 0);
    EXPECT_EQ(pixels[static_cast<std::size_t>(height / 2) * width + width / 2], 0xFFFF0000u);
    gtk_window_destroy(GTK_WINDOW(window));
    qel_spec::notify_thread_listeners(area);
    (void)store_image(kPicture, ImageEntry{});
}

TEST_F(CanvasOutput, ADrawThatComesBackIntoTheSameCanvasIsRefusedAndTheOuterDrawGoesOn) {
    ObjectRef area = ObjectRef::retain(new_qel_canvas(std::nullopt));
    auto* widget = area.as<GtkWidget>();
    // An image record calls back into the backend mid-replay: the nested draw of the same canvas
    // must be stopped at the guard without unwinding into the replay.
    set_canvas_commands(widget, {canvas::DrawImage{std::nullopt, 1, canvas::Rect{0, 0, 10, 10}, 1},
                                 canvas::Fill{canvas::Shape::rect(0, 0, 10, 10), canvas::Rgba{0, 1, 0, 1}}});
    int nested = 0;
    qel_raster::ImagePixbufLookup previous =
        qel_raster::set_image_pixbuf_lookup([&](std::uint64_t) -> qel_raster::PixbufRef {
            ++nested;
            qel_raster::testing::Canvas inner(10, 10);
            canvas_draw_func(GTK_DRAWING_AREA(widget), inner.cr(), 10, 10, nullptr);
            EXPECT_EQ(inner.inked(), 0);
            return qel_raster::PixbufRef();
        });
    qel_raster::testing::Canvas outer(10, 10);
    canvas_draw_func(GTK_DRAWING_AREA(widget), outer.cr(), 10, 10, nullptr);
    qel_raster::set_image_pixbuf_lookup(std::move(previous));
    EXPECT_EQ(nested, 1);
    EXPECT_EQ(outer.at(5, 5), qel_raster::testing::kOpaqueGreen);

    // Once the draw is over the canvas draws again.
    qel_raster::testing::Canvas again(10, 10);
    canvas_draw_func(GTK_DRAWING_AREA(widget), again.cr(), 10, 10, nullptr);
    EXPECT_EQ(again.at(5, 5), qel_raster::testing::kOpaqueGreen);
    area.reset();
    qel_spec::notify_thread_listeners(widget);
}

TEST_F(CanvasOutput, RequestsForOneWindowShareOneSlot) {
    ObjectRef first = ObjectRef::retain(gtk_window_new());
    ObjectRef second = ObjectRef::retain(gtk_window_new());
    auto slot = capture_slot_for_window(first.as<GtkWidget>());
    EXPECT_EQ(slot, capture_slot_for_window(first.as<GtkWidget>()));
    EXPECT_NE(slot, capture_slot_for_window(second.as<GtkWidget>()));

    EXPECT_TRUE(qel_spec::capture::begin(*slot, 4));
    // The second requester sees the first one's request under way.
    EXPECT_FALSE(qel_spec::capture::begin(*capture_slot_for_window(first.as<GtkWidget>()), 4));
    EXPECT_TRUE(std::holds_alternative<qel_spec::capture::Pending>(qel_spec::capture::poll(*slot)));
    gtk_window_destroy(first.as<GtkWindow>());
    gtk_window_destroy(second.as<GtkWindow>());
}

}  // namespace
}  // namespace qel_toolkit_gtk
