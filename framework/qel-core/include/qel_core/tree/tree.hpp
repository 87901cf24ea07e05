#pragma once
// The per-thread tree state, the tree call with its epilogue, deferred tasks and the settle pass.
//
// Every call into the installed tree borrows it exclusively; a tree call made from inside a tree
// operation on the same thread is a programming error (code that may run there uses `defer` or
// `dispatch_event`). After every tree call the epilogue runs: the settle pass when a settle is owed,
// then the deferred tasks until none is left.

#include "qel_core/environment/ambient.hpp"
#include "qel/borrow_cell.hpp"
#include "qel/type_id.hpp"
#include "qel_core/input/native_event.hpp"
#include "qel_core/tree/native_tree.hpp"
#include "qel_core/tree/node_id.hpp"
#include "qel_core/layout/text_measure.hpp"
#include "qel_reactive/poster.hpp"
#include "qel_reactive/signal.hpp"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace qel_core::tree {

struct QueuedEvent {
    std::uint64_t target = 0;
    NativeEvent event;
};

using EventObserver = std::shared_ptr<const std::function<void(std::uint64_t, const NativeEvent&)>>;
// Where an application-level event goes (presentations, image results, toolbar, lifecycle, back).
using AppEventRoute = std::function<void(std::uint64_t target, NativeEvent event)>;

// The steps of each settle cycle that belong to other services; unset steps are skipped.
struct SettleHooks {
    std::function<void()> image_cycle_step;
    std::function<void()> publish_route;
    std::function<void()> back_state_step;
};

// What the navigation and image services do when a tree is installed: clearing the navigation
// state comes before the store, filling the image-format cache after the appearance refresh.
struct InstallHooks {
    std::function<void()> clear_navigation;
    std::function<void()> fill_image_format_cache;
};

// The gesture recognisers plug in here. Without them, taps, presses, drags and pans go straight to
// the element that registered the gesture, and velocity hints are dropped.
struct GestureHooks {
    // Runs the recogniser for a tap, press, drag or pan on the resolved element and delivers what
    // it yields; answers false when the element has no gesture record, so the event is delivered.
    std::function<bool(NodeId element, const NativeEvent& event)> recognise;
    std::function<void(NodeId element, const event::Velocity& hint)> velocity_hint;
    // After a subtree was disabled: cancels the gestures of every element now disabled.
    std::function<void()> cancel_disabled;
};

struct TreeSlot {
    std::unique_ptr<NativeTree> tree;
    bool borrowed = false;
};

class TreeState {
public:
    TreeState();
    TreeState(const TreeState&) = delete;
    TreeState& operator=(const TreeState&) = delete;
    ~TreeState();

    // This thread's state, built on first use; fatal once the thread's storage was destroyed.
    static TreeState& get();
    // As `get`, or null once the thread's storage was destroyed.
    static TreeState* try_get();

    // Lets go of what the state holds: the modules' parts (the one built last first), the installed
    // tree unless a tree call has it, the queued events and tasks, the routes and hooks. It all
    // goes while the state can still be reached, since what it owns may reach the state as it goes
    // (a frame request's release removes its frame source); a part reached meanwhile is built anew,
    // empty, and goes as well. The state stays usable.
    void release_all();

    qel::BorrowCell<std::vector<qel_reactive::Task>> deferred_tasks;
    TreeSlot tree;
    qel::BorrowCell<std::deque<QueuedEvent>> event_queue;
    EventObserver event_observer;
    std::uint64_t settle_count = 0;
    NodeId focused;
    bool dirty = false;
    bool settling = false;
    // Deferred tasks are being drained: tasks deferred now join the list the drain works on.
    bool draining = false;
    std::optional<qel_reactive::Signal<std::uint32_t>> pointer_kind;

    std::unordered_map<std::uint16_t, AppEventRoute> app_event_routes;
    SettleHooks settle_hooks;
    GestureHooks gesture_hooks;
    InstallHooks install_hooks;

    AmbientState ambient;
    qel::BorrowCell<TextMeasureCache> text_cache;

    // The state a module of the core keeps per thread (windows, tasks, presentations, ...), built
    // empty on the module's first use and destroyed with the rest of the tree state. A module
    // declares its own record type, so adding a module touches nothing here:
    //   struct WindowsPart { ... };  TreeState::get().part<WindowsPart>().windows...
    template <class Part>
    Part& part() {
        for (const auto& [type, entry] : parts_) {
            if (type == qel::type_id<Part>()) return *static_cast<Part*>(entry.get());
        }
        auto created = std::shared_ptr<void>(new Part(), [](void* p) { delete static_cast<Part*>(p); });
        Part& made = *static_cast<Part*>(created.get());
        parts_.emplace_back(qel::type_id<Part>(), std::move(created));
        return made;
    }

private:
    bool holds_anything() const;

    std::vector<std::pair<qel::TypeId, std::shared_ptr<void>>> parts_;
};

// Borrows the tree slot exclusively for one operation. Fatal when it is already borrowed or no
// tree is installed.
class SlotBorrow {
public:
    explicit SlotBorrow(TreeState& state);
    SlotBorrow(const SlotBorrow&) = delete;
    SlotBorrow& operator=(const SlotBorrow&) = delete;
    ~SlotBorrow() { state_.tree.borrowed = false; }
    NativeTree& tree() const { return *state_.tree.tree; }

private:
    TreeState& state_;
};

void run_epilogue(TreeState& state);

// One tree call: exclusive borrow, the operation, release, then the epilogue.
template <class F>
decltype(auto) call(F&& operation) {
    TreeState& state = TreeState::get();
    using R = std::invoke_result_t<F, NativeTree&>;
    if constexpr (std::is_void_v<R>) {
        {
            SlotBorrow borrow(state);
            std::forward<F>(operation)(borrow.tree());
        }
        run_epilogue(state);
    } else {
        R result = [&]() -> R {
            SlotBorrow borrow(state);
            return std::forward<F>(operation)(borrow.tree());
        }();
        run_epilogue(state);
        return result;
    }
}

// A tree call only when a tree is installed and free; none otherwise (no epilogue then).
template <class F>
auto try_call(F&& operation) -> std::optional<std::invoke_result_t<F, NativeTree&>> {
    TreeState* state = TreeState::try_get();
    if (state == nullptr || state->tree.borrowed || !state->tree.tree) return std::nullopt;
    return call(std::forward<F>(operation));
}

// A tentative borrow for read-only questions: none when the tree is in use or absent, and no
// epilogue.
template <class F>
auto tentative(F&& operation) -> std::optional<std::invoke_result_t<F, NativeTree&>> {
    TreeState* state = TreeState::try_get();
    if (state == nullptr || state->tree.borrowed || !state->tree.tree) return std::nullopt;
    SlotBorrow borrow(*state);
    return std::forward<F>(operation)(borrow.tree());
}

// Installs the tree on this thread, dropping the one installed before.
void install(std::unique_ptr<NativeTree> tree);
// Takes down this thread's tree and everything the tree state holds (`TreeState::release_all`),
// once its main loop is over: at the thread's end its storage is destroyed in an order of its
// own, and a release that reached a state already destroyed would stop the program.
void tear_down();
bool has_tree();
NodeId focused_node();
std::uint64_t settle_count();
void request_settle();
void defer(qel_reactive::Task task);
void run_deferred();
void settle();

// Routes of application-level events and the services' settle steps.
void set_app_event_route(EventKind kind, AppEventRoute route);
SettleHooks& settle_hooks();
GestureHooks& gesture_hooks();
InstallHooks& install_hooks();

// The `pointer_kind` signal (0 touch, 1 mouse, 2 stylus), created on first use.
qel_reactive::Signal<std::uint32_t> pointer_kind_signal();

}  // namespace qel_core::tree
