// A canvas's kept layers as GTK is handed them: textures that live from frame to frame, laid by the
// renderer as the whole frame's replay lays them.

#include <gtk/gtk.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "qel/c_handle.hpp"
#include "qel/cairo_handles.hpp"
#include "qel_spec/hooks.hpp"
#include "qel_toolkit_gtk/canvas.hpp"
#include "qel_toolkit_gtk/object_ref.hpp"
#include "qel_raster/replay.hpp"
#include "qel_toolkit_gtk/widgets.hpp"
#include "hidden_nodes.hpp"
#include "qel_test/main_loop.hpp"

namespace qel_toolkit_gtk {
namespace {

namespace canvas = qel_pieces::canvas;
using Node = qel::CHandle<GskRenderNode, &gsk_render_node_unref>;
using qel_test::wait_until;

class CanvasLayers : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check()); }
};

// The board: four squares of the pictures' grid across and three down.
constexpr int kSide = qel_raster::kPictureSquare;
constexpr int kBoardWidth = 4 * kSide, kBoardHeight = 3 * kSide;

// Frame `n` of the board: a lasting field with a ring, a marker drawn anew over it, a lasting piece
// that moves three units a frame through a clip smaller than the board, and a line drawn anew under
// it. The piece is opaque within its corners: where the frame shows it unchanged (nothing drawn
// over it, not at its blended corners) its picture stands for the frame, and so does the field's
// where nothing lies over it.
canvas::DrawCommands board_frame(int n) {
    canvas::StrokeStyle line;
    line.width = 3;
    canvas::DrawCommands commands;
    commands.push_back(canvas::BeginLayer{{0, 0, kBoardWidth, kBoardHeight}, {}, true});
    commands.push_back(
        canvas::Fill{canvas::Shape::rect(0, 0, kBoardWidth, kBoardHeight), canvas::Rgba{0.1, 0.4, 0.2, 1}});
    commands.push_back(
        canvas::Stroke{canvas::Shape::ellipse(3 * kSide + 40, kSide + 40, 120, 120), line, canvas::Rgba{1, 1, 1, 0.7}});
    commands.push_back(canvas::EndLayer{});
    commands.push_back(canvas::Fill{canvas::Shape::ellipse(kBoardWidth - 70 - 5 * n, 40, 23.5, 23.5),
                                    canvas::Rgba{0.9, 0.8, 0.1, 0.6}});
    commands.push_back(canvas::Save{});
    commands.push_back(canvas::Clip{canvas::Shape::rect(10, 10, kBoardWidth - 20, kBoardHeight - 20)});
    // The same records moved: the same layer at another place.
    commands.push_back(canvas::Transform{1, 0, 0, 1, 3.0 * n, 0});
    const double x = 20, size = 2 * kSide + 40;
    commands.push_back(canvas::BeginLayer{{x, 20, size, size}, {}, true});
    commands.push_back(
        canvas::Fill{canvas::Shape::rounded_rect(9, x, 20, size, size), canvas::Rgba{0.85, 0.2, 0.15, 1}});
    commands.push_back(canvas::Stroke{canvas::Shape::line(x + 20, 180, x + 90, 210), line, canvas::Rgba{0, 0, 0, 0.5}});
    commands.push_back(canvas::EndLayer{});
    commands.push_back(canvas::Restore{});
    commands.push_back(canvas::Stroke{canvas::Shape::line(0, kBoardHeight - 20 - n, kBoardWidth, kBoardHeight - 50 + n),
                                      line, canvas::Rgba{0, 0, 1, 1}});
    return commands;
}

// A texture node's texture and where it lies.
struct Handed {
    GdkTexture* texture;
    graphene_rect_t bounds;
};

void textures_of(GskRenderNode* node, std::vector<Handed>& textures) {
    switch (gsk_render_node_get_node_type(node)) {
        case GSK_CONTAINER_NODE:
            for (guint i = 0; i < gsk_container_node_get_n_children(node); ++i) {
                textures_of(gsk_container_node_get_child(node, i), textures);
            }
            break;
        case GSK_CLIP_NODE:
            textures_of(gsk_clip_node_get_child(node), textures);
            break;
        case GSK_TRANSFORM_NODE:
            textures_of(gsk_transform_node_get_child(node), textures);
            break;
        case GSK_OPACITY_NODE:
            textures_of(gsk_opacity_node_get_child(node), textures);
            break;
        case GSK_TEXTURE_NODE: {
            graphene_rect_t bounds;
            gsk_render_node_get_bounds(node, &bounds);
            textures.push_back({gsk_texture_node_get_texture(node), bounds});
            break;
        }
        default:
            ADD_FAILURE() << "a node the canvas does not make: " << gsk_render_node_get_node_type(node);
            break;
    }
}

std::vector<std::uint32_t> downloaded(GdkTexture* texture) {
    const int width = gdk_texture_get_width(texture), height = gdk_texture_get_height(texture);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    gdk_texture_download(texture, reinterpret_cast<guchar*>(pixels.data()), static_cast<gsize>(width) * 4);
    return pixels;
}

// The canvas's list drawn whole, keeping nothing, on `width` × `height` device pixels.
std::vector<std::uint32_t> drawn_whole(GtkWidget* area, int width, int height, double scale) {
    qel::CairoSurface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    cairo_surface_set_device_scale(surface.get(), scale, scale);
    {
        qel::CairoContext cr(cairo_create(surface.get()));
        qel_raster::replay_draw_list(cr.get(), *canvas_draw_list(area), scale, nullptr);
    }
    cairo_surface_flush(surface.get());
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    const unsigned char* data = cairo_image_surface_get_data(surface.get());
    for (int y = 0; y < height; ++y) {
        std::memcpy(pixels.data() + static_cast<std::size_t>(y) * width,
                    data + static_cast<std::size_t>(y) * cairo_image_surface_get_stride(surface.get()),
                    static_cast<std::size_t>(width) * 4);
    }
    return pixels;
}

TEST_F(CanvasLayers, KeptLayersAreTexturesKeptAcrossFramesAndTheRendererLaysThemAsTheWholeFrame) {
    GtkWidget* window = gtk_window_new();
    GtkWidget* area = new_qel_canvas(0x0000000700000021);
    gtk_widget_set_size_request(area, kBoardWidth, kBoardHeight);
    gtk_window_set_child(GTK_WINDOW(window), area);
    gtk_window_present(GTK_WINDOW(window));
    ASSERT_TRUE(wait_until("the canvas mapped and given a width",
                           [&] { return gtk_widget_get_mapped(area) && gtk_widget_get_width(area) > 0; }));
    const int scale = gtk_widget_get_scale_factor(area);
    const int width = gtk_widget_get_width(area), height = gtk_widget_get_height(area);
    // GTK's cairo renderer, which blends 8-bit pixels as cairo does.
    ObjectRef renderer = ObjectRef::adopt(gsk_cairo_renderer_new());
    ASSERT_TRUE(gsk_renderer_realize(renderer.as<GskRenderer>(), nullptr, nullptr));
    const graphene_rect_t viewport = GRAPHENE_RECT_INIT(0, 0, static_cast<float>(width), static_cast<float>(height));
    std::vector<Handed> before;
    std::vector<ObjectRef> held;
    for (int n = 0; n < 5; ++n) {
        SCOPED_TRACE(n);
        set_canvas_commands(area, board_frame(n));
        GtkSnapshot* snapshot = gtk_snapshot_new();
        snapshot_canvas(area, snapshot);
        Node node(gtk_snapshot_free_to_node(snapshot));
        ASSERT_TRUE(node);
        std::vector<Handed> textures;
        textures_of(node.get(), textures);
        ObjectRef rendered =
            ObjectRef::adopt(gsk_renderer_render_texture(renderer.as<GskRenderer>(), node.get(), &viewport));
        // To the pixel, the marker's translucent edge over the field included.
        EXPECT_EQ(downloaded(rendered.as<GdkTexture>()), drawn_whole(area, width * scale, height * scale, scale));
        ASSERT_GE(textures.size(), 3u);
        if (n > 0) {
            // The field's squares that nothing covers are the textures of the frame before, where they
            // were; the piece's are its own textures of the frame before, three units on.
            int stayed = 0, moved = 0;
            for (const Handed& now : textures) {
                for (const Handed& then : before) {
                    if (now.texture != then.texture) continue;
                    if (graphene_rect_equal(&now.bounds, &then.bounds)) ++stayed;
                    if (std::fabs(now.bounds.origin.x - then.bounds.origin.x - 3) < 1e-3F &&
                        now.bounds.origin.y == then.bounds.origin.y) {
                        ++moved;
                    }
                }
            }
            EXPECT_GT(stayed, 0) << "the field";
            EXPECT_GT(moved, 0) << "the piece";
        }
        // The frame's own pixels where they changed (the line, handed last) are new.
        for (const Handed& then : before) EXPECT_NE(textures.back().texture, then.texture);
        before = textures;
        held.clear();
        for (const Handed& placed : textures) held.push_back(ObjectRef::retain(placed.texture));
    }
    held.clear();
    gsk_renderer_unrealize(renderer.as<GskRenderer>());
    gtk_window_destroy(GTK_WINDOW(window));
    qel_spec::notify_thread_listeners(area);
}

// A field with lasting layers on it and things drawn anew around them, frame `n` of a sequence
// from `seed` (seed 0: a red layer and two white dots whose square's ink spans the layer, the same
// every frame).
canvas::DrawCommands field_frame(std::uint64_t seed, int n, double width, double height) {
    canvas::DrawCommands commands;
    commands.push_back(canvas::Fill{canvas::Shape::rect(0, 0, width, height), canvas::Rgba{0.18, 0.42, 0.23, 1}});
    auto layer = [&](double x, double y, double w, double h, canvas::Rgba colour) {
        commands.push_back(canvas::BeginLayer{{x, y, w, h}, {}, true});
        commands.push_back(canvas::Fill{canvas::Shape::rect(x, y, w, h), colour});
        commands.push_back(canvas::EndLayer{});
    };
    if (seed == 0) {
        layer(100, 60, 40, 40, canvas::Rgba{1, 0, 0, 1});
        commands.push_back(canvas::Fill{canvas::Shape::ellipse(20, 20, 4, 4), canvas::Rgba{1, 1, 1, 1}});
        commands.push_back(canvas::Fill{canvas::Shape::ellipse(200, 150, 4, 4), canvas::Rgba{1, 1, 1, 1}});
        return commands;
    }
    std::uint64_t state = seed * 0x9E3779B97F4A7C15u;
    auto next = [&](int below) {
        state ^= state << 13, state ^= state >> 7, state ^= state << 17;
        return static_cast<double>(state % static_cast<std::uint64_t>(below));
    };
    // The layers stay where they are or move by whole units from frame to frame.
    for (int i = 0; i < 3; ++i) {
        const double x = next(static_cast<int>(width) - 60) + (i == 1 ? n : 0), y = next(static_cast<int>(height) - 60);
        layer(x, y, 10 + next(50), 10 + next(50), canvas::Rgba{next(256) / 255, next(256) / 255, 0.5, 1});
    }
    std::uint64_t dots = state + static_cast<std::uint64_t>(n) * 7919;
    for (int i = 0; i < 4; ++i) {
        dots ^= dots << 13, dots ^= dots >> 7, dots ^= dots << 17;
        const double x = static_cast<double>(dots % 1000) / 1000 * width,
                     y = static_cast<double>(dots / 1000 % 1000) / 1000 * height;
        commands.push_back(canvas::Fill{canvas::Shape::ellipse(x, y, 3.5, 3.5), canvas::Rgba{1, 1, 0.8, 0.9}});
    }
    return commands;
}

// The nodes of a canvas's frame as the window hands them to its renderer: with what opaque pieces
// hide left out.
Node without_hidden(Node node) {
    std::vector<GskRenderNode*> nodes{node.release()};
    drop_hidden_nodes(nodes);
    Node kept(gsk_container_node_new(nodes.data(), static_cast<guint>(nodes.size())));
    for (GskRenderNode* one : nodes) gsk_render_node_unref(one);
    return kept;
}

TEST_F(CanvasLayers, KeptLayersOnAFieldShowThroughTheSquaresAroundThemOnceWhatTheyHideIsLeftOut) {
    GtkWidget* window = gtk_window_new();
    GtkWidget* area = new_qel_canvas(0x0000000700000022);
    constexpr int kWidth = 300, kHeight = 200;
    gtk_widget_set_size_request(area, kWidth, kHeight);
    gtk_window_set_child(GTK_WINDOW(window), area);
    gtk_window_present(GTK_WINDOW(window));
    ASSERT_TRUE(wait_until("the canvas mapped and given a width",
                           [&] { return gtk_widget_get_mapped(area) && gtk_widget_get_width(area) > 0; }));
    const int scale = gtk_widget_get_scale_factor(area);
    const int width = gtk_widget_get_width(area), height = gtk_widget_get_height(area);
    ObjectRef renderer = ObjectRef::adopt(gsk_cairo_renderer_new());
    ASSERT_TRUE(gsk_renderer_realize(renderer.as<GskRenderer>(), nullptr, nullptr));
    const graphene_rect_t viewport = GRAPHENE_RECT_INIT(0, 0, static_cast<float>(width), static_cast<float>(height));
    for (std::uint64_t seed = 0; seed < 6; ++seed) {
        for (int n = 0; n < 4; ++n) {
            SCOPED_TRACE(::testing::Message() << "seed " << seed << ", frame " << n);
            set_canvas_commands(area, field_frame(seed, n, width, height));
            GtkSnapshot* snapshot = gtk_snapshot_new();
            snapshot_canvas(area, snapshot);
            Node node(gtk_snapshot_free_to_node(snapshot));
            ASSERT_TRUE(node);
            Node shown = without_hidden(std::move(node));
            ObjectRef rendered =
                ObjectRef::adopt(gsk_renderer_render_texture(renderer.as<GskRenderer>(), shown.get(), &viewport));
            EXPECT_EQ(downloaded(rendered.as<GdkTexture>()), drawn_whole(area, width * scale, height * scale, scale));
        }
    }
    gsk_renderer_unrealize(renderer.as<GskRenderer>());
    gtk_window_destroy(GTK_WINDOW(window));
    qel_spec::notify_thread_listeners(area);
}

}  // namespace
}  // namespace qel_toolkit_gtk
