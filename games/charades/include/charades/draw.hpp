#pragma once
// The game's pictures: the play canvas (its gradient in the phase's colour and the texts of the
// phase, turned with the device while tilting), the small word card and the home tile. Size and
// state in, draw commands out; nothing is kept between calls. Texts are resolved while drawing, so
// a change of language shows at the next redraw.

#include "charades/round.hpp"
#include "gamekit/canvas.hpp"
#include "qel_pieces/canvas.hpp"

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace charades {

using gamekit::Rgba;

inline constexpr Rgba kPageBackground{0.1, 0.07, 0.2, 1.0};
inline constexpr Rgba kCorrectGreen{0.16, 0.68, 0.36, 1.0};
inline constexpr Rgba kPassOrange{0.96, 0.55, 0.13, 1.0};
inline constexpr Rgba kRoundOverRed{0.86, 0.24, 0.3, 1.0};
inline constexpr Rgba kGold{1.0, 0.84, 0.25, 1.0};

inline constexpr std::array<Rgba, 12> DECK_COLORS = {
    Rgba{0.2, 0.6, 0.35, 1.0},  Rgba{0.9, 0.45, 0.2, 1.0},  Rgba{0.8, 0.25, 0.45, 1.0}, Rgba{0.25, 0.5, 0.85, 1.0},
    Rgba{0.55, 0.35, 0.8, 1.0}, Rgba{0.1, 0.6, 0.65, 1.0},  Rgba{0.85, 0.3, 0.3, 1.0},  Rgba{0.35, 0.4, 0.75, 1.0},
    Rgba{0.75, 0.55, 0.1, 1.0}, Rgba{0.45, 0.3, 0.65, 1.0}, Rgba{0.2, 0.55, 0.55, 1.0}, Rgba{0.7, 0.35, 0.6, 1.0},
};

// The colour of a deck's tile and of its round's canvas: fixed for the 21 known decks, a hash of
// the id's bytes for any other.
Rgba deck_color(std::string_view id);

// The width of a text at a font size, in the weight the canvas texts are drawn at.
using Measure = std::function<double(std::string_view text, double size)>;
// The toolkit's measure (cached per text and size), at weight 900.
Measure canvas_measure();

struct FittedText {
    std::vector<std::string> lines;
    double size = 0;
    friend bool operator==(const FittedText&, const FittedText&) = default;
};

// One line at the largest size up to `max_size` that fits `max_width`; or, when that is below 0.6
// of the maximum and the text has a space, two trimmed lines split at the space nearest its middle,
// when they allow a size more than 1.15 times larger (at most 0.8 of the maximum).
FittedText fit_text(std::string_view text, double max_width, double max_size, const Measure& measure);
FittedText fit_text(std::string_view text, double max_width, double max_size);
// The size at which the whole text fits on one line, at most `max_size`.
double one_line_size(std::string_view text, double max_width, double max_size, const Measure& measure);

// A 2D affine transform: a point (x, y) maps to (a·x + c·y + e, b·x + d·y + f).
struct Affine {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
};

// What the phase painter reads of the round.
struct PhaseView {
    Phase phase = Phase::Decks;
    std::string deck_title;
    Banner banner = Banner::None;
    std::string banner_word;
    double phase_time = 0;
    bool tilt_active = false;
    bool tilt = false;
    bool motion_available = false;
    const Round* round = nullptr;
};
PhaseView phase_view(const Play& play);

// The texts of the phase laid out in the box (x0, y0, w, h) under `transform`, between a save and
// a restore.
void paint_phase(qel_pieces::canvas::Painter& painter, const Affine& transform, double x0, double y0, double w,
                 double h, Rgba secondary, Rgba primary, const PhaseView& view, const Measure& measure);

// The whole play canvas of `width` by `height`.
void draw_play_canvas(qel_pieces::canvas::Painter& painter, const Play& play, double width, double height,
                      const Measure& measure);

// The word card of the home tile, centred on (cx, cy), under `transform`.
void draw_preview_card(qel_pieces::canvas::Painter& painter, const Affine& transform, double cx, double cy,
                       double width, double height, std::string_view word);

// The home tile's picture: the sky, the turned card with `word`, the two answer dots.
void draw_home_tile(qel_pieces::canvas::Painter& painter, double width, double height, std::string_view word);

// "1:05" for 65 seconds left (rounded up).
std::string clock_text(double remaining);

}  // namespace charades
