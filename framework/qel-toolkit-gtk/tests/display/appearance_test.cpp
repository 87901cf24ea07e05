// Icon colours on a real display: pictures and list item icons recoloured at load time take the
// new colours when the system switches between light and dark, pictures with fixed colours stay as
// they are, and navigation menu icons take the tint their row gives, again when the appearance
// changes.

#include <adwaita.h>
#include <gtk/gtk.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "qel/testing/scoped_env.hpp"
#include "qel/testing/temp_dir.hpp"
#include "qel_pieces/image.hpp"
#include "qel_pieces/list_item.hpp"
#include "qel_spec/color.hpp"
#include "qel_toolkit_gtk/builder.hpp"
#include "qel_toolkit_gtk/object_ref.hpp"
#include "qel_toolkit_gtk/structure.hpp"
#include "qel_toolkit_gtk/style.hpp"
#include "qel_toolkit_gtk/toolkit.hpp"
#include "qel_toolkit_gtk/updates.hpp"

namespace qel_toolkit_gtk {
namespace {

using qel_spec::Rgba;

// The red, green and blue bytes of the pixel at the middle of a picture's or an image's texture.
std::optional<std::array<int, 3>> texture_middle_pixel(GtkWidget* view) {
    GdkPaintable* paintable = nullptr;
    if (GTK_IS_PICTURE(view)) paintable = gtk_picture_get_paintable(GTK_PICTURE(view));
    if (GTK_IS_IMAGE(view)) paintable = gtk_image_get_paintable(GTK_IMAGE(view));
    if (paintable == nullptr || !GDK_IS_TEXTURE(paintable)) return std::nullopt;
    GdkTexture* texture = GDK_TEXTURE(paintable);
    const int width = gdk_texture_get_width(texture);
    const int height = gdk_texture_get_height(texture);
    std::vector<guchar> pixels(static_cast<std::size_t>(width) * height * 4);
    gdk_texture_download(texture, pixels.data(), static_cast<gsize>(width) * 4);
    // Cairo's byte order on little-endian machines: blue, green, red, alpha (all opaque here).
    const guchar* pixel = pixels.data() + ((height / 2) * width + width / 2) * 4;
    return std::array<int, 3>{pixel[2], pixel[1], pixel[0]};
}

class AppearanceOnDisplay : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(gtk_init_check());
        adw_init();
    }
    void SetUp() override {
        // An opaque mid-grey square the pictures load by name.
        ObjectRef square = ObjectRef::adopt(gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 8, 8));
        gdk_pixbuf_fill(square.as<GdkPixbuf>(), 0x808080ff);
        ASSERT_TRUE(gdk_pixbuf_save(square.as<GdkPixbuf>(), (images_ / "square.png").c_str(), "png", nullptr, nullptr));
        env_.set("QEL_IMAGE_ROOT", images_.path().string());
        set_scheme(ADW_COLOR_SCHEME_FORCE_LIGHT, false);
    }
    void TearDown() override {
        set_scheme(ADW_COLOR_SCHEME_DEFAULT, false);
        qel_spec::set_theme_palette(qel_spec::Theme{});
    }

    // Switches the style manager and hands the core's side of the change (the palette the element
    // tree would read back from the backend) to this thread, then runs the refresh.
    static void set_scheme(AdwColorScheme scheme, bool refresh) {
        adw_style_manager_set_color_scheme(adw_style_manager_get_default(), scheme);
        qel_spec::Theme palette;
        palette.dark = adw_style_manager_get_dark(adw_style_manager_get_default()) != FALSE;
        qel_spec::set_theme_palette(palette);
        if (refresh) refresh_appearance_styles();
    }

    ObjectRef picture(std::optional<qel_spec::Color> tint, std::uint8_t template_flag, std::uint8_t adaptive) {
        qel_pieces::image::ImageProps props;
        props.source = qel_pieces::image::ImageSource(std::string("square"));
        if (tint) props.color = *tint;
        props.flags = {0, template_flag, adaptive};
        return build_view(toolkit_, "qel.image", props, qel_core::NodeId{5, 1});
    }

    qel::testing::TempDir images_;
    qel::testing::ScopedEnv env_;
    GtkToolkit toolkit_;
};

// A role's colour is read again whenever the appearance changes, and after the sheets change once
// it is told so.
TEST_F(AppearanceOnDisplay, RoleColoursFollowTheAppearanceAndTheSheets) {
    constexpr std::uint8_t kText = 1;
    set_scheme(ADW_COLOR_SCHEME_FORCE_LIGHT, false);
    const Rgba light = role_color(kText);
    set_scheme(ADW_COLOR_SCHEME_FORCE_DARK, false);
    const Rgba dark = role_color(kText);
    EXPECT_GT(dark.red, light.red);
    set_scheme(ADW_COLOR_SCHEME_FORCE_LIGHT, false);
    EXPECT_EQ(role_color(kText), light);

    ObjectRef sheet = ObjectRef::adopt(gtk_css_provider_new());
    gtk_css_provider_load_from_data(sheet.as<GtkCssProvider>(), ".qel-role-1 { color: #ff0000; }", -1);
    gtk_style_context_add_provider_for_display(gdk_display_get_default(), sheet.as<GtkStyleProvider>(),
                                               GTK_STYLE_PROVIDER_PRIORITY_USER);
    forget_role_colors();
    EXPECT_EQ(role_color(kText), (Rgba{1, 0, 0, 1}));
    gtk_style_context_remove_provider_for_display(gdk_display_get_default(), sheet.as<GtkStyleProvider>());
    forget_role_colors();
    EXPECT_EQ(role_color(kText), light);
}

TEST_F(AppearanceOnDisplay, PicturesRecolouredAtLoadFollowTheAppearanceAndFixedOnesStay) {
    const Rgba light_blue{0, 0, 1, 1};
    const Rgba dark_green{0, 1, 0, 1};
    struct Case {
        const char* what;
        std::optional<qel_spec::Color> tint;
        std::uint8_t template_flag, adaptive;
        std::array<int, 3> light, dark;
    };
    const std::vector<Case> cases = {
        {"untinted, follows the appearance", std::nullopt, 0, 1, {26, 26, 26}, {255, 255, 255}},
        {"light/dark pair", qel_spec::Color::light_dark(light_blue, dark_green), 1, 0, {0, 0, 255}, {0, 255, 0}},
        {"literal tint", qel_spec::Color::literal({1, 0, 0, 1}), 1, 0, {255, 0, 0}, {255, 0, 0}},
        {"untinted, fixed", std::nullopt, 0, 0, {128, 128, 128}, {128, 128, 128}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        set_scheme(ADW_COLOR_SCHEME_FORCE_LIGHT, true);
        ObjectRef view = picture(c.tint, c.template_flag, c.adaptive);
        ASSERT_TRUE(GTK_IS_PICTURE(view.get()));
        EXPECT_EQ(texture_middle_pixel(view.as<GtkWidget>()), std::optional(c.light));
        set_scheme(ADW_COLOR_SCHEME_FORCE_DARK, true);
        EXPECT_EQ(texture_middle_pixel(view.as<GtkWidget>()), std::optional(c.dark));
        set_scheme(ADW_COLOR_SCHEME_FORCE_LIGHT, true);
        EXPECT_EQ(texture_middle_pixel(view.as<GtkWidget>()), std::optional(c.light));
    }
}

// A picture given as the bytes of an image file shows them, not its name; a vector document drawn
// in black, marked to follow the appearance, takes the icon colour of each appearance.
TEST_F(AppearanceOnDisplay, PicturesGivenAsBytesShowThemAndAVectorDocumentFollowsTheAppearance) {
    const std::string document = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">)"
                                 R"(<path d="M0 0h24v24H0z"/></svg>)";
    ObjectRef red = ObjectRef::adopt(gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 4, 4));
    gdk_pixbuf_fill(red.as<GdkPixbuf>(), 0xff0000ff);
    gchar* buffer = nullptr;
    gsize size = 0;
    ASSERT_TRUE(gdk_pixbuf_save_to_buffer(red.as<GdkPixbuf>(), &buffer, &size, "png", nullptr, nullptr));
    qel::GMemory<gchar> owned(buffer);
    const auto png = std::make_shared<const std::vector<std::uint8_t>>(reinterpret_cast<std::uint8_t*>(buffer),
                                                                       reinterpret_cast<std::uint8_t*>(buffer) + size);
    const auto svg = std::make_shared<const std::vector<std::uint8_t>>(document.begin(), document.end());

    qel_pieces::image::ImageProps props;
    props.source = qel_pieces::image::ImageSource(std::string("square"));
    props.encoded = png;
    ObjectRef view = build_view(toolkit_, "qel.image", props, qel_core::NodeId{5, 1});
    ASSERT_TRUE(GTK_IS_PICTURE(view.get()));
    EXPECT_EQ(texture_middle_pixel(view.as<GtkWidget>()), (std::optional<std::array<int, 3>>({255, 0, 0})));
    // Without bytes the name is shown again.
    props.encoded = nullptr;
    update_view(toolkit_, view.as<GtkWidget>(), "qel.image", qel_core::AnyValue(props), std::nullopt);
    EXPECT_EQ(texture_middle_pixel(view.as<GtkWidget>()), (std::optional<std::array<int, 3>>({128, 128, 128})));

    qel_pieces::image::ImageProps symbol;
    symbol.encoded = svg;
    symbol.flags = {0, 0, 1};
    ObjectRef icon = build_view(toolkit_, "qel.image", symbol, qel_core::NodeId{5, 2});
    ASSERT_TRUE(GTK_IS_PICTURE(icon.get()));
    GdkPaintable* shown = gtk_picture_get_paintable(icon.as<GtkPicture>());
    ASSERT_TRUE(shown != nullptr && GDK_IS_TEXTURE(shown));
    EXPECT_EQ(gdk_texture_get_width(GDK_TEXTURE(shown)), 24);
    EXPECT_EQ(texture_middle_pixel(icon.as<GtkWidget>()), (std::optional<std::array<int, 3>>({26, 26, 26})));
    set_scheme(ADW_COLOR_SCHEME_FORCE_DARK, true);
    EXPECT_EQ(texture_middle_pixel(icon.as<GtkWidget>()), (std::optional<std::array<int, 3>>({255, 255, 255})));
}

TEST_F(AppearanceOnDisplay, ListItemIconsTakeTheIconColourOfTheNewAppearance) {
    qel_pieces::leaves::ListItemProps props;
    props.title = "Square";
    props.icon = qel_pieces::leaves::Icon{std::string("square")};
    ObjectRef row = build_view(toolkit_, "qel.list_item", props, qel_core::NodeId{5, 2});
    ASSERT_TRUE(GTK_IS_BOX(row.get()));
    GtkWidget* slot = gtk_widget_get_first_child(row.as<GtkWidget>());
    auto icon_pixel = [&] { return texture_middle_pixel(gtk_widget_get_first_child(slot)); };
    EXPECT_EQ(icon_pixel(), (std::optional<std::array<int, 3>>({26, 26, 26})));
    set_scheme(ADW_COLOR_SCHEME_FORCE_DARK, true);
    EXPECT_EQ(icon_pixel(), (std::optional<std::array<int, 3>>({255, 255, 255})));
    EXPECT_EQ(gtk_widget_get_next_sibling(gtk_widget_get_first_child(slot)), nullptr);
}

TEST_F(AppearanceOnDisplay, NavigationMenuRowIconsTakeTheirTint) {
    NavMenuProps props;
    NavMenuRow row;
    row.title = "Square";
    row.key = "s";
    row.leading_icon = "square";
    row.leading_tint = qel_spec::Color::literal({0, 0, 1, 1});
    row.trailing_icon = "square";
    props.rows = {row};
    ObjectRef menu = ObjectRef::retain(build_nav_menu(props, 9));
    GtkListBoxRow* shown = gtk_list_box_get_row_at_index(nav_menu_list_box(menu.as<GtkWidget>()), 0);
    ASSERT_NE(shown, nullptr);
    GtkWidget* box = gtk_list_box_row_get_child(shown);
    GtkWidget* leading = gtk_widget_get_first_child(box);
    GtkWidget* trailing = gtk_widget_get_last_child(box);
    EXPECT_EQ(texture_middle_pixel(leading), (std::optional<std::array<int, 3>>({0, 0, 255})));
    // Untinted, a name the icon theme is asked for.
    ASSERT_TRUE(GTK_IS_IMAGE(trailing));
    EXPECT_EQ(gtk_image_get_storage_type(GTK_IMAGE(trailing)), GTK_IMAGE_ICON_NAME);
}

TEST_F(AppearanceOnDisplay, NavigationMenuIconsTintedByAppearanceAreDrawnAgainAndTheRowStays) {
    NavMenuProps props;
    NavMenuRow row;
    row.title = "Square";
    row.key = "s";
    row.leading_icon = "square";
    row.leading_tint = qel_spec::Color::light_dark({0, 0, 1, 1}, {0, 1, 0, 1});
    row.trailing_icon = "square";
    row.trailing_tint = qel_spec::Color::literal({1, 0, 0, 1});
    NavMenuRow plain;
    plain.title = "Plain";
    plain.key = "p";
    props.rows = {plain, row};
    props.selected = 1;
    ObjectRef menu = ObjectRef::retain(build_nav_menu(props, 9));
    GtkListBox* list = nav_menu_list_box(menu.as<GtkWidget>());
    GtkListBoxRow* shown = gtk_list_box_get_row_at_index(list, 1);
    ASSERT_NE(shown, nullptr);
    auto pixels = [&] {
        GtkWidget* box = gtk_list_box_row_get_child(shown);
        return std::pair{texture_middle_pixel(gtk_widget_get_first_child(box)),
                         texture_middle_pixel(gtk_widget_get_last_child(box))};
    };
    using Pixel = std::optional<std::array<int, 3>>;
    EXPECT_EQ(pixels(), std::pair(Pixel({0, 0, 255}), Pixel({255, 0, 0})));
    set_scheme(ADW_COLOR_SCHEME_FORCE_DARK, true);
    EXPECT_EQ(pixels(), std::pair(Pixel({0, 255, 0}), Pixel({255, 0, 0})));
    set_scheme(ADW_COLOR_SCHEME_FORCE_LIGHT, true);
    EXPECT_EQ(pixels(), std::pair(Pixel({0, 0, 255}), Pixel({255, 0, 0})));
    // Same row widget, still selected, and the plain row kept its label.
    EXPECT_EQ(gtk_list_box_get_row_at_index(list, 1), shown);
    EXPECT_EQ(gtk_list_box_get_selected_row(list), shown);
    EXPECT_TRUE(GTK_IS_LABEL(gtk_list_box_row_get_child(gtk_list_box_get_row_at_index(list, 0))));
}

}  // namespace
}  // namespace qel_toolkit_gtk
