#pragma once
// The point lists the board, the effects and the themes draw their stars, sparkles, glints and
// candy outlines through. Each function gives the points of indexes first ≤ i < end (usually 0 up
// to the full count shown beside it), in the caller's units, x to the right and y downwards.

#include "qel_pieces/canvas.hpp"

#include <array>
#include <cstddef>
#include <vector>

namespace matchthree {

using Point = qel_pieces::canvas::Point;
using Points = std::vector<Point>;

// n points on an ellipse, point i at angle i·2π/n + phase.
Points ellipse_points(double cx, double cy, double rx, double ry, std::size_t n, double phase, std::size_t first,
                      std::size_t end);
// An n-pointed star of 2n points, first straight up: radius r at even points, 0.48r at odd ones.
Points star_points(double cx, double cy, double r, std::size_t n, std::size_t first, std::size_t end);
// A thin four-pointed sparkle of 8 points at angles i·π/4 + phase: radius r at even, 0.16r at odd.
Points sparkle_points(double cx, double cy, double r, double phase, std::size_t first, std::size_t end);
// A five-pointed star of 10 points, first straight up: radius 1.08r at even, 0.52r at odd.
Points five_star_points(double cx, double cy, double r, std::size_t first, std::size_t end);
// A four-pointed glint of 8 points: radius r at even, 0.12r at odd, turned by π/4 when k is odd.
Points glint_points(double cx, double cy, double r, long long k, std::size_t first, std::size_t end);
// 14 points of an ellipse of semi-axes a and b tilted by the angle whose cosine is c and sine s.
Points tilted_ellipse_points(double cx, double cy, double a, double b, double c, double s, std::size_t first,
                             std::size_t end);
// 8 points: each corner followed by the midpoint of the edge to the next.
Points quad_midpoints(const std::array<Point, 4>& corners, std::size_t first, std::size_t end);
// One corner-cutting pass over a closed polygon: each edge p → q becomes 0.75p + 0.25q, 0.25p + 0.75q.
Points chaikin_step(const Points& polygon, std::size_t first, std::size_t end);

}  // namespace matchthree
