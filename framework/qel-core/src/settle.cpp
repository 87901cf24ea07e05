#include <optional>
#include <utility>

#include "qel/log.hpp"
#include "qel/panic.hpp"
#include "qel_core/input/events.hpp"
#include "qel_core/menu/menu.hpp"
#include "qel_core/toolbar/toolbar.hpp"
#include "qel_core/tree/tree.hpp"
#include "qel_reactive/reactive.hpp"

namespace qel_core::tree {

namespace {

void run_step(const std::function<void()>& step) {
    if (step) step();
}

std::optional<QueuedEvent> pop_event(TreeState& state) {
    auto queue = state.event_queue.borrow_mut();
    if (queue->empty()) return std::nullopt;
    QueuedEvent entry = std::move(queue->front());
    queue->pop_front();
    return entry;
}

bool queue_empty(TreeState& state) { return state.event_queue.borrow_mut()->empty(); }

void write_pointer_kind(std::uint32_t kind) {
    qel_reactive::Signal<std::uint32_t> signal = pointer_kind_signal();
    signal.set(kind);
}

// Application-level events go to their services; everything else is input for element handlers.
void route(TreeState& state, QueuedEvent entry) {
    const EventKind kind = entry.event.kind;
    switch (kind) {
        case EventKind::MenuAction:
            if (const auto* id = entry.event.as<std::uint64_t>()) menu::activate_item(*id);
            return;
        case EventKind::ToolbarItem:
            if (const auto* item = entry.event.as<event::Keyed>()) {
                if (const auto* operated = item->result.get_if<toolbar::ToolbarEvent>()) {
                    toolbar::handle_event(item->key, *operated);
                }
            }
            return;
        case EventKind::PointerKind:
            if (const auto* value = entry.event.as<std::uint32_t>()) write_pointer_kind(*value);
            return;
        case EventKind::BackRequested:
            if (entry.target != kAppTarget) break;
            [[fallthrough]];
        case EventKind::Presentation:
        case EventKind::ImageDecoded:
        case EventKind::ImageEncoded:
        case EventKind::DrawListRendered:
        case EventKind::PdfExported:
        case EventKind::Lifecycle: {
            auto found = state.app_event_routes.find(wire_number(kind));
            if (found != state.app_event_routes.end()) {
                AppEventRoute service = found->second;
                service(entry.target, std::move(entry.event));
            } else {
                QEL_LOG_DEBUG("qel_core::tree", "event {} has no service on this thread; dropped", wire_number(kind));
            }
            return;
        }
        default:
            break;
    }
    route_input(std::move(entry));
}

// A failing handler, service or effect must not leave the pass marked as running, nor take the
// rest of the queue with it.
void route_contained(TreeState& state, QueuedEvent entry) {
    std::optional<std::string> failure = qel::catch_all([&] { route(state, std::move(entry)); });
    if (!failure) return;
    QEL_LOG_WARN("qel_core::tree",
                 "an event handler panicked and was contained — the app continues, but reactive/UI state may be "
                 "inconsistent until the next interaction. Cause: {}",
                 *failure);
    qel_reactive::end_turn();
}

}  // namespace

void settle() {
    TreeState& state = TreeState::get();
    if (state.settling) return;
    state.settling = true;
    struct Clear {
        TreeState& state;
        ~Clear() { state.settling = false; }
    } clear{state};

    for (;;) {
        run_step(state.settle_hooks.image_cycle_step);
        ++state.settle_count;
        run_step(state.settle_hooks.publish_route);

        while (std::optional<QueuedEvent> entry = pop_event(state)) route_contained(state, std::move(*entry));

        std::optional<std::string> failure = qel::catch_all([] { qel_reactive::flush(); });
        if (failure) {
            QEL_LOG_WARN("qel_core::tree", "an effect panicked during the settle pass and was contained. Cause: {}",
                         *failure);
            qel_reactive::end_turn();
        }
        run_step(state.settle_hooks.publish_route);
        run_step(state.settle_hooks.back_state_step);
        if (queue_empty(state)) return;
    }
}

}  // namespace qel_core::tree
