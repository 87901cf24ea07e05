#pragma once
// Handing work to the UI thread. The backend installs two process-wide hooks at start-up: the main
// poster runs a task on the UI thread as soon as it can, the delayed poster after a delay. Every
// delayed task is also recorded in one locked queue with its deadline; whenever any delayed timer
// fires, all of the firing thread's due tasks run, earliest first.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace qel_reactive {

// A task that may be moved to another thread and runs once.
using Task = std::move_only_function<void()>;

using MainPoster = std::function<void(Task)>;
using DelayedPoster = std::function<void(std::uint32_t delay_ms, Task)>;

// Set the hook if it is still empty; a later installation is ignored. Safe from any thread.
void install_main_poster(MainPoster poster);
void install_delayed_poster(DelayedPoster poster);
bool main_poster_installed();
bool delayed_poster_installed();

// Runs `task` on the UI thread. Fatal before the backend installed the poster.
void post_main(Task task);
// Runs `task` on the UI thread after at least `delay_ms`. Fatal before the backend installed the
// poster.
void post_delayed(std::uint32_t delay_ms, Task task);

// The number of delayed tasks not yet run (diagnostics and tests).
std::size_t delayed_task_count();

}  // namespace qel_reactive
