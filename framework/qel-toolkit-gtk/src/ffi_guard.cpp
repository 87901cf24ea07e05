#include "qel_toolkit_gtk/ffi_guard.hpp"

#include <memory>
#include <stdexcept>

#include "qel/log.hpp"
#include "qel/panic.hpp"

namespace qel_toolkit_gtk {

std::string contained_panic_message(std::exception_ptr failure) {
    return qel::describe_exception(failure, "<non-string panic>");
}

void report_contained_panic(const std::string& message) {
    QEL_LOG_ERROR(kFfiGuardTarget, "panic contained at an FFI boundary: {}", message);
}

namespace {

// The posted closure box: the closure is taken out before it runs, so a re-entrant dispatch of the
// same source (impossible in GLib, but cheap to rule out) finds it empty.
struct PostedTask {
    std::move_only_function<void()> task;
};

gboolean run_posted_closure(gpointer data) {
    auto* box = static_cast<PostedTask*>(data);
    std::move_only_function<void()> task = std::exchange(box->task, nullptr);
    if (task) ffi_guard([&] { task(); });
    return G_SOURCE_REMOVE;
}

void drop_posted_closure(gpointer data) {
    // The task may own anything; its destructor must not unwind into GLib either.
    delete_boxed<PostedTask>(data);
}

}  // namespace

guint add_idle(int priority, std::move_only_function<void()> task) {
    auto* box = new PostedTask{std::move(task)};
    return g_idle_add_full(priority, &run_posted_closure, box, &drop_posted_closure);
}

guint add_timeout(unsigned delay_ms, int priority, std::move_only_function<void()> task) {
    auto* box = new PostedTask{std::move(task)};
    return g_timeout_add_full(priority, delay_ms, &run_posted_closure, box, &drop_posted_closure);
}

}  // namespace qel_toolkit_gtk
