#pragma once
// The feed held by the UI thread between the pages and the refresh: the current snapshot, a
// revision signal that changes only when the content changed (so pages rebuild only then), and the
// refresh gate (one refresh at a time, at least 900 seconds after the last one that delivered a
// feed). In scripted mode (automated runs) the piece shows only the copy shipped with the app and
// never touches the network or the cache.

#include "qel_piece_tollivar/cache.hpp"
#include "qel_reactive/signal.hpp"

#include <cstdint>
#include <optional>

namespace qel_piece_tollivar {

// One per UI thread, made on first use.
struct FeedState {
    std::optional<double> last_refresh;
    SharedSnapshot snapshot;
    qel_reactive::Signal<std::uint64_t> revision;
    bool in_flight = false;
};

namespace feed {

inline constexpr double kRefreshInterval = 900.0;

// QEL_SCRIPT set and not empty, or a conformance case open.
bool scripted_mode();
// The shipped copy, built once per thread and then shared.
SharedSnapshot scripted_snapshot();

// The current snapshot; outside scripted mode the running reactive scope subscribes to the revision.
SharedSnapshot feed_state();
// The current snapshot when a refresh is due at `now` (core clock seconds), marking it as running.
std::optional<SharedSnapshot> refresh_due();
std::optional<SharedSnapshot> refresh_due_at(double now);
// Starts the refresh task when one is due.
void maybe_refresh();
// Ends a refresh: clears the running mark; with a snapshot, records the time and, when it differs
// from the current one, makes it current and hands back the revision for the caller to bump.
std::optional<qel_reactive::Signal<std::uint64_t>> publish(std::optional<SharedSnapshot> outcome);
std::optional<qel_reactive::Signal<std::uint64_t>> publish_at(std::optional<SharedSnapshot> outcome, double now);

// The thread's record, made when missing; for the refresh task and tests.
FeedState& thread_feed_state();

}  // namespace feed
}  // namespace qel_piece_tollivar
