#pragma once
// What the board screen builds from the board for drawing: the candies of a range of cells with
// their theme colour (for the idle effects), the special kinds among a step's cleared cells, and
// where the candies of a step's shifts are at a point of its animation. Positions are in cells: the
// centre of cell i is ((i mod 7) + 0.5, ⌊i / 7⌋ + 0.5).

#include "matchthree/documents.hpp"
#include "matchthree/model.hpp"
#include "qel_pieces/canvas.hpp"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace matchthree {

struct IdleCandy {
    qel_pieces::canvas::Rgba color;
    std::size_t cell = 0;
    double x = 0;
    double y = 0;

    friend bool operator==(const IdleCandy&, const IdleCandy&) = default;
};

struct MovingCandy {
    double x = 0;
    double y = 0;
    std::uint8_t color = 0;

    friend bool operator==(const MovingCandy&, const MovingCandy&) = default;
};

// The centre of `cell`, in cells.
qel_pieces::canvas::Point cell_centre(std::size_t cell);

// The candies of cells first..end − 1, in order, with the colour `theme` gives them.
std::vector<IdleCandy> idle_candies(const Game& state, std::size_t first, std::size_t end, Theme theme);
// The kinds of the special candies among the step's cleared cells, as its snapshot shows them.
std::vector<Special> cleared_specials(const MoveStep& step);
// The candies of the step's shifts at progress t (0 start, 1 arrived); a new candy starts its
// number of new candies rows above its target. Shifts onto an empty cell are skipped.
std::vector<MovingCandy> moving_candies(const MoveStep& step, double t);

}  // namespace matchthree
