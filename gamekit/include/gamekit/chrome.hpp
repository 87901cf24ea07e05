#pragma once
// The look every game screen shares: a top bar (round close button, title, optional pause button),
// an optional row of counters, the board, an optional bottom strip, and dark cards over a dimming
// scrim. Each function returns one piece, ready to be placed into a game's piece tree; nothing here
// keeps state of its own.
//
// Texts stay localised values that resolve at every draw or read, so a change of language shows
// without rebuilding. Colours are literal and never follow the theme; texts and glyphs over the
// game's background take black or white from the page's accent (`contrast_color`).
//
// UI thread only.

#include "gamekit/screen_hooks.hpp"
#include "gamekit/canvas.hpp"
#include "qel_localization_ui/localized.hpp"
#include "qel_pieces/canvas.hpp"
#include "qel_pieces/modifiers.hpp"
#include "qel_pieces/piece.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace gamekit::chrome {

using qel_localization_ui::LocalizedText;
using qel_pieces::BoxedPiece;
using qel_pieces::ElementId;

// One paragraph of a game's instructions.
struct Paragraph {
    enum class Kind : std::uint8_t { Heading = 0, Body = 1 };
    Kind kind = Kind::Body;
    LocalizedText text;
};

// Draw routines of the chrome canvases; `width` by `height` is the canvas size (0 by 0 before the
// canvas is laid out).

// A translucent grey disc with a cross in the contrast colour at alpha 0.92.
void close_glyph(qel_pieces::canvas::Painter& painter, double width, double height);
// The text centred, shrunk to the width, capped at 0.75 of the height, and not drawn at all when
// that leaves a size below 10.
void fitted_text(qel_pieces::canvas::Painter& painter, double width, double height, const LocalizedText& text,
                 double size, Rgba colour, qel_pieces::canvas::FontWeight weight);
// The text centred at size 12 in normal weight, shrunk to the width without a minimum.
void caption_text(qel_pieces::canvas::Painter& painter, double width, double height, const LocalizedText& text,
                  Rgba colour);
// The whole canvas in black at 0.72.
void scrim(qel_pieces::canvas::Painter& painter, double width, double height);

// A centred title in the caller's colour: 26 points, heaviest weight, wrapping when too long.
BoxedPiece heading(LocalizedText text, Rgba colour);
// A small caption above a group of settings.
BoxedPiece section_label(LocalizedText text);
// A label filling the row, then the caller's control; at most 300 wide.
BoxedPiece setting_row(LocalizedText label, BoxedPiece control);
// A fitted text (see `fitted_text`) on a canvas 1.5 × size high, with the text as its accessible label.
BoxedPiece styled_text(LocalizedText text, qel_pieces::canvas::FontWeight weight, Rgba colour, double size);
// A small caption in the contrast colour at 0.55, taken when the piece is built.
BoxedPiece accent_caption(LocalizedText text);
// The 44 × 44 round close button, id `close_game`; a tap leaves the game through the close-game hook.
BoxedPiece close_button();
// A filled button titled "Close Game", 180 wide, carrying the caller's element id.
BoxedPiece close_game_button(Rgba fill, ElementId id);
// The scrim games stack under their cards: darkens the screen and takes every touch.
BoxedPiece placeholder();
// The counters under the top bar: equal cells, at most 112 wide each.
BoxedPiece status_row(std::vector<BoxedPiece> cells);
// Close button, centred title and a 44-wide spacer.
BoxedPiece title_bar(LocalizedText title);
// Close button, centred title and a 44 × 44 pause button carrying the caller's id and action.
BoxedPiece top_bar(LocalizedText title, ElementId pause_id, std::function<void()> pause_action);
// The same with the title drawn in the colour `title_colour` gives at every draw (the colour of the
// seat in turn, for party play).
BoxedPiece top_bar(LocalizedText title, std::function<Rgba()> title_colour, ElementId pause_id,
                   std::function<void()> pause_action);
// A dark card with a title, the paragraphs (scrolling past 360 high) and a Done button carrying the
// caller's id and action.
BoxedPiece instructions_card(LocalizedText title, std::vector<Paragraph> paragraphs, ElementId done_id,
                             std::function<void()> done_action);
// A card of a game's own: the rows in a centred column, `spacing` apart, in the kit's card frame
// (`modal_card`); the id goes on the outermost element.
BoxedPiece card(std::vector<BoxedPiece> rows, double spacing, ElementId id);
// A filled button of a card, 180 wide, carrying the caller's id and action; without a fill it keeps the
// button style's own colour.
BoxedPiece card_button(LocalizedText title, std::optional<Rgba> fill, ElementId id, std::function<void()> action,
                       bool enabled = true);
// A result on a card: a small caption in white at 0.55 above the value in the caller's colour, bold,
// centred in a column; the id on the column.
BoxedPiece result_value(LocalizedText caption, std::string value, Rgba colour, ElementId id);
// A 24 × 24 canvas with a check mark 18 across, centred, in the colour.
BoxedPiece check_mark(Rgba colour);
// One counter of the status row: a canvas 35.5 high, at least 64 wide, that draws the caption (12
// points, shrunk to the width) near its top in the contrast colour at 0.55, taken when the piece is
// built, and under it the value (18 points, bold, shrunk to the width) in the caller's colour. The
// value is read at every draw, so whatever it reads redraws the cell. The caption is the cell's
// accessibility label and the value its accessibility value, kept current the same way.
BoxedPiece status_cell(LocalizedText caption, std::function<std::string()> value, Rgba value_colour, ElementId id);
// The same with the value's colour read at every draw too (from a signal, say), so it follows it.
BoxedPiece status_cell(LocalizedText caption, std::function<std::string()> value, std::function<Rgba()> value_colour,
                       ElementId id);
// The drawing of a status cell of `width` by `height` (0 by 0 before it is laid out).
void status_cell_text(qel_pieces::canvas::Painter& painter, double width, double height, const std::string& caption,
                      Rgba caption_colour, const std::string& value, Rgba value_colour);
// The standard screen: top bar, status area, the board centred in all the room left over, bottom
// strip. A null status area or bottom piece keeps its place as an empty node, so every screen's
// column has the same four children.
BoxedPiece game_screen(BoxedPiece top_bar, BoxedPiece status_area, BoxedPiece main, BoxedPiece bottom);

}  // namespace gamekit::chrome
