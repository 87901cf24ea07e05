#pragma once
// The guard around every callback GTK or GLib makes into the backend. No exception may cross a C
// frame: a failure inside a handler, a source, a tick, a draw function or a virtual method is caught
// here, logged at error level under `qel_process::ffi_guard` as "panic contained at an FFI boundary: "
// and its message, and the callback answers its default result; the main loop goes on.
//
// `connect_guarded` and `add_idle` / `add_timeout` wrap a C++ callable in a heap record that the
// connection's or source's destroy notification frees.

#include <glib-object.h>

#include <exception>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>

namespace qel_toolkit_gtk {

inline constexpr const char* kFfiGuardTarget = "qel_process::ffi_guard";

// The message of a caught failure: the text of a panic, an exception or a thrown string, else
// "<non-string panic>".
std::string contained_panic_message(std::exception_ptr failure);
// Logs one contained failure.
void report_contained_panic(const std::string& message);

template <class R, class Body>
R ffi_guard(R fallback, Body&& body) noexcept {
    try {
        return std::forward<Body>(body)();
    } catch (...) {
        try {
            report_contained_panic(contained_panic_message(std::current_exception()));
        } catch (...) {
            // Logging itself failed; the callback still must not unwind into C.
        }
        return fallback;
    }
}

template <class Body>
void ffi_guard(Body&& body) noexcept {
    ffi_guard(0, [&] {
        std::forward<Body>(body)();
        return 0;
    });
}

// The destroy notification of user data made with `new T`: deletes it inside the guard, since its
// destructor may run anything. `delete_boxed_closure` is the form a signal connection takes.
template <class T>
void delete_boxed(gpointer data) {
    ffi_guard([&] { delete static_cast<T*>(data); });
}
template <class T>
void delete_boxed_closure(gpointer data, GClosure*) {
    delete_boxed<T>(data);
}

namespace detail {

template <class Sig>
struct SignalHandler;

template <class R, class... Args>
struct SignalHandler<R(Args...)> {
    std::function<R(Args...)> body;
    R fallback;

    static R invoke(Args... args, gpointer data) {
        auto* self = static_cast<SignalHandler*>(data);
        return ffi_guard(self->fallback, [&] { return self->body(args...); });
    }
    static void destroy(gpointer data, GClosure* closure) { delete_boxed_closure<SignalHandler>(data, closure); }
};

template <class... Args>
struct SignalHandler<void(Args...)> {
    std::function<void(Args...)> body;

    static void invoke(Args... args, gpointer data) {
        auto* self = static_cast<SignalHandler*>(data);
        ffi_guard([&] { self->body(args...); });
    }
    static void destroy(gpointer data, GClosure* closure) { delete_boxed_closure<SignalHandler>(data, closure); }
};

}  // namespace detail

// Connects `body` to `signal` of `instance`. `Sig` is the C signature without the trailing user
// data, e.g. gboolean(GtkWindow*); `fallback` is what GTK gets when the body fails.
template <class Sig, class F>
requires(!std::is_void_v<typename std::function<Sig>::result_type>) gulong
    connect_guarded(gpointer instance, const char* signal, F&& body, typename std::function<Sig>::result_type fallback,
                    GConnectFlags flags = GConnectFlags(0)) {
    using Handler = detail::SignalHandler<Sig>;
    auto* handler = new Handler{std::function<Sig>(std::forward<F>(body)), fallback};
    return g_signal_connect_data(instance, signal, reinterpret_cast<GCallback>(&Handler::invoke), handler,
                                 &Handler::destroy, flags);
}

template <class Sig, class F>
requires std::is_void_v<typename std::function<Sig>::result_type> gulong
connect_guarded(gpointer instance, const char* signal, F&& body, GConnectFlags flags = GConnectFlags(0)) {
    using Handler = detail::SignalHandler<Sig>;
    auto* handler = new Handler{std::function<Sig>(std::forward<F>(body))};
    return g_signal_connect_data(instance, signal, reinterpret_cast<GCallback>(&Handler::invoke), handler,
                                 &Handler::destroy, flags);
}

// A GLib source on the global default main context that runs `task` once under the guard; the
// task is dropped with the source, whether it ran or not. Safe to call from any thread.
guint add_idle(int priority, std::move_only_function<void()> task);
guint add_timeout(unsigned delay_ms, int priority, std::move_only_function<void()> task);

}  // namespace qel_toolkit_gtk
