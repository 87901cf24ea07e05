#include "matchthree/gesture.hpp"

#include <algorithm>
#include <cmath>

namespace matchthree::gesture {

void swipe(Swipe& drag, const Grid& grid, double x, double y, double cell_size) {
    if (!(cell_size > 0)) return;
    double dx = (x - drag.start_x) / cell_size;
    double dy = (y - drag.start_y) / cell_size;
    double m = std::max(std::abs(dx), std::abs(dy));
    drag.moved = drag.moved || m > kMoved;
    drag.offset_x = std::clamp(dx, -kMaxOffset, kMaxOffset);
    drag.offset_y = std::clamp(dy, -kMaxOffset, kMaxOffset);
    drag.progress = std::min(m, 1.0);

    const std::uint64_t origin = drag.origin;
    if (std::abs(dx) > std::abs(dy)) {
        if (dx > 0) {
            drag.target = origin + 1;
        } else {
            // Unsigned: left of cell 0 wraps to a value that is no cell.
            drag.target = origin - 1;
            if (origin < 1) {
                drag.state = 0;
                return;
            }
        }
    } else if (dy > 0) {
        drag.target = origin + kColumns;
    } else {
        drag.target = origin - kColumns;
        if (origin < kColumns) {
            drag.state = 0;
            return;
        }
    }
    const std::uint64_t target = drag.target;
    bool neighbours =
        (origin / kColumns == target / kColumns && (origin > target ? origin - target : target - origin) == 1) ||
        (origin > target ? origin - target : target - origin) == kColumns;
    bool fits = m >= kCommit && origin < kCells && target < kCells && neighbours && target < grid.size() &&
                grid[target].has_value();
    drag.state = fits ? 1 : 0;
}

}  // namespace matchthree::gesture
