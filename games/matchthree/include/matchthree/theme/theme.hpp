#pragma once
// What a candy theme provides: the board's colours and numbers, its sounds and the drawing of one
// candy; and the drawing pieces both themes and the effects share (the per-cell entry, the outline
// by colour, the four-point sparkle). Drawing only appends to the painter it is given: the same
// inputs always give the same commands.

#include "matchthree/points.hpp"
#include "gamekit/sound.hpp"
#include "qel_localization_ui/localized.hpp"
#include "qel_pieces/canvas.hpp"

#include <array>
#include <cstdint>
#include <deque>
#include <vector>

namespace matchthree::theme {

using Rgba = qel_pieces::canvas::Rgba;
using Painter = qel_pieces::canvas::Painter;

// The parts of candies that are the same records in every cell they show in (a colour's resting
// picture at one radius, drawn about the origin), built once in a frame and copied to the other
// cells: a board of 49 jewels holds each colour's parts several times over. Made empty for each
// frame's drawing and let go with it, so that what a frame draws follows from its inputs alone.
struct SharedParts {
    struct Part {
        // The theme's own name for what the part is (kind, colour, look) and the radius it is drawn at.
        std::uint64_t key = 0;
        double radius = 0;
        qel_pieces::canvas::DrawCommands commands;
        // Outlines the theme builds the part from and draws around it in each cell, and numbers it
        // works out from them once (what of a facet's shade does not follow the clock).
        std::vector<Points> outlines;
        std::vector<double> numbers;
    };
    // A deque, so that a part found stays where it is while those after it are made.
    std::deque<Part> parts;

    // The part made for `key` at `radius` (the very same number), or null.
    const Part* find(std::uint64_t key, double radius) const;
};

// The animation inputs of one candy, filled per cell by the board painter.
struct CandyLook {
    // Travelling shine 0..1 (0 unless the theme's `shine_enabled`).
    double shine = 0;
    // 0..1: the picked cell's pulse, the dragged cell, a cell hit by a rainbow beam.
    double emphasis = 0;
    // Ambient glow of the cell 0..1.
    double glow = 0;
    // The board's animation clock in seconds; 0 under reduced motion.
    double time = 0;
    // The cell index 0..48 as a real number.
    double cell = 0;
    // How the candy drawn lies from where it rests (falling, swapping, swelling): the parts the
    // canvas keeps are drawn at rest and shown so moved and scaled, the rest where the candy is.
    qel_pieces::canvas::LayerMotion motion;
    // Where the frame being drawn keeps the parts its candies share; null draws every part anew.
    SharedParts* shared = nullptr;
};

// Appends one candy of kind `special` and colour `color` resting on (x, y) with nominal radius r,
// shown moved by (dx, dy) and scaled by `scale` of `look.motion`.
using DrawCandy = void (*)(Painter& list, std::uint8_t special, std::uint8_t color, const CandyLook& look, double x,
                           double y, double r);

// The static look and sound of a theme, read by the board painter in the roles noted.
struct BoardTheme {
    const gamekit::SoundEffect& swap_sound;
    // A clear step of wave 0 or 1.
    const gamekit::SoundEffect& match_sound;
    // A clear step of wave 2.
    const gamekit::SoundEffect& cascade_sound;
    // A clear step of wave 3 or more.
    const gamekit::SoundEffect& big_cascade_sound;
    // A clear step that removes at least one special candy.
    const gamekit::SoundEffect& special_sound;
    const gamekit::SoundEffect& victory_sound;
    // The cells whose row + column is even / odd.
    Rgba tile_even;
    Rgba tile_odd;
    // The board's frame.
    Rgba board_back;
    // The dot in a hole (drawn at alpha 0.2).
    Rgba hole_mark;
    // The selection, hint and drag highlight.
    Rgba frost_rim;
    // The keyboard cursor (drawn at alpha 0.6).
    Rgba marked_outline;
    // The points text for wave 0 or 1, for 2, for 3 and more.
    std::array<Rgba, 3> combo_colors;
    // The layout tints by level index, 0x00RRGGBB.
    std::array<std::uint32_t, 6> frame_colors;
    qel_localization_ui::LocalizedText (*label)();
    DrawCandy draw_candy;
    Rgba (*candy_color)(std::uint8_t color);
    // Scale gain of candies hit by a rainbow beam.
    double beam_swell;
    // Strength of the burst's glow and line alpha.
    double beam_glow;
    // Amplitude of the landing swell of swapped candies.
    double swap_wobble;
    // Added to the highlight's width (base 2.5), pulsing at `pulse_rate`.
    double frost_pulse;
    double pulse_rate;
    // Scale gain of the points text pop.
    double combo_pop;
    // Candies get the twinkle (the `shine` input).
    bool shine_enabled;
};

// A colour written 0xRRGGBB, at `alpha`.
Rgba hex(std::uint32_t rgb, double alpha = 1.0);

// A candy's radius in cells.
inline constexpr double kCandyRadius = 0.36;

// Save, clip to `clip`, the theme's candy resting on (x, y) at radius cell_size × 0.36 × scale,
// shown in `look.motion`, when it shows at a radius of at least 0.5, restore. A null `clip` is for a
// candy whose drawing lies wholly within what would cut it: it is drawn with no cut, nor the save
// and restore around one.
void draw_cell_candy(Painter& list, const qel_pieces::canvas::Shape* clip, const BoardTheme& theme,
                     std::uint8_t special, std::uint8_t color, double x, double y, double cell_size, double scale,
                     const CandyLook& look);

// The outline of a candy of colour `color` (not taken mod 6) around (x, y) for radius r: a circle,
// a diamond, a five-point star, an octagon, an oval, and a hexagon for 5 and above.
Points candy_outline(std::uint8_t color, double x, double y, double r);

}  // namespace matchthree::theme

namespace matchthree::fx {

// A four-point white sparkle with a soft glow; nothing when size < 0.5 or alpha ≤ 0.01.
void sparkle(qel_pieces::canvas::Painter& list, double x, double y, double size, double rotation, double alpha);

}  // namespace matchthree::fx
