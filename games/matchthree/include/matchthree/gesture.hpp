#pragma once
// The drag that swaps two candies: from the pointer's way since the press, the neighbour it points
// at and whether releasing there would swap. The screen owns the record, starts it on a press and
// calls `swipe` for every pointer event of the drag.

#include "matchthree/model.hpp"

#include <cstdint>

namespace matchthree::gesture {

// A drag shorter than this along its main axis (in cells) has not moved yet.
inline constexpr double kMoved = 0.12;
// How far a drag must travel along its main axis (in cells) before releasing it swaps.
inline constexpr double kCommit = 0.15;
// The drawn offset stops this far from the origin, in cells.
inline constexpr double kMaxOffset = 1.15;

struct Swipe {
    // 0 dragging, the target cannot be swapped; 1 dragging, it can; 2 no drag.
    std::uint64_t state = 2;
    // The cell pointed at; may lie outside the board.
    std::uint64_t target = 0;
    std::uint64_t origin = 0;
    double offset_x = 0;
    double offset_y = 0;
    // Drag length along the main axis, in cells, at most 1.
    double progress = 0;
    double start_x = 0;
    double start_y = 0;
    // Set once the drag went past kMoved; never cleared during the drag.
    bool moved = false;

    friend bool operator==(const Swipe&, const Swipe&) = default;
};

// Follows the pointer at (x, y) pixels for cells of `cell_size` pixels; the grid is only read to see
// whether the target holds a candy. A cell size of 0 or less changes nothing.
void swipe(Swipe& swipe, const Grid& grid, double x, double y, double cell_size);

}  // namespace matchthree::gesture
