#include "qel_spec/symbols.hpp"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <gtest/gtest.h>

#include "qel/cairo_handles.hpp"
#include "qel/gobject_ref.hpp"

namespace qel_spec {
namespace {

TEST(Symbols, GivenOutlinesAndTheDocumentForm) {
    EXPECT_EQ(symbol_path_data(Symbol::Add), "M11 5h2v6h6v2h-6v6h-2v-6H5v-2h6z");
    EXPECT_EQ(symbol_path_data(Symbol::Check), "M9 16.2L4.8 12l-1.4 1.4L9 19 21 7l-1.4-1.4z");
    EXPECT_EQ(symbol_path_data(Symbol::Open), symbol_path_data(Symbol::Folder));
    EXPECT_EQ(symbol_svg(Symbol::Stop),
              "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\"><path fill-rule=\"evenodd\" "
              "d=\"M6 6h12v12H6z\"/></svg>");
    EXPECT_EQ(symbol_svg(53),
              "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\"><path "
              "fill-rule=\"evenodd\" d=\"\"/></svg>");
    EXPECT_FALSE(symbol_path_data(55));
    EXPECT_FALSE(symbol_svg(Symbol::History));
    EXPECT_EQ(symbol_name(20), "Sidebar");
    EXPECT_EQ(symbol_name(57), "History");
    EXPECT_FALSE(symbol_name(58));
}

// Every outline must parse and put ink on a 16 px icon; a typo in path data would draw nothing.
TEST(Symbols, EveryOutlineRendersAtSixteenPixels) {
    std::size_t longest = 0;
    for (std::size_t i = 0; i < kBuiltinSymbolCount; ++i) {
        std::string name(*symbol_name(i));
        std::string svg = *symbol_svg(i);
        GError* error = nullptr;
        qel::ObjectRef handle = qel::ObjectRef::adopt(
            rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &error));
        qel::GErrorHandle failure(error);
        ASSERT_TRUE(handle) << name << ": " << (failure ? failure->message : "");
        qel::CairoSurface surface(cairo_image_surface_create(CAIRO_FORMAT_A8, 16, 16));
        qel::CairoContext cr(cairo_create(surface.get()));
        RsvgRectangle viewport{0, 0, 16, 16};
        EXPECT_TRUE(rsvg_handle_render_document(handle.as<RsvgHandle>(), cr.get(), &viewport, nullptr)) << name;
        cairo_surface_flush(surface.get());
        const unsigned char* pixels = cairo_image_surface_get_data(surface.get());
        int stride = cairo_image_surface_get_stride(surface.get());
        long ink = 0;
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) ink += pixels[y * stride + x];
        }
        if (i == static_cast<std::size_t>(Symbol::Text)) {
            EXPECT_EQ(ink, 0) << name;
        } else {
            EXPECT_GT(ink, 255 * 8) << name;        // at least a few pixels' worth
            EXPECT_LT(ink, 255 * 16 * 16) << name;  // and not a solid square
        }
        longest = std::max(longest, symbol_path_data(i)->size());
    }
    EXPECT_EQ(symbol_path_data(Symbol::Settings)->size(), longest);
}

}  // namespace
}  // namespace qel_spec
