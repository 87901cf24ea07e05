// The standalone scroll piece and its offset binding.
#include <cmath>
#include <memory>
#include <utility>

#include "qel_core/layout/content.hpp"
#include "qel_core/tasks/local_tasks.hpp"
#include "qel_core/tasks/sleep.hpp"
#include "qel_core/tree/mount.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_pieces/containers_scroll.hpp"

namespace qel_pieces::containers {

double limit_to_range(double value, std::pair<double, double> range) {
    // fmin/fmax instead of std::clamp: a range given the wrong way round, or with a NaN bound, must
    // not make the result undefined.
    double low = range.first;
    double high = range.second;
    if (low > high) std::swap(low, high);
    if (!std::isnan(low)) value = std::fmax(value, low);
    if (!std::isnan(high)) value = std::fmin(value, high);
    return value;
}

namespace {

// The offset the view last reported, until the binding's effect has seen it.
struct ReportedOffset {
    bool has_value = false;
    double offset = 0;
};

void bind_offset(NodeId element, ScrollOffsetBinding binding) {
    auto reported = std::make_shared<ReportedOffset>();
    auto shared = std::make_shared<ScrollOffsetBinding>(std::move(binding));
    attach_handler(element, [reported, shared](const qel_core::NativeEvent& event) {
        if (event.kind != qel_core::EventKind::ScrollOffset) return;
        const double* offset = event.as<double>();
        if (offset == nullptr) return;
        reported->has_value = true;
        reported->offset = *offset;
        double current = qel_reactive::untrack([&] { return shared->get(); });
        if (current != *offset) shared->set(*offset);
    });
    qel_reactive::Effect([element, reported, shared] {
        double value = shared->get();
        bool had = std::exchange(reported->has_value, false);
        if (had && !(std::fabs(reported->offset - value) > 1e-9)) return;
        if (shared->range) value = limit_to_range(value, *shared->range);
        qel_reactive::untrack(
            [&] { qel_core::tree::update_props(element, qel_core::AnyValue(ScrollOffsetUpdate{value}), false); });
    });
}

// Whether the view is scrolling, as the scrolling callback last heard it.
struct ScrollingState {
    // The view has reported a scroll phase: its phases decide from then on.
    bool phases_seen = false;
    // The pending fall back to false, when there is one.
    qel_core::present::TaskId settle = 0;
    void forget_settle() {
        if (settle != 0) qel_core::present::forget(std::exchange(settle, 0));
    }
};

void report_scrolling(NodeId element, std::shared_ptr<const std::function<void(bool)>> on_scrolling) {
    auto state = std::make_shared<ScrollingState>();
    qel_reactive::on_cleanup(qel_reactive::current_owner(), [state] { state->forget_settle(); });
    attach_handler(element, [state, on_scrolling](const qel_core::NativeEvent& event) {
        if (event.kind == qel_core::EventKind::ScrollPhase) {
            const auto* phase = event.as<qel_core::event::ScrollPhase>();
            if (phase == nullptr) return;
            state->phases_seen = true;
            state->forget_settle();
            (*on_scrolling)(*phase != qel_core::event::ScrollPhase::Idle);
        } else if (event.kind == qel_core::EventKind::ScrollOffset && !state->phases_seen) {
            (*on_scrolling)(true);
            state->forget_settle();
            state->settle = qel_core::present::spawn(delayed_false(on_scrolling));
        }
    });
}

}  // namespace

qel_core::present::Future<> delayed_false(std::shared_ptr<const std::function<void(bool)>> on_scrolling) {
    co_await qel_core::present::sleep(kScrollSettleMs);
    if (on_scrolling) (*on_scrolling)(false);
}

NodeId scroll(ScrollOptions options, const NodeId& parent) {
    const bool horizontal = options.axis == Axis::Horizontal;
    auto layout = std::make_shared<qel_core::layout::ScrollContentLayout>(options.insets, horizontal);
    std::tuple<ChildBuilder> content{std::move(options.content)};
    NodeId element;
    if (options.on_scrolling || options.indicators_always) {
        // The view then reports its movements and, where it can, its phases.
        const bool reports = options.on_scrolling != nullptr;
        ScrollProps props{horizontal, false, reports, reports, options.indicators_always};
        element = qel_core::tree::mount_element_with_layout(parent, "qel.scroll", qel_core::AnyValue(props), layout, {},
                                                            true);
        std::apply([&](auto&... child) { (build_child(std::move(child), element), ...); }, content);
        if (reports) report_scrolling(element, options.on_scrolling);
    } else {
        element = mount_container(parent, "qel.scroll", layout, true, content);
    }
    if (options.offset) bind_offset(element, std::move(*options.offset));
    if (options.position) {
        attach_handler(element, [position = *options.position](const qel_core::NativeEvent& event) {
            if (event.kind != qel_core::EventKind::ScrollPosition) return;
            const qel_core::event::Pair* pair = event.as<qel_core::event::Pair>();
            if (pair == nullptr) return;
            std::pair<double, double> now = position.get_untracked();
            if (now.first != pair->first || now.second != pair->second) position.set({pair->first, pair->second});
        });
    }
    return element;
}

}  // namespace qel_pieces::containers
