#include "qel_piece_tollivar/state.hpp"

#include <cmath>
#include <utility>

#include "qel/env.hpp"
#include "qel_core/diagnostics/conformance.hpp"
#include "qel_core/tasks/local_tasks.hpp"
#include "qel_core/tree/frame.hpp"
#include "qel_piece_tollivar/refresh.hpp"
#include "qel_reactive/runtime.hpp"
#include "qel_spec/dirs.hpp"

namespace qel_piece_tollivar::feed {

namespace {

struct FeedThreadRecord {
    std::optional<FeedState> state;
    SharedSnapshot scripted;
};

FeedThreadRecord& feed_thread_record() {
    thread_local FeedThreadRecord record;
    return record;
}

}  // namespace

bool scripted_mode() {
    std::optional<std::string_view> script = qel::text_env("QEL_SCRIPT");
    if (script && !script->empty()) return true;
    return qel_core::conformance::current_case().has_value();
}

SharedSnapshot scripted_snapshot() {
    FeedThreadRecord& record = feed_thread_record();
    if (!record.scripted) record.scripted = std::make_shared<const FeedSnapshot>(shipped_feed());
    return record.scripted;
}

FeedState& thread_feed_state() {
    FeedThreadRecord& record = feed_thread_record();
    if (!record.state) {
        // Loading may read the shipped copy, which also lives in the record: finish it first.
        SharedSnapshot initial = load_cached_feed();
        auto revision =
            qel_reactive::with_owner(qel_reactive::root_owner(), [] { return qel_reactive::Signal<std::uint64_t>(0); });
        record.state = FeedState{std::nullopt, std::move(initial), revision, false};
    }
    return *record.state;
}

SharedSnapshot feed_state() {
    if (scripted_mode()) return scripted_snapshot();
    FeedState& state = thread_feed_state();
    SharedSnapshot snapshot = state.snapshot;
    (void)state.revision.get();
    return snapshot;
}

std::optional<SharedSnapshot> refresh_due_at(double now) {
    FeedState& state = thread_feed_state();
    if (state.in_flight) return std::nullopt;
    // A difference that is not a number counts as due, as does a first refresh.
    const bool due = !state.last_refresh || !(now - *state.last_refresh < kRefreshInterval);
    if (!due) return std::nullopt;
    state.in_flight = true;
    return state.snapshot;
}

std::optional<SharedSnapshot> refresh_due() { return refresh_due_at(qel_core::clock_seconds()); }

void maybe_refresh() {
    if (scripted_mode()) return;
    std::optional<SharedSnapshot> current = refresh_due();
    if (!current) return;
    std::string app_id = qel_spec::app_dir_name();
    qel_reactive::with_owner(qel_reactive::root_owner(),
                             [&] { qel_core::present::spawn(refresh_feed(std::move(app_id), std::move(*current))); });
}

std::optional<qel_reactive::Signal<std::uint64_t>> publish_at(std::optional<SharedSnapshot> outcome, double now) {
    FeedState& state = thread_feed_state();
    state.in_flight = false;
    if (!outcome || !*outcome) return std::nullopt;
    state.last_refresh = now;
    if (state.snapshot && feeds_equal(**outcome, *state.snapshot)) return std::nullopt;
    state.snapshot = std::move(*outcome);
    return state.revision;
}

std::optional<qel_reactive::Signal<std::uint64_t>> publish(std::optional<SharedSnapshot> outcome) {
    return publish_at(std::move(outcome), qel_core::clock_seconds());
}

}  // namespace qel_piece_tollivar::feed
