// Symbol icons: themed names, the icon cache and tinted symbol rasters.

#include "qel_toolkit_gtk/icons.hpp"

#include <adwaita.h>
#include <unistd.h>

#include <array>
#include <fstream>
#include <iterator>
#include <system_error>

#include "qel/gobject_ref.hpp"
#include "qel/log.hpp"
#include "qel_toolkit_gtk/borrow.hpp"
#include "qel_toolkit_gtk/env.hpp"

namespace qel_toolkit_gtk {

namespace {

constexpr const char* kIconTarget = "qel_toolkit_gtk";

struct ThemedNames {
    std::array<const char*, 3> names;
    std::size_t count;
};

// Indexed by symbol.
constexpr std::array<ThemedNames, qel_spec::kSymbolCount> kThemedNames{{
    {{"list-add-symbolic"}, 1},
    {{"list-remove-symbolic"}, 1},
    {{"user-trash-symbolic", "edit-delete-symbolic"}, 2},
    {{"document-edit-symbolic", "edit-symbolic"}, 2},
    {{"document-new-symbolic", "list-add-symbolic"}, 2},
    {{"document-open-symbolic", "folder-open-symbolic"}, 2},
    {{"document-save-symbolic"}, 1},
    {{"document-print-symbolic", "printer-symbolic"}, 2},
    {{"view-refresh-symbolic"}, 1},
    {{"system-search-symbolic", "edit-find-symbolic"}, 2},
    {{"emblem-shared-symbolic", "send-to-symbolic"}, 2},
    {{"preferences-system-symbolic", "emblem-system-symbolic"}, 2},
    {{"dialog-information-symbolic", "help-about-symbolic"}, 2},
    {{"starred-symbolic", "non-starred-symbolic", "star-symbolic"}, 3},
    {{"user-bookmarks-symbolic", "bookmark-new-symbolic"}, 2},
    {{"go-previous-symbolic"}, 1},
    {{"go-next-symbolic"}, 1},
    {{"go-up-symbolic", "pan-up-symbolic"}, 2},
    {{"go-down-symbolic", "pan-down-symbolic"}, 2},
    {{"go-home-symbolic", "user-home-symbolic"}, 2},
    {{"sidebar-show-symbolic", "view-dual-symbolic"}, 2},
    {{"view-filter-symbolic", "funnel-symbolic"}, 2},
    {{"view-sort-ascending-symbolic"}, 1},
    {{"view-more-symbolic", "open-menu-symbolic"}, 2},
    {{"media-playback-start-symbolic"}, 1},
    {{"media-playback-pause-symbolic"}, 1},
    {{"media-playback-stop-symbolic"}, 1},
    {{"camera-photo-symbolic", "camera-symbolic"}, 2},
    {{"text-x-script-symbolic", "utilities-terminal-symbolic"}, 2},
    {{"weather-clear-symbolic", "display-brightness-symbolic"}, 2},
    {{"weather-clear-night-symbolic", "night-light-symbolic"}, 2},
    {{"preferences-desktop-theme-symbolic", "emblem-system-symbolic"}, 2},
    {{"zoom-in-symbolic"}, 1},
    {{"zoom-out-symbolic"}, 1},
    {{"zoom-original-symbolic", "zoom-original"}, 2},
    {{"edit-undo-symbolic"}, 1},
    {{"edit-redo-symbolic"}, 1},
    {{"edit-copy-symbolic"}, 1},
    {{"edit-cut-symbolic"}, 1},
    {{"edit-paste-symbolic"}, 1},
    {{"mail-send-symbolic", "mail-unread-symbolic"}, 2},
    {{"folder-symbolic"}, 1},
    {{"text-x-generic-symbolic", "document-symbolic"}, 2},
    {{"object-select-symbolic", "emblem-ok-symbolic"}, 2},
    {{"window-close-symbolic"}, 1},
    {{"dialog-warning-symbolic"}, 1},
    {{"draw-rectangle-symbolic", "draw-rectangle"}, 2},
    {{"draw-ellipse-symbolic", "draw-ellipse"}, 2},
    {{}, 0},
    {{}, 0},
    {{"draw-line-symbolic", "draw-line"}, 2},
    {{"object-group-symbolic", "object-group"}, 2},
    {{"object-ungroup-symbolic", "object-ungroup"}, 2},
    {{}, 0},
    {{"find-location-symbolic", "find-location"}, 2},
    {{"view-paged-symbolic", "tab-new"}, 2},
    {{"user-bookmarks-symbolic", "bookmarks"}, 2},
    {{"document-open-recent-symbolic", "document-open-recent"}, 2},
}};

GtkIconTheme* default_icon_theme() {
    GdkDisplay* display = gdk_display_get_default();
    return display != nullptr ? gtk_icon_theme_get_for_display(display) : nullptr;
}

// 64-bit FNV-1a: stable across runs and builds, so one executable keeps one cache directory.
std::uint64_t path_hash(std::string_view text) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

std::string executable_path() {
    std::error_code error;
    std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : path.string();
}

struct IconCacheState {
    bool prepared = false;
    std::optional<std::filesystem::path> directory;
};

std::string lower_ascii(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(g_ascii_tolower(c));
    return out;
}

// The symbol's SVG rasterised at `size` square, aspect kept; none when it does not decode.
qel::ObjectRef rasterise_symbol(qel_spec::Symbol symbol, int size) {
    std::optional<std::string> svg = qel_spec::symbol_svg(symbol);
    if (!svg) return {};
    qel::ObjectRef stream = qel::ObjectRef::adopt(
        g_memory_input_stream_new_from_data(svg->data(), static_cast<gssize>(svg->size()), nullptr));
    GError* error = nullptr;
    qel::ObjectRef pixbuf = qel::ObjectRef::adopt(
        gdk_pixbuf_new_from_stream_at_scale(stream.as<GInputStream>(), size, size, TRUE, nullptr, &error));
    qel::GErrorHandle failure(error);
    if (failure) {
        QEL_LOG_WARN(kIconTarget, "gtk: symbol {} does not decode: {}",
                     qel_spec::symbol_name(static_cast<std::size_t>(symbol)).value_or("?"), failure->message);
        return {};
    }
    return pixbuf;
}

std::optional<std::vector<std::uint8_t>> png_bytes(GdkPixbuf* pixbuf) {
    gchar* buffer = nullptr;
    gsize size = 0;
    GError* error = nullptr;
    const bool saved = gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, "png", &error, nullptr) != FALSE;
    qel::GMemory<gchar> owned_buffer(buffer);
    qel::GErrorHandle failure(error);
    if (!saved) return std::nullopt;
    return std::vector<std::uint8_t>(reinterpret_cast<std::uint8_t*>(buffer),
                                     reinterpret_cast<std::uint8_t*>(buffer) + size);
}

}  // namespace

void refresh_icon_theme() {
    GtkIconTheme* theme = default_icon_theme();
    if (theme == nullptr) return;
    qel::GStrvHandle paths(gtk_icon_theme_get_search_path(theme));
    gtk_icon_theme_set_search_path(theme, paths.get());
}

bool icon_theme_serves(const std::string& name, const std::filesystem::path& file) {
    GtkIconTheme* theme = default_icon_theme();
    if (theme == nullptr) return false;
    qel::ObjectRef icon = qel::ObjectRef::adopt(gtk_icon_theme_lookup_icon(
        theme, name.c_str(), nullptr, 16, 1, GTK_TEXT_DIR_NONE, static_cast<GtkIconLookupFlags>(0)));
    if (!icon) return false;
    qel::ObjectRef found = qel::ObjectRef::adopt(gtk_icon_paintable_get_file(icon.as<GtkIconPaintable>()));
    if (!found) return false;
    qel::GMemory<char> path(g_file_get_path(found.as<GFile>()));
    std::error_code error;
    return path && std::filesystem::equivalent(path.get(), file, error);
}

std::span<const char* const> themed_icon_names(qel_spec::Symbol symbol) {
    const auto index = static_cast<std::size_t>(symbol);
    if (index >= kThemedNames.size()) return {};
    return {kThemedNames[index].names.data(), kThemedNames[index].count};
}

std::optional<std::string> icon_theme_has(qel_spec::Symbol symbol) {
    GtkIconTheme* theme = default_icon_theme();
    if (theme == nullptr) return std::nullopt;
    for (const char* name : themed_icon_names(symbol)) {
        if (gtk_icon_theme_has_icon(theme, name)) return std::string(name);
    }
    return std::nullopt;
}

std::filesystem::path icon_cache_dir_for(const std::filesystem::path& cache_root, std::string_view executable) {
    char hex[17] = {};
    g_snprintf(hex, sizeof hex, "%016" G_GINT64_MODIFIER "x", static_cast<guint64>(path_hash(executable)));
    return cache_root / "qel" / "symbolic" / hex;
}

std::optional<std::filesystem::path> icon_cache_dir() {
    IconCacheState& state = PerThread<IconCacheState>::get();
    if (state.prepared) return state.directory;
    state.prepared = true;
    std::optional<std::filesystem::path> root;
    if (std::optional<std::string> cache = env_var("XDG_CACHE_HOME"); cache && !cache->empty() && (*cache)[0] == '/') {
        root = std::filesystem::path(*cache);
    } else if (std::optional<std::string> home = env_var("HOME"); home && !home->empty()) {
        root = std::filesystem::path(*home) / ".cache";
    }
    if (!root) return std::nullopt;
    std::filesystem::path directory = icon_cache_dir_for(*root, executable_path());
    if (g_mkdir_with_parents(directory.c_str(), 0777) != 0) {
        QEL_LOG_WARN(kIconTarget, "gtk: icon cache {} cannot be made; symbols without a themed icon show none",
                     directory.string());
        return std::nullopt;
    }
    state.directory = directory;
    if (GtkIconTheme* theme = default_icon_theme()) {
        gtk_icon_theme_add_search_path(theme, directory.c_str());
        if (std::optional<std::string> extra = env_var("QEL_ICON_THEME_DIR")) {
            gtk_icon_theme_add_search_path(theme, extra->c_str());
        }
    }
    return state.directory;
}

StoreResult store_if_different(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    {
        std::ifstream in(path, std::ios::binary);
        if (in) {
            std::vector<std::uint8_t> existing((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (std::equal(existing.begin(), existing.end(), bytes.begin(), bytes.end())) return StoreResult::Unchanged;
        }
    }
    // Written beside the file and renamed over it, so a reader never sees half an icon.
    std::filesystem::path temporary = path;
    temporary += ".tmp" + std::to_string(::getpid());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) return StoreResult::Failed;
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) return StoreResult::Failed;
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error) {
        std::filesystem::remove(temporary, error);
        return StoreResult::Failed;
    }
    return StoreResult::Written;
}

GdkPixbuf* recolor_pixbuf(GdkPixbuf* pixbuf, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    if (pixbuf == nullptr) return nullptr;
    GdkPixbuf* with_alpha = gdk_pixbuf_get_has_alpha(pixbuf) ? GDK_PIXBUF(g_object_ref(pixbuf))
                                                             : gdk_pixbuf_add_alpha(pixbuf, FALSE, 0, 0, 0);
    if (gdk_pixbuf_get_n_channels(with_alpha) < 4) return with_alpha;
    const int width = gdk_pixbuf_get_width(with_alpha);
    const int height = gdk_pixbuf_get_height(with_alpha);
    const int stride = gdk_pixbuf_get_rowstride(with_alpha);
    const int channels = gdk_pixbuf_get_n_channels(with_alpha);
    guchar* pixels = gdk_pixbuf_get_pixels(with_alpha);
    for (int y = 0; y < height; ++y) {
        guchar* row = pixels + static_cast<std::ptrdiff_t>(y) * stride;
        for (int x = 0; x < width; ++x) {
            guchar* pixel = row + static_cast<std::ptrdiff_t>(x) * channels;
            pixel[0] = r;
            pixel[1] = g;
            pixel[2] = b;
        }
    }
    return with_alpha;
}

std::uint8_t default_tint_byte() { return adw_style_manager_get_dark(adw_style_manager_get_default()) ? 255 : 26; }

std::optional<std::string> resolve_symbolic_icon(qel_spec::Symbol symbol) {
    if (std::optional<std::string> themed = icon_theme_has(symbol)) return themed;
    std::optional<std::string_view> name = qel_spec::symbol_name(static_cast<std::size_t>(symbol));
    if (!name || !qel_spec::symbol_svg(symbol)) return std::nullopt;
    std::optional<std::filesystem::path> directory = icon_cache_dir();
    if (!directory) return std::nullopt;
    const std::string icon_name = "qel-" + lower_ascii(*name) + "-symbolic";
    const std::filesystem::path file = *directory / (icon_name + ".symbolic.png");

    qel::ObjectRef raster = rasterise_symbol(symbol, 80);
    if (!raster) return std::nullopt;
    qel::ObjectRef black = qel::ObjectRef::adopt(recolor_pixbuf(raster.as<GdkPixbuf>(), 0, 0, 0));
    std::optional<std::vector<std::uint8_t>> bytes = png_bytes(black.as<GdkPixbuf>());
    if (!bytes) return std::nullopt;
    const StoreResult stored = store_if_different(file, *bytes);
    if (stored == StoreResult::Failed) return std::nullopt;
    if (stored == StoreResult::Written) refresh_icon_theme();
    if (!icon_theme_serves(icon_name, file)) return std::nullopt;
    return icon_name;
}

GtkWidget* symbol_image(qel_spec::Symbol symbol) {
    qel::ObjectRef raster = rasterise_symbol(symbol, 40);
    if (!raster) return nullptr;
    const std::uint8_t tint = default_tint_byte();
    qel::ObjectRef tinted = qel::ObjectRef::adopt(recolor_pixbuf(raster.as<GdkPixbuf>(), tint, tint, tint));
    qel::ObjectRef texture = qel::ObjectRef::adopt(gdk_texture_new_for_pixbuf(tinted.as<GdkPixbuf>()));
    GtkWidget* image = gtk_image_new_from_paintable(texture.as<GdkPaintable>());
    gtk_image_set_pixel_size(GTK_IMAGE(image), 20);
    return image;
}

}  // namespace qel_toolkit_gtk
