#include <utility>

#include "qel/log.hpp"
#include "qel/panic.hpp"
#include "qel_core/environment/ambient.hpp"
#include "qel_core/diagnostics/logging.hpp"
#include "qel_core/tree/tree.hpp"
#include "qel_reactive/signal.hpp"

namespace qel_core::tree {

namespace {

// 0 not built, 1 built, 2 destroyed. Trivially destructible, so it stays readable while the
// thread's other storage is torn down.
thread_local std::uint8_t tls_status = 0;

struct StateHolder {
    TreeState* state = nullptr;
    ~StateHolder() {
        if (state == nullptr) return;
        // A program that never took its tree down (one that ended inside its main loop) has it
        // taken down here, still reachable for whatever goes with it; only then is it gone.
        state->release_all();
        tls_status = 2;
        delete std::exchange(state, nullptr);
    }
};

// Rounds of releasing parts built while the parts before them went: one is the rule, and a part
// that keeps building others as it goes must not hold the thread's end up for ever.
constexpr int kReleaseRounds = 8;
thread_local StateHolder tls_holder;

}  // namespace

TreeState::TreeState()
    : deferred_tasks("qel: deferred task list already borrowed"),
      event_queue("qel: event queue already borrowed"),
      text_cache("qel: text measurement requested while one is in progress on this thread") {}

TreeState::~TreeState() = default;

bool TreeState::holds_anything() const {
    const bool tree_held = tree.tree != nullptr && !tree.borrowed;
    const bool tasks_held = !deferred_tasks.is_borrowed() && !deferred_tasks.borrow()->empty();
    const bool events_held = !event_queue.is_borrowed() && !event_queue.borrow()->empty();
    return !parts_.empty() || tree_held || tasks_held || events_held || event_observer != nullptr ||
           !app_event_routes.empty();
}

void TreeState::release_all() {
    // Whatever is let go of may leave something behind in another field (a part built anew, a
    // task deferred): the round runs again for that.
    int round = 0;
    do {
        std::vector<std::pair<qel::TypeId, std::shared_ptr<void>>> parts;
        parts.swap(parts_);
        while (!parts.empty()) parts.pop_back();
        if (!tree.borrowed) std::exchange(tree.tree, nullptr).reset();
        std::vector<qel_reactive::Task> tasks;
        if (!deferred_tasks.is_borrowed()) tasks.swap(*deferred_tasks.borrow_mut());
        tasks.clear();
        std::deque<QueuedEvent> events;
        if (!event_queue.is_borrowed()) events.swap(*event_queue.borrow_mut());
        events.clear();
        std::exchange(event_observer, nullptr).reset();
        std::unordered_map<std::uint16_t, AppEventRoute> routes;
        routes.swap(app_event_routes);
        routes.clear();
        SettleHooks settle = std::exchange(settle_hooks, {});
        GestureHooks gestures = std::exchange(gesture_hooks, {});
        InstallHooks installing = std::exchange(install_hooks, {});
    } while (++round < kReleaseRounds && holds_anything());
}

TreeState* TreeState::try_get() {
    if (tls_status == 1) return tls_holder.state;
    if (tls_status == 2) return nullptr;
    tls_holder.state = new TreeState();
    tls_status = 1;
    return tls_holder.state;
}

TreeState& TreeState::get() {
    TreeState* state = try_get();
    if (state == nullptr) qel::panic("qel: tree state used after this thread's storage was destroyed");
    return *state;
}

SlotBorrow::SlotBorrow(TreeState& state) : state_(state) {
    if (state.tree.borrowed) {
        qel::panic(
            "qel: tree already borrowed: a tree call was made from inside a tree operation on this thread "
            "(use qel_core::tree::defer or qel_core::tree::dispatch_event there)");
    }
    if (!state.tree.tree) qel::panic("qel: no tree installed on this thread");
    state.tree.borrowed = true;
}

void run_epilogue(TreeState& state) {
    if (state.dirty) {
        state.dirty = false;
        settle();
    }
    run_deferred();
}

void install(std::unique_ptr<NativeTree> tree) {
    TreeState& state = TreeState::get();
    if (auto clear_navigation = state.install_hooks.clear_navigation) clear_navigation();
    std::unique_ptr<NativeTree> previous;
    {
        if (state.tree.borrowed) qel::panic("qel: tree already borrowed while installing a tree");
        state.tree.borrowed = true;
        previous = std::exchange(state.tree.tree, std::move(tree));
        state.tree.borrowed = false;
    }
    previous.reset();
    refresh_appearance();
    (void)qel_reactive::untrack([] { return theme(); });
    if (auto fill_cache = state.install_hooks.fill_image_format_cache) fill_cache();
}

void tear_down() {
    if (TreeState* state = TreeState::try_get()) state->release_all();
}

bool has_tree() {
    TreeState* state = TreeState::try_get();
    if (state == nullptr) return false;
    return state->tree.borrowed || state->tree.tree != nullptr;
}

NodeId focused_node() { return TreeState::get().focused; }

std::uint64_t settle_count() { return TreeState::get().settle_count; }

void request_settle() { TreeState::get().dirty = true; }

void defer(qel_reactive::Task task) {
    TreeState* state = TreeState::try_get();
    if (state == nullptr) return;
    if (state->tree.borrowed || state->draining) {
        state->deferred_tasks.borrow_mut()->push_back(std::move(task));
        return;
    }
    run_task_contained(std::move(task));
}

void run_deferred() {
    TreeState& state = TreeState::get();
    // A tree call made by a deferred task leaves the rest to the drain that is already running, so
    // tasks keep their order.
    if (state.draining) return;
    state.draining = true;
    struct Clear {
        TreeState& state;
        ~Clear() { state.draining = false; }
    } clear{state};
    for (;;) {
        std::vector<qel_reactive::Task> taken;
        {
            auto tasks = state.deferred_tasks.borrow_mut();
            if (tasks->empty()) return;
            taken.swap(*tasks);
        }
        for (qel_reactive::Task& task : taken) run_task_contained(std::move(task));
    }
}

void set_app_event_route(EventKind kind, AppEventRoute route) {
    TreeState& state = TreeState::get();
    if (route) {
        state.app_event_routes[wire_number(kind)] = std::move(route);
    } else {
        state.app_event_routes.erase(wire_number(kind));
    }
}

SettleHooks& settle_hooks() { return TreeState::get().settle_hooks; }
GestureHooks& gesture_hooks() { return TreeState::get().gesture_hooks; }
InstallHooks& install_hooks() { return TreeState::get().install_hooks; }

qel_reactive::Signal<std::uint32_t> pointer_kind_signal() {
    TreeState& state = TreeState::get();
    if (!state.pointer_kind) {
        const event::PointerKind primary =
            tentative([](NativeTree& tree) { return tree.primary_pointer_kind(); }).value_or(event::PointerKind::Mouse);
        const auto initial = static_cast<std::uint32_t>(primary);
        auto signal = qel_reactive::with_owner(qel_reactive::root_owner(),
                                               [&] { return qel_reactive::Signal<std::uint32_t>(initial); });
        state.pointer_kind = signal;
    }
    return *state.pointer_kind;
}

}  // namespace qel_core::tree
