// Draws the still art of the home tiles to the pictures the home screen shows, with each game's own
// drawing, at the tile's side for each screen scale the home screen knows, as a canvas replays a
// drawing. Run by the build
// for the games whose `quindle_game` call says TILE_ART; a game listed without still art, or with
// still art and not listed, fails the build, so the pictures and the games never drift apart. So does
// art that draws differently in any of the program's languages (a picture is one language's). Art
// that writes in the desktop's interface font is drawn in the font found here, and how that font
// measures its texts is written beside the pictures, for the home screen to compare with the
// desktop's (gamekit/still_tile.hpp).
//   quindle_tile_art <assets directory> <fonts directory> <locales, comma-separated> <game id>[=<forms>]...

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gdk/gdk.h>
#include <gtk/gtk.h>
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "gamekit/descriptor.hpp"
#include "gamekit/still_tile.hpp"
#include "qel/cairo_handles.hpp"
#include "qel_core/environment/image.hpp"
#include "qel_localization/localizer.hpp"
#include "qel_spec/lower.hpp"
#include "qel_toolkit_gtk/image_codec.hpp"
#include "qel_toolkit_gtk/image_table.hpp"
#include "qel_toolkit_gtk/measure.hpp"
#include "qel_toolkit_gtk/object_ref.hpp"
#include "qel_raster/replay.hpp"
#include "quindle/built_games.hpp"

namespace {

namespace fs = std::filesystem;
using qel_toolkit_gtk::ObjectRef;

void register_fonts(const fs::path& directory) {
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(directory, error)) {
        if (entry.is_regular_file())
            FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(entry.path().c_str()));
    }
}

// The picture a drawing reads, decoded into the image table the replay looks pictures up in, as
// the program decodes it.
std::optional<qel_core::image::Image> load_picture(const fs::path& file, std::uint64_t id) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!in.good() && !in.eof()) return std::nullopt;
    std::optional<qel_core::image::ImageInfo> info = qel_toolkit_gtk::keep_image(id, bytes);
    if (!info) return std::nullopt;
    return qel_core::image::Image(id, *info);
}

qel_pieces::canvas::DrawCommands draw_art(const gamekit::decorate::PictureDraw& art,
                                          const std::optional<qel_core::image::Image>& picture,
                                          std::string_view locale) {
    qel_localization::set_locale(locale);
    qel_pieces::canvas::Painter painter;
    art(painter, picture, gamekit::kStillTileSide, gamekit::kStillTileSide);
    return std::move(painter.commands);
}

// The locales an art draws differently in than in the first one.
std::vector<std::string> locales_that_differ(const gamekit::decorate::PictureDraw& art,
                                             const std::optional<qel_core::image::Image>& picture,
                                             const std::vector<std::string>& locales) {
    std::vector<std::string> differing;
    const qel_pieces::canvas::DrawCommands first = draw_art(art, picture, locales.front());
    for (std::size_t i = 1; i < locales.size(); ++i) {
        if (!(draw_art(art, picture, locales[i]) == first)) differing.push_back(locales[i]);
    }
    return differing;
}

// The family GTK names for the interface font when the desktop names none, which the program's
// canvases then draw in: the default of its font setting, read without a display.
std::optional<std::string> default_interface_family() {
    auto* settings = static_cast<GObjectClass*>(g_type_class_ref(GTK_TYPE_SETTINGS));
    GParamSpec* spec = g_object_class_find_property(settings, "gtk-font-name");
    std::optional<std::string> family;
    if (spec != nullptr && G_IS_PARAM_SPEC_STRING(spec)) {
        if (const char* name = g_value_get_string(g_param_spec_get_default_value(spec))) {
            PangoFontDescription* described = pango_font_description_from_string(name);
            const char* named = pango_font_description_get_family(described);
            if (named != nullptr && *named != '\0') family = named;
            pango_font_description_free(described);
        }
    }
    g_type_class_unref(settings);
    return family;
}

// How the interface font found here measures the art's texts in it, as the program measures text.
std::vector<gamekit::FontProbe> measured_probes(const qel_pieces::canvas::DrawCommands& commands) {
    std::vector<gamekit::FontProbe> probes = gamekit::interface_font_texts(commands);
    for (gamekit::FontProbe& probe : probes) {
        qel_raster::CanvasTextStyle style;
        style.weight = probe.weight;
        style.italic = probe.italic;
        probe.metrics = qel_toolkit_gtk::measure_text(probe.text, style, gamekit::kFontProbeSize);
    }
    return probes;
}

bool write_probes(const std::vector<gamekit::FontProbe>& probes, const fs::path& output) {
    std::error_code error;
    fs::create_directories(output.parent_path(), error);
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    out << gamekit::format_font_probes(probes);
    out.close();
    return out.good();
}

// Writes the pixbuf's straight RGBA rows as a PNG, stored rather than compressed and with no row
// filter: the home screen decodes the picture at every start, and such a file decodes without
// inflating or reversing a filter, a row copy each. (The pixbuf saver lets the filters be chosen
// per row, and undoing them was half of each decode.)
bool write_png(GdkPixbuf* pixbuf, const fs::path& output) {
    std::FILE* file = std::fopen(output.c_str(), "wb");
    if (file == nullptr) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    bool written = false;
    if (info != nullptr && setjmp(png_jmpbuf(png)) == 0) {
        const int width = gdk_pixbuf_get_width(pixbuf);
        const int height = gdk_pixbuf_get_height(pixbuf);
        const int stride = gdk_pixbuf_get_rowstride(pixbuf);
        const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf);
        png_init_io(png, file);
        png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                     PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
        png_set_compression_level(png, 0);
        png_write_info(png, info);
        for (int row = 0; row < height; ++row) png_write_row(png, pixels + static_cast<std::ptrdiff_t>(row) * stride);
        png_write_end(png, nullptr);
        written = true;
    }
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0 && written;
}

// Draws the art and writes it as the picture the home screen shows.
bool write_art(const gamekit::decorate::PictureDraw& art, const std::optional<qel_core::image::Image>& picture,
               const std::string& locale, double scale, const fs::path& output) {
    const qel_spec::DrawList list = qel_spec::lower_canvas(draw_art(art, picture, locale));
    const int pixels = static_cast<int>(gamekit::kStillTileSide * scale);
    qel::CairoSurface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixels, pixels));
    cairo_surface_set_device_scale(surface.get(), scale, scale);
    {
        qel::CairoContext cr(cairo_create(surface.get()));
        qel_raster::replay_draw_list(cr.get(), list.ops, list.strings, scale);
        if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) return false;
    }
    cairo_surface_flush(surface.get());
    ObjectRef pixbuf = ObjectRef::adopt(gdk_pixbuf_get_from_surface(surface.get(), 0, 0, pixels, pixels));
    if (!pixbuf || gdk_pixbuf_get_n_channels(pixbuf.as<GdkPixbuf>()) != 4) return false;
    std::error_code error;
    fs::create_directories(output.parent_path(), error);
    return write_png(pixbuf.as<GdkPixbuf>(), output);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s <assets directory> <fonts directory> <locales> <game id>...\n", argv[0]);
        return 2;
    }
    const fs::path assets = argv[1];
    register_fonts(argv[2]);
    qel_raster::set_offscreen_interface_font_family(default_interface_family());
    std::vector<std::string> locales;
    for (std::string_view rest = argv[3]; !rest.empty();) {
        const std::size_t comma = std::min(rest.find(','), rest.size());
        if (comma > 0) locales.emplace_back(rest.substr(0, comma));
        rest.remove_prefix(std::min(comma + 1, rest.size()));
    }
    if (locales.empty()) {
        std::fprintf(stderr, "%s: no locales\n", argv[0]);
        return 2;
    }
    // Each game listed as "<id>", or "<id>=<forms>" for art of more than one form.
    std::vector<std::pair<std::string, std::size_t>> listed;
    for (int i = 4; i < argc; ++i) {
        const std::string_view entry = argv[i];
        const std::size_t equals = entry.find('=');
        std::size_t forms = 1;
        if (equals != std::string_view::npos)
            forms = std::strtoul(std::string(entry.substr(equals + 1)).c_str(), nullptr, 10);
        listed.emplace_back(std::string(entry.substr(0, equals)), forms);
    }
    qel_toolkit_gtk::install_image_table_lookup();
    std::uint64_t next_image = 1;
    int failures = 0;
    for (const gamekit::GameDescriptor* game : quindle::built_games()) {
        const std::string id(game->id);
        const auto place =
            std::find_if(listed.begin(), listed.end(), [&](const auto& entry) { return entry.first == id; });
        const bool wanted = place != listed.end();
        const std::size_t forms_listed = wanted ? place->second : 0;
        if (wanted) listed.erase(place);
        if (wanted != static_cast<bool>(game->tile_art)) {
            std::fprintf(stderr, "%s: %s %s\n", argv[0], id.c_str(),
                         wanted ? "is listed for TILE_ART but its descriptor has no tile_art"
                                : "has a tile_art but its quindle_game call does not say TILE_ART");
            ++failures;
            continue;
        }
        if (!wanted) continue;
        const gamekit::StillTile art = game->tile_art();
        if (gamekit::still_forms(art) != forms_listed) {
            std::fprintf(stderr, "%s: %s: the tile art takes %zu forms, its quindle_game call says %zu\n", argv[0],
                         id.c_str(), gamekit::still_forms(art), forms_listed);
            ++failures;
            continue;
        }
        std::optional<qel_core::image::Image> picture;
        if (!art.picture.empty()) {
            picture = load_picture(assets / std::string(art.picture), next_image++);
            if (!picture) {
                std::fprintf(stderr, "%s: %s: cannot read %s\n", argv[0], id.c_str(), std::string(art.picture).c_str());
                ++failures;
                continue;
            }
        }
        for (std::size_t form = 0; form < gamekit::still_forms(art); ++form) {
            const gamekit::decorate::PictureDraw& draw = art.forms.empty() ? art.draw : art.forms[form];
            if (const std::vector<std::string> differing = locales_that_differ(draw, picture, locales);
                !differing.empty()) {
                std::fprintf(stderr, "%s: %s: the tile art draws differently in %s than in %s, so it is not still\n",
                             argv[0], id.c_str(), differing.front().c_str(), locales.front().c_str());
                ++failures;
                break;
            }
            const fs::path probes = assets / gamekit::still_tile_fonts_asset(id, form);
            if (!write_probes(measured_probes(draw_art(draw, picture, locales.front())), probes)) {
                std::fprintf(stderr, "%s: %s: cannot write %s\n", argv[0], id.c_str(), probes.c_str());
                ++failures;
            }
            for (const double scale : gamekit::kStillTileScales) {
                const fs::path output = assets / gamekit::still_tile_asset(id, scale, form);
                if (!write_art(draw, picture, locales.front(), scale, output)) {
                    std::fprintf(stderr, "%s: %s: cannot write %s\n", argv[0], id.c_str(), output.c_str());
                    ++failures;
                }
            }
        }
    }
    for (const auto& [unknown, forms] : listed) {
        std::fprintf(stderr, "%s: %s is listed for TILE_ART but is not a built game\n", argv[0], unknown.c_str());
        ++failures;
    }
    return failures == 0 ? 0 : 1;
}
