#pragma once
// The local task executor of the UI thread. A task is named by a plain number, so it can be
// cancelled from a cleanup hook and woken from any thread without a reference to it. Callers keep
// the id and `forget` it when they replace or dispose of the work (a reactive owner's cleanup, a
// restarted animation, a closed screen).
//
// A task is idle (waiting in the executor), being polled, finished or cancelled; the last two are
// final and a wake of such an id does nothing. Ids are never reused. After `shutdown_tasks` the
// executor is stopped for the rest of the thread's life.

#include "qel_core/tasks/future.hpp"

#include <cstdint>

namespace qel_core::present {

// Starts `future` as a local task, polls it once at once and answers its id. Answers 0, dropping
// the future unpolled, when the thread has no tree state or the executor is stopped. A future that
// finishes in that first poll is already gone when this returns.
TaskId spawn(Future<> future);

// Polls the task now when it is idle. When its own poll is still under way further up the stack
// (a nested main-loop iteration ran its wake), only marks it: that poll then runs again as soon as
// it returns pending. A failure thrown inside the poll ends the task and propagates to the caller.
void poll_task(TaskId id);

// Cancels the task: its coroutines are destroyed (their locals' destructors run) and it is never
// polled again. A task cancelled from inside its own poll is destroyed when that poll returns.
void forget(TaskId id);

// Stops the executor and destroys every task. A failure while destroying one is logged and the
// others are still destroyed. Only the first call on a thread does anything.
void shutdown_tasks();

}  // namespace qel_core::present
