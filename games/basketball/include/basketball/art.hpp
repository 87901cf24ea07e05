#pragma once
// The court drawn in design units (360 by 780, y downwards): sky, clouds, the fence, the hoop and its
// net, the balls in flight in perspective with their shadows, the waiting ball, the point burst, the
// clock, one score tab per player and the swipe hint. State in, commands out; the caller fits and
// turns the court (canvases.hpp).

#include "basketball/model.hpp"
#include "qel_core/environment/image.hpp"
#include "qel_pieces/canvas.hpp"

#include <optional>
#include <vector>

namespace basketball {

using qel_pieces::canvas::Painter;
using qel_pieces::canvas::Rgba;

// A point of the design space.
struct DesignPoint {
    double x = 0;
    double y = 0;
};

// The perspective scale at depth z, in design units per world unit.
double depth_scale(double z);

// The balls by depth, farthest first; balls of equal z keep their order.
std::vector<const Ball*> depth_order(const std::vector<Ball>& balls);

// The sprite frame of a ball's spin: 24 frames to a full turn, frame 0 for a negative spin.
std::size_t spin_frame(double spin);

// The whole scene. `swipe` is where the pointer holds the waiting ball, while it does; `visible`
// the width of the canvas in design units.
void draw_court_art(Painter& painter, const Game& game, const std::optional<qel_core::image::Image>& ball_image,
                    std::optional<DesignPoint> swipe, double visible);

// One half of the net (the back half behind the balls beyond the rim, the front half over them).
void draw_net(Painter& painter, Difficulty difficulty, bool front, double net_age);

// One straight stroke, miter limit 10.
void stroke_segment(Painter& painter, Rgba colour, double x1, double y1, double x2, double y2, double width);

// One fill of the shape in a solid colour.
void fill_shape(Painter& painter, qel_pieces::canvas::Shape shape, Rgba colour);

// The fence's lattice of diamonds between y 235 and 475 over the visible range [x_min, x_max],
// clipped to `clip`.
struct Lattice {
    double x_min = 0;
    double x_max = 0;
    Rgba colour{};
};
void draw_lattice(Painter& painter, qel_pieces::canvas::Shape clip, const Lattice& lattice);

}  // namespace basketball
