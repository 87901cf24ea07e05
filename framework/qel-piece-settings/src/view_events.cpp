// The navigation and list views' event rules.

#include "qel_piece_settings/view_events.hpp"

#include <limits>

namespace qel_piece_settings {

void BackHandlers::back(bool done, bool collapsed, const std::function<void(bool)>& collapse) const {
    if (!done && collapsed && handlers_.size() <= 1 && collapse) {
        collapse(false);
        return;
    }
    if (handlers_.empty()) return;
    // A copy: the handler may push or pop handlers while it runs.
    Handler innermost = handlers_.back();
    (*innermost)(done);
}

bool menu_move(const std::vector<std::string>& ids, std::uint64_t from, std::uint64_t to,
               const std::function<bool(const std::string&)>& guard,
               const std::function<void(std::string, std::string)>& move) {
    if (from >= ids.size() || to >= ids.size()) return false;
    std::string from_id = ids[static_cast<std::size_t>(from)];
    std::string to_id = ids[static_cast<std::size_t>(to)];
    if (guard && (!guard(from_id) || !guard(to_id))) return false;
    if (move) move(std::move(from_id), std::move(to_id));
    return true;
}

bool run_swipe_action(const SwipeProvider& leading, const SwipeProvider& trailing, std::uint64_t row,
                      std::uint64_t action, bool trailing_edge) {
    const SwipeProvider& provider = trailing_edge ? trailing : leading;
    if (!provider) return false;
    std::vector<SwipeChoice> actions = provider(row);
    if (action >= actions.size()) return false;
    std::function<void()> handler = actions[static_cast<std::size_t>(action)].handler;
    if (handler) handler();
    return true;
}

std::optional<double> NearEndWatch::report(std::optional<double> distance, std::size_t row_count) {
    if (!distance) return std::nullopt;
    if (release_ && !(*release_ < *distance)) {
        held_ = false;
        last_distance_ = distance;
    } else if (!held_) {
        last_distance_ = distance;
    }
    if (*distance > near_end_) {
        armed_ = true;
        return std::nullopt;
    }
    if (row_count == 0) return std::nullopt;
    bool was_armed = armed_;
    armed_ = false;
    return was_armed ? distance : std::nullopt;
}

void NearEndWatch::reset() {
    held_ = false;
    last_distance_ = std::numeric_limits<double>::infinity();
}

}  // namespace qel_piece_settings
