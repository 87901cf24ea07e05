// Nodes hidden under later opaque ones are left out; a canvas's frame handed square by square
// hides what lies under it only where its opaque squares meet with no gap.

#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "hidden_nodes.hpp"
#include "qel/gobject_ref.hpp"
#include "qel_toolkit_gtk/object_ref.hpp"

namespace qel_toolkit_gtk {
namespace {

class HiddenNodes : public ::testing::Test {
protected:
    // Render nodes are GTK's types, registered as it starts.
    static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check()); }
};

struct Square {
    float x, y, width, height;
    bool opaque = true;
};

// A texture of one colour, noted opaque where asked.
ObjectRef square_texture(int width, int height, bool opaque) {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height, opaque ? 0xFF336699u : 0x80336699u);
    qel::GBytesHandle bytes(g_bytes_new(pixels.data(), pixels.size() * 4));
    ObjectRef texture = ObjectRef::adopt(
        gdk_memory_texture_new(width, height, GDK_MEMORY_DEFAULT, bytes.get(), static_cast<gsize>(width) * 4));
    if (opaque) mark_opaque_texture(texture.as<GdkTexture>());
    return texture;
}

// Whether a page's background of 300 × 200 units is left out under a canvas handed as `squares`.
bool background_left_out(const std::vector<Square>& squares) {
    const GdkRGBA grey{0.5F, 0.5F, 0.5F, 1.0F};
    const graphene_rect_t page = GRAPHENE_RECT_INIT(0, 0, 300, 200);
    std::vector<GskRenderNode*> pieces;
    std::vector<ObjectRef> textures;
    for (const Square& square : squares) {
        textures.push_back(square_texture(static_cast<int>(square.width + 0.5F), static_cast<int>(square.height + 0.5F),
                                          square.opaque));
        const graphene_rect_t bounds = GRAPHENE_RECT_INIT(square.x, square.y, square.width, square.height);
        pieces.push_back(gsk_texture_node_new(textures.back().as<GdkTexture>(), &bounds));
    }
    std::vector<GskRenderNode*> nodes{gsk_color_node_new(&grey, &page),
                                      gsk_container_node_new(pieces.data(), static_cast<guint>(pieces.size()))};
    for (GskRenderNode* piece : pieces) gsk_render_node_unref(piece);
    drop_hidden_nodes(nodes);
    const bool left_out = nodes.size() == 1;
    for (GskRenderNode* node : nodes) gsk_render_node_unref(node);
    return left_out;
}

// The squares of a 128-pixel grid over the page at `scale` pixels a unit, as a canvas places them.
std::vector<Square> grid(float scale) {
    std::vector<Square> squares;
    const int width = static_cast<int>(300 * scale), height = static_cast<int>(200 * scale);
    for (int y = 0; y < height; y += 128) {
        for (int x = 0; x < width; x += 128) {
            const int w = std::min(128, width - x), h = std::min(128, height - y);
            squares.push_back({static_cast<float>(x / static_cast<double>(scale)),
                               static_cast<float>(y / static_cast<double>(scale)),
                               static_cast<float>(w / static_cast<double>(scale)),
                               static_cast<float>(h / static_cast<double>(scale))});
        }
    }
    return squares;
}

TEST_F(HiddenNodes, OpaqueSquaresThatMeetHideWhatLiesUnderThemAndAnyGapLetsItShow) {
    EXPECT_TRUE(background_left_out({{0, 0, 300, 200}}));
    // Squares whose edges meet only to within the rounding of their places (at 1.25 pixels a
    // unit, 128 pixels are 102.4 units).
    EXPECT_TRUE(background_left_out(grid(1)));
    EXPECT_TRUE(background_left_out(grid(1.25F)));

    std::vector<Square> see_through = grid(1);
    see_through[2].opaque = false;
    EXPECT_FALSE(background_left_out(see_through));

    std::vector<Square> missing = grid(1);
    missing.erase(missing.begin() + 3);
    EXPECT_FALSE(background_left_out(missing));

    // As much area as the page, but two squares on one place leave a hole.
    std::vector<Square> doubled = grid(1);
    doubled[4] = doubled[0];
    EXPECT_FALSE(background_left_out(doubled));

    // A gap of a whole pixel between two columns.
    std::vector<Square> apart = grid(1);
    for (Square& square : apart) {
        if (square.x >= 128) square.x += 1;
    }
    EXPECT_FALSE(background_left_out(apart));
}

}  // namespace
}  // namespace qel_toolkit_gtk
