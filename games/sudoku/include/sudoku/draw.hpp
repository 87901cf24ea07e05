#pragma once
// The sudoku canvases as draw commands: the board cell, the keypad key, the tool buttons and the
// halves of the split buttons with their glyphs, the pause cover, the backdrop behind cards, the
// framed panel, the page background, the difficulty check mark, the digit-font sample and the home
// tile's miniature board.
//
// Each function only appends to the painter it is given and reads nothing but its arguments (and the
// language of its labels), so a picture is a pure function of the game, the canvas size and the
// digit font; the screen tracks what they read and repaints a canvas whose list changed. Every
// function also draws on a canvas that is not laid out yet (0 by 0). Colours are literal (r, g, b,
// a), never theme roles.

#include "sudoku/settings.hpp"
#include "qel_localization_ui/localized.hpp"
#include "qel_pieces/canvas.hpp"
#include "sudoku/model.hpp"

#include <cstddef>
#include <cstdint>

namespace sudoku {

using Rgba = qel_pieces::canvas::Rgba;
using qel_pieces::canvas::Painter;

// The icons of the tool buttons and the pause cover.
enum class Glyph : std::uint8_t { Pencil = 0, Bulb = 1, Undo = 2, Redo = 3, Flag = 4, Check = 5, Cross = 6, Pause = 7 };

// The digits' text style: the font's family, no weight.
qel_pieces::canvas::CanvasTextStyle digit_text_style(DigitFont font);

// The colour of the cell's digit: given-up fill and wrong digits after giving up, conflicts (Easy),
// givens, provisional entries, the player's other digits.
Rgba digit_color(const Game& game, std::size_t cell);
// The cell's background by the selected cell: the selection, the same digit (not on Expert), the
// selection's row, column and box, the plain board.
Rgba cell_background(const Game& game, std::size_t cell);

// One cell, `w` by `h`: the background, the rules at its left and top edges (thick where a box
// begins), then its digit or its 3 × 3 notes.
void draw_cell_content(Painter& painter, std::size_t row, std::size_t column, std::uint8_t digit, std::uint16_t notes,
                       Rgba background, double w, double h, Rgba digit_colour, bool provisional, DigitFont font);

// The glyph centred on (x, y), `size` across; strokes are max(0.12 × size, 1.5) wide with round
// caps and joins, filled parts take the same colour.
void draw_glyph(Painter& painter, Glyph glyph, Rgba colour, double x, double y, double size);

// The board cell `cell` (0 to 80).
void draw_cell(Painter& painter, const Game& game, std::size_t cell, double w, double h, DigitFont font);
// The keypad key of `digit` (1 to 9) with the count of its copies still to place.
void draw_key(Painter& painter, const Game& game, std::uint8_t digit, double w, double h, DigitFont font);

// The single tool buttons: Undo (glyph Undo), Checkpoint (Flag), Notes (Pencil), Hint (Bulb).
void draw_tool_button(Painter& painter, const Game& game, Glyph glyph, double w, double h);

// When the halves of the split buttons are disabled.
bool undo_disabled(const Game& game);
bool redo_disabled(const Game& game);
// Commit and Revert alike.
bool checkpoint_pair_disabled(const Game& game);

// One half of a split button; the leading half is the upper one. The pair is measured as one button
// of twice the half's height.
void draw_split_half(Painter& painter, const qel_localization_ui::LocalizedText& label, bool disabled, bool leading,
                     Glyph glyph, double w, double h);

// The cover over the board while the game is paused.
void draw_pause_cover(Painter& painter, double w, double h);
// The dim layer behind the cards.
void draw_backdrop(Painter& painter, double w, double h);
// The framed dark panel under the board.
void draw_panel(Painter& painter, double w, double h);
// The page's vertical gradient.
void draw_page_background(Painter& painter, double w, double h);
// The check mark of the current difficulty on the difficulty card, in that difficulty's colour.
void draw_difficulty_check(Painter& painter, Rgba colour, double w, double h);
// "123456789" in the font, on the settings card.
void draw_font_sample(Painter& painter, DigitFont font, double w, double h);
// The home tile: a miniature board of a fixed sample; nothing under 4 by 4.
void draw_tile_art(Painter& painter, DigitFont font, double w, double h);

}  // namespace sudoku
