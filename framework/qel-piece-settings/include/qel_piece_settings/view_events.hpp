#pragma once
// What the settings piece's navigation and list views do with the events their native views
// report, as plain rules the pieces call from their node handlers: the back gesture handed to the
// innermost back handler, a moved menu item checked by the move guard, the keys of selected rows,
// a swipe action run by its row, and the near-end callback of a list that fires once per approach.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qel_piece_settings {

// The back handlers of a navigation view, innermost last. A back gesture reaches only the
// innermost one; a collapsed sidebar showing no deeper page first folds back to its list.
class BackHandlers {
public:
    using Handler = std::shared_ptr<const std::function<void(bool done)>>;
    void push(Handler handler) { handlers_.push_back(std::move(handler)); }
    void pop() {
        if (!handlers_.empty()) handlers_.pop_back();
    }
    std::size_t size() const { return handlers_.size(); }
    // `collapse` (when set) is called with false instead when the gesture is not yet done
    // natively, the sidebar is collapsed and at most one handler is registered.
    void back(bool done, bool collapsed = false, const std::function<void(bool)>& collapse = nullptr) const;

private:
    std::vector<Handler> handlers_;
};

// A menu item moved from one index to another: both ids must exist and the guard must allow the
// from id, and only then the to id; the move callback gets both ids. Answers whether it moved.
bool menu_move(const std::vector<std::string>& ids, std::uint64_t from, std::uint64_t to,
               const std::function<bool(const std::string&)>& guard,
               const std::function<void(std::string, std::string)>& move);

// The keys of the rows at these indexes, in the order given; indexes past the end and rows
// without a key give nothing.
template <class Key>
std::vector<Key> selected_keys(const std::vector<std::uint64_t>& indexes, std::size_t row_count,
                               const std::function<std::optional<Key>(std::size_t)>& key_of) {
    std::vector<Key> keys;
    for (std::uint64_t index : indexes) {
        if (index >= row_count) continue;
        if (std::optional<Key> key = key_of(static_cast<std::size_t>(index))) keys.push_back(std::move(*key));
    }
    return keys;
}

struct SwipeChoice {
    std::function<void()> handler;
};
using SwipeProvider = std::function<std::vector<SwipeChoice>(std::uint64_t row)>;

// Runs the chosen swipe action of a row: the leading provider for the leading edge, the trailing
// one otherwise; an action index past the row's actions runs nothing. Answers whether one ran.
bool run_swipe_action(const SwipeProvider& leading, const SwipeProvider& trailing, std::uint64_t row,
                      std::uint64_t action, bool trailing_edge);

// Watches the distance a list reports between what it shows and its end. The near-end callback
// fires when the distance comes down to the threshold after having been above it (the first
// approach included), never for an empty list. A release threshold, when set, lets a held
// distance go once the list comes that close.
class NearEndWatch {
public:
    explicit NearEndWatch(double near_end, std::optional<double> release = std::nullopt)
        : near_end_(near_end), release_(release) {}
    // A report of the visible rows; answers the distance when the near-end callback is due.
    std::optional<double> report(std::optional<double> distance, std::size_t row_count);
    // The list was reset (new content): nothing is held and the distance is unknown.
    void reset();
    void hold() { held_ = true; }
    // The row count changed: the next approach to the end fires again.
    void rearm() { armed_ = true; }
    // Whether a change of rows should keep the view at the end: it has just scrolled itself
    // there, its distance is unknown, or it is within `threshold`.
    bool follows(double threshold) const { return held_ || !last_distance_ || threshold >= *last_distance_; }
    bool armed() const { return armed_; }
    std::optional<double> last_distance() const { return last_distance_; }

private:
    double near_end_;
    std::optional<double> release_;
    bool held_ = false;
    bool armed_ = true;
    std::optional<double> last_distance_;
};

}  // namespace qel_piece_settings
