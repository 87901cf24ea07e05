#include "solitaire/records.hpp"

#include <algorithm>

namespace solitaire {

bool Stats::count_win(DrawMode mode, std::int64_t score, double elapsed) {
    ++played[mode];
    ++won[mode];
    ++streak;
    best_streak = std::max(best_streak, streak);
    best_score[mode] = std::max(best_score[mode], score);
    std::optional<double>& best = best_time[mode];
    if (best && !(*best > elapsed)) return false;
    best = elapsed;
    return true;
}

void Stats::count_abandoned(DrawMode mode) {
    ++played[mode];
    streak = 0;
}

void Stats::reset() { *this = Stats{}; }

}  // namespace solitaire
