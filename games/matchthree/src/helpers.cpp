#include "matchthree/helpers.hpp"

#include "matchthree/theme/jewels.hpp"
#include "matchthree/theme/stones.hpp"

namespace matchthree {

qel_pieces::canvas::Point cell_centre(std::size_t cell) {
    return {static_cast<double>(cell % kColumns) + 0.5, static_cast<double>(cell / kColumns) + 0.5};
}

std::vector<IdleCandy> idle_candies(const Game& state, std::size_t first, std::size_t end, Theme theme) {
    std::vector<IdleCandy> candies;
    for (std::size_t cell = first; cell < end && cell < state.grid.size(); ++cell) {
        const Cell& content = state.grid[cell];
        if (!content) continue;
        auto centre = cell_centre(cell);
        candies.push_back({theme == Theme::Stones ? theme::stones::candy_color(content->color)
                                                  : theme::jewels::candy_color(content->color),
                           cell, centre.x, centre.y});
    }
    return candies;
}

std::vector<Special> cleared_specials(const MoveStep& step) {
    std::vector<Special> kinds;
    for (std::size_t cell : step.cleared) {
        if (cell < step.grid.size() && step.grid[cell] && step.grid[cell]->special != Special::Plain) {
            kinds.push_back(step.grid[cell]->special);
        }
    }
    return kinds;
}

std::vector<MovingCandy> moving_candies(const MoveStep& step, double t) {
    std::vector<MovingCandy> candies;
    for (auto [from, to] : step.shifts) {
        if (to >= step.grid.size() || !step.grid[to]) continue;
        auto target = cell_centre(to);
        auto start = from < kCells ? cell_centre(from)
                                   : qel_pieces::canvas::Point{target.x, target.y - static_cast<double>(from - kCells)};
        candies.push_back(
            {start.x + t * (target.x - start.x), start.y + t * (target.y - start.y), step.grid[to]->color});
    }
    return candies;
}

}  // namespace matchthree
