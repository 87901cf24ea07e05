#pragma once
// A home tile whose art is the same at every start. The build draws it once with the game's own
// drawing and keeps the picture (`quindle_tile_art`, run for every game whose `quindle_game` call
// says TILE_ART), and the home screen shows that picture at the tile's size, the renderer scaling
// it. The first home frame then hands the renderer one picture per tile instead of drawing every
// shape and text of every tile.

#include "gamekit/decorate.hpp"
#include "qel_core/tree/values.hpp"
#include "qel_pieces/piece.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gamekit {

struct StillTile {
    // The raster asset the drawing reads, empty when it draws shapes only.
    std::string_view picture;
    // Draws the art at a size; the picture is the decoded asset (none while it loads).
    decorate::PictureDraw draw;
    // Art that follows a setting takes one of a few forms, each drawn once by the build: `forms`
    // draws each, and `form` says which one the setting asks for now (a tracked read, so the tile
    // follows the setting). Art of one form leaves both empty.
    std::vector<decorate::PictureDraw> forms = {};
    std::function<std::size_t()> form = {};
    // Drawn live over the picture (or over the art drawn live), with the same raster asset: what the
    // art writes in the reader's language, which one picture cannot hold. Empty for none.
    decorate::PictureDraw over = {};
};

// How many forms the art takes.
inline std::size_t still_forms(const StillTile& art) { return art.forms.empty() ? 1 : art.forms.size(); }

// The side of the home grid's tile art at the program's window size (it changes little with the
// window's width before the grid takes another column, and the renderer scales the picture to it),
// and the screen scales the build draws a picture for: the home screen shows the largest not above
// the screen's.
inline constexpr double kStillTileSide = 134;
inline constexpr std::array<double, 2> kStillTileScales = {1, 2};

// What the tile shows at a size, by where its picture stands.
enum class StillTileShows : std::uint8_t { Nothing, Picture, Drawing };
StillTileShows still_tile_shows(bool picture_decoded, bool picture_missing, double width, double height);
// The index in `kStillTileScales` of the picture for a screen of that scale.
std::size_t still_tile_scale_index(double display_scale);

// The still art of a drawing of shapes only.
StillTile still_art(qel_pieces::canvas::DrawFunction draw);

// The asset the build writes for the game with that id at a scale ("<id>/tile_art.png" at 1,
// "<id>/tile_art@2x.png" at 2), and for a form after the first ("<id>/tile_art-1.png" ...).
std::string still_tile_asset(std::string_view id, double scale, std::size_t form = 0);

// Art that writes in the desktop's interface font is each user's own: its pictures hold the font
// the build found. Beside them the build keeps how that font measured the art's texts, one probe
// per weight and slant ("<id>/tile_art.fonts", and one a form after the first; empty when the art writes no such text), and the
// home screen shows the pictures only while the desktop's font measures those texts the same, so
// is the same font; otherwise it draws the art live. The texts are measured once the main window's
// first frame has shown: until then the picture stands.
struct FontProbe {
    // The CSS weight, 0 when the art leaves it unset.
    std::uint16_t weight = 0;
    bool italic = false;
    // The art's texts in that weight and slant, one space between them.
    std::string text;
    qel_core::TextMetrics metrics;
    friend bool operator==(const FontProbe&, const FontProbe&) = default;
};
// The size the probes are measured at: text is laid out at one size and scaled, so this size is
// measured without rounding.
inline constexpr double kFontProbeSize = 32;
inline constexpr std::string_view kFontProbeSample = "Hamburgefonstiv 0123456789";
std::string still_tile_fonts_asset(std::string_view id, std::size_t form = 0);
// The file's form: a line a probe, its weight, slant (0 or 1), text (UTF-8 in hexadecimal) and the
// eight measures in hexadecimal floating point, which read back exactly.
std::string format_font_probes(const std::vector<FontProbe>& probes);
// None for anything not in that form.
std::optional<std::vector<FontProbe>> parse_font_probes(std::string_view file);
// The texts in the interface font that the art draws, grouped by weight and slant in the order
// they first appear (measures not filled in).
std::vector<FontProbe> interface_font_texts(const qel_pieces::canvas::DrawCommands& commands);
// The style a probe measures in: the interface font at its weight and slant.
qel_core::TextStyle probe_style(const FontProbe& probe);

// The tile art of game `id`: the build's picture for the screen's scale once it has decoded (nothing
// before), and the art drawn live when the picture is missing.
qel_pieces::BoxedPiece still_tile(std::string_view id, StillTile art);

}  // namespace gamekit
