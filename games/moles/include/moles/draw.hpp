#pragma once
// The field's pictures, pure: the match and the screen's marks in, with the canvas size, draw
// commands out. The field is 4 by 8 cells of brown ground with eleven holes at fixed places; a hole
// shows the empty pit and, once play runs, its mole growing in for 0.16 s and shrinking out over its
// last 0.2 s. A hit raises a puff of dirt; the keyboard cursor frames its hole in gold; a large number
// counts down before play; the kit's celebration covers the field once the match is won.
//
// The same geometry (`field_layout`, `hole_at`) decides which hole a tap lands on.

#include "moles/model.hpp"
#include "qel_core/environment/image.hpp"
#include "qel_pieces/canvas.hpp"

#include <array>
#include <cstddef>
#include <optional>
#include <span>

namespace moles {

using qel_pieces::canvas::Rgba;

// A hole's cell square, in cells from the field's top-left corner, and which way its sprites turn.
struct Hole {
    double x = 0;
    double y = 0;
    bool turns_left = true;
};

// The holes in index order: bands of three (left, right, middle) from the top, then left and right.
inline constexpr std::array<Hole, kHoles> HOLES = {{
    {0.6, 0, true},
    {2.8, 0.2, false},
    {1.7, 1.15, true},
    {0.25, 2.2, true},
    {2.6, 2.2, false},
    {1.6, 3.3, true},
    {0.1, 4.4, true},
    {2.7, 4.55, false},
    {1.75, 5.6, true},
    {0.45, 6.7, true},
    {2.9, 6.6, false},
}};

// The screen's marks over the match that the field shows.
struct FieldMarks {
    bool keyboard = false;
    std::size_t cursor = 0;
    std::array<double, kHoles> puffs{};
    bool reduce_motion = false;
};

struct FieldLayout {
    // The side of a cell (0 to 120) and the field's top-left corner.
    double cell = 0;
    double x0 = 0;
    double y0 = 0;
};

// The 4 by 8 cell field centred in a canvas of `width` by `height`, at least 6 units from the edges
// of the tighter side, cells no larger than 120.
FieldLayout field_layout(double width, double height);

// The first hole whose cell square holds (x, y), its left and top edges included and its right and
// bottom edges not; none before the canvas has a size.
std::optional<std::size_t> hole_at(double width, double height, double x, double y);

// The side of hole `hole`'s mole for a cell of `cell`: 0 while the countdown runs or the hole is
// empty, else growing over 0.16 s and shrinking over the last 0.2 s of its 1.4 s, 0.96 cell at most.
double mole_size(const Match& match, std::size_t hole, double cell);

// The field: ground, specks, holes with their moles (once the sheet has loaded), puffs, the cursor
// frame and the countdown. Nothing for a canvas whose cells would be smaller than 4.
void draw_field(qel_pieces::canvas::Painter& painter, const Match& match, const FieldMarks& marks,
                const std::optional<qel_core::image::Image>& sheet, double width, double height);

// One hole's sprites, turned a quarter to its side about its centre (cx, cy).
void draw_hole(qel_pieces::canvas::Painter& painter, const qel_core::image::Image& sheet, double cell,
               const Match& match, std::size_t hole, double cx, double cy, double angle);

// The field's canvas: the field, and the celebration of the leaders `celebration` seconds after the
// finish.
void draw_canvas(qel_pieces::canvas::Painter& painter, const Match& match, const FieldMarks& marks,
                 const std::optional<qel_core::image::Image>& sheet, double celebration, double width, double height);

// The home tile: its ground, and the banner stretched over it once loaded.
void draw_home_tile(qel_pieces::canvas::Painter& painter, const std::optional<qel_core::image::Image>& banner,
                    double width, double height);

}  // namespace moles
