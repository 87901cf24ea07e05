#pragma once
// The three canvases' pictures: the court fitted to the height of its canvas and centred, turned
// half a turn about its centre for the players on the far side, with the celebration over a finished
// match; the home tile's still court; and the round cross of the pause control. Size in, commands out.

#include "basketball/art.hpp"
#include "basketball/model.hpp"
#include "qel_core/environment/image.hpp"
#include "qel_pieces/canvas.hpp"

#include <optional>

namespace basketball {

// The court's scale and offset on a canvas: it fills the height and is centred across.
struct CourtFit {
    double s = 0;
    double ox = 0;
    double oy = 0;
};
CourtFit court_fit(double width, double height);

// Where a court point lands on the canvas after the fit and the match's rotation.
DesignPoint court_to_canvas(const CourtFit& fit, double rotation, DesignPoint point);

struct CourtContext {
    const Game& game;
    CourtFit fit;
    const std::optional<qel_core::image::Image>& ball_image;
    std::optional<DesignPoint> swipe;
    double width = 0;
    double height = 0;
};

// The court turned by the match's rotation and fitted, clipped to `clip`.
void draw_court(Painter& painter, qel_pieces::canvas::Rect clip, const CourtContext& context);

// The whole court canvas of `width` by `height`: nothing of the court before it has a size, and the
// celebration over a finished match, its clock `finish_time`.
void draw_court_canvas(Painter& painter, const Game& game, const std::optional<qel_core::image::Image>& ball_image,
                       std::optional<DesignPoint> swipe, double finish_time, double width, double height);

// The home tile's match: two players, the waiting ball held up beside the hoop.
Game tile_game();
void draw_tile(Painter& painter, const Game& game, const std::optional<qel_core::image::Image>& ball_image,
               double width, double height);

// The pause control: a white disc with a light blue-grey cross.
void draw_icon(Painter& painter, double width, double height);

}  // namespace basketball
