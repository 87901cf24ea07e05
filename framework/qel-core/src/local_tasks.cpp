#include "qel_core/tasks/local_tasks.hpp"

#include <algorithm>
#include <coroutine>
#include <exception>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "qel/borrow_cell.hpp"
#include "qel/log.hpp"
#include "qel/panic.hpp"
#include "qel_core/tree/tree.hpp"
#include "qel_reactive/poster.hpp"

namespace qel_core::present {

namespace {

// The executor's boxed future: one spawned coroutine and the context its chain shares. It lives
// on the heap, so the context keeps its address while coroutines point at it.
class RootTask {
public:
    explicit RootTask(Future<>::Handle handle) : handle_(handle) { handle_.promise().context = &context_; }
    RootTask(const RootTask&) = delete;
    RootTask& operator=(const RootTask&) = delete;
    // A local's destructor that throws is reported by the shutdown, which destroys tasks one by one.
    ~RootTask() noexcept(false) { handle_.destroy(); }

    // True once the coroutine has finished; rethrows its failure.
    bool poll(TaskWaker waker) {
        context_.waker = waker;
        std::coroutine_handle<> next = handle_;
        if (started_) {
            detail::Parked parked = context_.parked;
            if (parked.poll == nullptr) return handle_.done();
            if (!parked.poll(parked.awaiter, waker)) return false;
            context_.parked = {};
            next = context_.leaf;
        }
        started_ = true;
        next.resume();
        if (!handle_.done()) return false;
        if (handle_.promise().failure) std::rethrow_exception(handle_.promise().failure);
        return true;
    }

private:
    Future<>::Handle handle_;
    detail::TaskContext context_;
    bool started_ = false;
};

using Boxed = std::unique_ptr<RootTask>;

struct TasksPart {
    // A present entry with an empty slot is a task whose poll is under way.
    qel::BorrowCell<std::unordered_map<TaskId, Boxed>> tasks{"qel: local task map already borrowed"};
    qel::BorrowCell<std::vector<TaskId>> woken_while_polling{"qel: woken task list already borrowed"};
    TaskId next_task_id = 1;
    bool shutting_down = false;
};

TasksPart* running_part() {
    tree::TreeState* state = tree::TreeState::try_get();
    if (state == nullptr) return nullptr;
    TasksPart& part = state->part<TasksPart>();
    return part.shutting_down ? nullptr : &part;
}

// Removes every mark of `id`; answers whether there was one.
bool take_marks(TasksPart& part, TaskId id) {
    auto woken = part.woken_while_polling.borrow_mut();
    auto removed = std::remove(woken->begin(), woken->end(), id);
    bool marked = removed != woken->end();
    woken->erase(removed, woken->end());
    return marked;
}

// Ends the task: its entry goes, with any future put there meanwhile (destroyed after the borrow
// is released, since destroying a coroutine runs arbitrary destructors).
void finish(TasksPart& part, TaskId id) {
    Boxed leftover;
    {
        auto tasks = part.tasks.borrow_mut();
        auto found = tasks->find(id);
        if (found != tasks->end()) {
            leftover = std::move(found->second);
            tasks->erase(found);
        }
    }
    take_marks(part, id);
}

}  // namespace

void TaskWaker::wake() const {
    TaskId id = id_;
    qel_reactive::post_main([id] { poll_task(id); });
}

TaskId spawn(Future<> future) {
    if (!future.valid()) qel::panic("qel: spawn of an empty future");
    TasksPart* part = running_part();
    if (part == nullptr) return 0;
    TaskId id = part->next_task_id++;
    auto boxed = std::make_unique<RootTask>(future.release());
    Boxed replaced;
    {
        auto tasks = part->tasks.borrow_mut();
        Boxed& slot = (*tasks)[id];
        replaced = std::exchange(slot, std::move(boxed));
    }
    replaced.reset();
    poll_task(id);
    return id;
}

void poll_task(TaskId id) {
    TasksPart* part = running_part();
    if (part == nullptr) return;
    Boxed future;
    {
        auto tasks = part->tasks.borrow_mut();
        auto found = tasks->find(id);
        if (found == tasks->end()) return;
        if (!found->second) {
            part->woken_while_polling.borrow_mut()->push_back(id);
            return;
        }
        future = std::move(found->second);
    }

    const TaskWaker waker(id);
    for (;;) {
        bool ready = false;
        try {
            ready = future->poll(waker);
        } catch (...) {
            // A failed task is over: leaving its empty entry behind would make every later wake
            // mark it forever.
            finish(*part, id);
            future.reset();
            throw;
        }
        if (ready) {
            finish(*part, id);
            return;
        }
        if (take_marks(*part, id)) continue;
        {
            auto tasks = part->tasks.borrow_mut();
            auto found = tasks->find(id);
            if (found != tasks->end()) {
                found->second = std::move(future);
                return;
            }
        }
        // Cancelled (or the executor stopped) while it was being polled.
        future.reset();
        return;
    }
}

void forget(TaskId id) {
    tree::TreeState* state = tree::TreeState::try_get();
    if (state == nullptr) return;
    TasksPart& part = state->part<TasksPart>();
    Boxed dropped;
    {
        auto tasks = part.tasks.borrow_mut();
        auto found = tasks->find(id);
        if (found == tasks->end()) return;
        dropped = std::move(found->second);
        tasks->erase(found);
    }
}

void shutdown_tasks() {
    tree::TreeState* state = tree::TreeState::try_get();
    if (state == nullptr) return;
    TasksPart& part = state->part<TasksPart>();
    if (part.shutting_down) return;
    part.shutting_down = true;
    part.woken_while_polling.borrow_mut()->clear();
    std::unordered_map<TaskId, Boxed> taken;
    taken.swap(*part.tasks.borrow_mut());
    for (auto& [id, future] : taken) {
        RootTask* task = future.release();
        if (std::optional<std::string> failure = qel::catch_all([task] { delete task; })) {
            QEL_LOG_WARN("qel_core::present", "an async task panicked during shutdown; continuing task cleanup");
        }
    }
}

}  // namespace qel_core::present
