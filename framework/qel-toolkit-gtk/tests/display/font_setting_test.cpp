// Canvas text without a family of its own takes the family of the desktop's interface font.

#include <gtk/gtk.h>

#include <gtest/gtest.h>

#include "qel_raster/replay.hpp"

namespace qel_toolkit_gtk {
namespace {

TEST(FontDescriptionOnADisplay, AnEmptyFamilyTakesTheInterfaceFontFamilyOnly) {
    ASSERT_TRUE(gtk_init_check());
    GtkSettings* settings = gtk_settings_get_default();
    ASSERT_NE(settings, nullptr);

    g_object_set(settings, "gtk-font-name", "DejaVu Serif Bold Italic 11", nullptr);
    qel_raster::FontDescription font = qel_raster::font_description({}, 10);
    EXPECT_STREQ(pango_font_description_get_family(font.get()), "DejaVu Serif");
    EXPECT_EQ(pango_font_description_get_weight(font.get()), PANGO_WEIGHT_NORMAL);
    EXPECT_EQ(pango_font_description_get_style(font.get()), PANGO_STYLE_NORMAL);
    EXPECT_EQ(pango_font_description_get_size(font.get()), 10 * PANGO_SCALE);
    EXPECT_TRUE(pango_font_description_get_size_is_absolute(font.get()));

    qel_raster::FontDescription own = qel_raster::font_description({"Monospace", 0, false}, 10);
    EXPECT_STREQ(pango_font_description_get_family(own.get()), "Monospace");

    // Read at every call: a changed setting shows at once; one without a family sets none.
    g_object_set(settings, "gtk-font-name", "Cantarell 11", nullptr);
    EXPECT_STREQ(pango_font_description_get_family(qel_raster::font_description({}, 10).get()), "Cantarell");
    g_object_set(settings, "gtk-font-name", "11", nullptr);
    qel_raster::FontDescription bare = qel_raster::font_description({}, 10);
    EXPECT_EQ(pango_font_description_get_set_fields(bare.get()) & PANGO_FONT_MASK_FAMILY, 0);
}

}  // namespace
}  // namespace qel_toolkit_gtk
