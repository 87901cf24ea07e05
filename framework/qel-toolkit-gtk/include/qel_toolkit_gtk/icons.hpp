#pragma once
// Icons for the built-in symbols: the display's icon theme when it has one of the symbol's themed
// names, else the symbol rasterised into the per-executable icon cache, which the icon theme
// serves as a symbolic icon (GTK tints it with the theme's foreground colour).

#include "qel_spec/symbols.hpp"

#include <gtk/gtk.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qel_toolkit_gtk {

// The symbol's names in icon themes, best first; empty for symbols themes do not carry.
std::span<const char* const> themed_icon_names(qel_spec::Symbol symbol);
// The first of those names the default display's icon theme has; none without a display.
std::optional<std::string> icon_theme_has(qel_spec::Symbol symbol);

// The icon cache directory of this executable, made on first use and put on the default display's
// icon theme search path; none when it cannot be made (and then for the rest of the thread).
std::optional<std::filesystem::path> icon_cache_dir();
// The cache directory for a cache root and an executable path: root/qel/symbolic/<hash of path>.
std::filesystem::path icon_cache_dir_for(const std::filesystem::path& cache_root, std::string_view executable);

// Writes `bytes` to `path` unless the file already holds exactly these bytes, so an icon generated
// by an older version is replaced and an unchanged one is left alone.
enum class StoreResult : std::uint8_t { Unchanged, Written, Failed };
StoreResult store_if_different(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

// Sets the colour channels of every pixel to (r, g, b) and keeps alpha; a pixbuf without alpha
// comes back with alpha added. None for no pixbuf.
GdkPixbuf* recolor_pixbuf(GdkPixbuf* pixbuf, std::uint8_t r, std::uint8_t g, std::uint8_t b);

// The icon name for a symbol: a themed name, else "qel-<symbol>-symbolic" from the icon cache
// (rasterised at 80 pixels, written again when its content changed). None when neither works.
std::optional<std::string> resolve_symbolic_icon(qel_spec::Symbol symbol);
// The symbol drawn in the default icon tint (white when dark, grey 26 when light) at 20 pixels.
GtkWidget* symbol_image(qel_spec::Symbol symbol);
// Makes the display's icon theme rescan its search path (after a file was added to the cache).
void refresh_icon_theme();
// Whether the display's icon theme serves `name` from `file`, an icon the cache holds. Asked by a
// lookup: gtk_icon_theme_has_icon knows only the icons of themes, not the loose files of a search
// path directory the cache is.
bool icon_theme_serves(const std::string& name, const std::filesystem::path& file);

// The default icon tint byte: 255 in the dark appearance, 26 in the light one.
std::uint8_t default_tint_byte();

}  // namespace qel_toolkit_gtk
