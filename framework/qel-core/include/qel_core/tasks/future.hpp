#pragma once
// The one coroutine type for work that waits on the UI thread: a dialog's answer, a delay, a
// decoded image, a job of the blocking pool. A coroutine returning `Future<T>` is started as a
// local task (`qel_core::present::spawn`, local_tasks.hpp) or awaited by another such coroutine.
//
// Waiting is poll-based: a coroutine suspends only on a step, an object with
// `poll(const TaskWaker&)` answering `bool` (ready or not) or `std::optional<T>` (the output once
// ready). A pending step keeps the waker; waking it asks the executor to poll the task again, and
// every poll asks the same step again until it is ready, so a step always holds the latest waker.
//
//   Future<> confirm_reset() {
//       Response answer = co_await begin(spec);
//       if (answer.chosen_button() == 1) reset_records();
//   }
//
// Cancelling a task destroys its coroutine frames, so their locals' destructors run. Coroutine
// parameters are copied into the frame; references and lambda captures are not, so give a task
// what it needs by value.
//
// Trap: g++ 12 destroys an aggregate or lambda temporary that is built inside the operand of
// `co_await` twice (`co_await begin(PresentationSpec{...})`, `co_await f([x] {...})`). Build such
// values in a named variable first and await that, or pass a named value.

#include "qel/panic.hpp"

#include <concepts>
#include <coroutine>
#include <cstdint>
#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

namespace qel_core::present {

// Names a local task of the UI thread; 0 means none.
using TaskId = std::uint64_t;

// Handed to every poll. It carries only the task's id, so it may be copied freely and used on any
// thread.
class TaskWaker {
public:
    explicit constexpr TaskWaker(TaskId id) noexcept : id_(id) {}
    constexpr TaskId id() const noexcept { return id_; }
    // Asks for another poll of the task. It never polls here: it posts through the main poster,
    // which is fatal before the backend installed one.
    void wake() const;
    friend constexpr bool operator==(TaskWaker, TaskWaker) = default;

private:
    TaskId id_;
};

template <class T = void>
class Future;

namespace detail {

template <class R>
struct StepOutputOf {};
template <>
struct StepOutputOf<bool> {
    using type = void;
};
template <class T>
struct StepOutputOf<std::optional<T>> {
    using type = T;
};

}  // namespace detail

// Something a task can wait on.
template <class S>
concept Step = requires(S& step, const TaskWaker& waker) {
    typename detail::StepOutputOf<std::remove_cvref_t<decltype(step.poll(waker))>>::type;
};

template <Step S>
using StepPoll = std::remove_cvref_t<decltype(std::declval<S&>().poll(std::declval<const TaskWaker&>()))>;
template <Step S>
using StepOutput = typename detail::StepOutputOf<StepPoll<S>>::type;

namespace detail {

// The step a suspended coroutine waits on.
struct Parked {
    void* awaiter = nullptr;
    bool (*poll)(void* awaiter, const TaskWaker& waker) = nullptr;
};

// Shared by all coroutines of one task: the waker of the poll under way and where the chain
// stopped.
struct TaskContext {
    TaskWaker waker{0};
    std::coroutine_handle<> leaf;
    Parked parked;
};

// Waits on a step: polls it once when reached and, while it is pending, on every poll of the
// task. The step lives in the coroutine frame for the whole wait (a temporary lives until the end
// of its full expression), so holding a reference is enough.
template <class S>
class StepAwaiter {
public:
    using Output = StepOutput<S>;

    explicit StepAwaiter(S& step) : step_(step) {}

    bool await_ready() const noexcept { return false; }

    template <class Promise>
    bool await_suspend(std::coroutine_handle<Promise> handle) {
        TaskContext& context = *handle.promise().context;
        if (poll(context.waker)) return false;
        context.leaf = handle;
        context.parked = Parked{
            this, [](void* self, const TaskWaker& waker) { return static_cast<StepAwaiter*>(self)->poll(waker); }};
        return true;
    }

    Output await_resume() {
        if (failure_) std::rethrow_exception(failure_);
        if constexpr (!std::is_void_v<Output>) return std::move(*output_);
    }

private:
    // A step that fails ends the wait, so the failure reaches the awaiting coroutine on every poll
    // alike, where it can be caught.
    bool poll(const TaskWaker& waker) {
        try {
            if constexpr (std::is_void_v<Output>) {
                return step_.poll(waker);
            } else {
                output_ = step_.poll(waker);
                return output_.has_value();
            }
        } catch (...) {
            failure_ = std::current_exception();
            return true;
        }
    }

    struct Nothing {};
    S& step_;
    std::exception_ptr failure_;
    [[no_unique_address]] std::conditional_t<std::is_void_v<Output>, Nothing, std::optional<Output>> output_;
};

// At the end of a coroutine: on to the coroutine that awaited it, else back to the executor.
struct ResumeCaller {
    bool await_ready() noexcept { return false; }
    template <class Promise>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<Promise> handle) noexcept {
        std::coroutine_handle<> next = handle.promise().continuation;
        return next ? next : std::noop_coroutine();
    }
    void await_resume() noexcept {}
};

class PromiseBase {
public:
    TaskContext* context = nullptr;
    std::coroutine_handle<> continuation;
    std::exception_ptr failure;

    std::suspend_always initial_suspend() noexcept { return {}; }

    auto final_suspend() noexcept { return ResumeCaller{}; }

    void unhandled_exception() noexcept { failure = std::current_exception(); }

    // Only futures and steps may be awaited: anything else would suspend the task with nobody to
    // resume it.
    template <class T>
    auto await_transform(Future<T>&& future);
    template <class S>
    requires Step<std::remove_cvref_t<S>>
    auto await_transform(S&& step) { return StepAwaiter<std::remove_reference_t<S>>(step); }
};

template <class T>
class Promise : public PromiseBase {
public:
    Future<T> get_return_object();
    template <class U>
    requires std::convertible_to<U, T>
    void return_value(U&& value) { result.emplace(std::forward<U>(value)); }
    std::optional<T> result;
};

template <>
class Promise<void> : public PromiseBase {
public:
    Future<void> get_return_object();
    void return_void() noexcept {}
};

}  // namespace detail

// A coroutine of the UI thread. It starts when it is spawned or awaited; until then it has run no
// code. Awaiting it gives its result or rethrows its failure.
template <class T>
class [[nodiscard]] Future {
public:
    using promise_type = detail::Promise<T>;
    using Handle = std::coroutine_handle<promise_type>;

    Future(Future&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    Future& operator=(Future&& other) noexcept {
        if (this != &other) {
            reset();
            handle_ = std::exchange(other.handle_, nullptr);
        }
        return *this;
    }
    Future(const Future&) = delete;
    Future& operator=(const Future&) = delete;
    ~Future() { reset(); }

    bool valid() const noexcept { return static_cast<bool>(handle_); }

    // For the executor: takes the coroutine out, leaving this future empty.
    Handle release() noexcept { return std::exchange(handle_, nullptr); }

    class Awaiter {
    public:
        explicit Awaiter(Handle handle) : handle_(handle) {}
        bool await_ready() const noexcept { return false; }
        template <class Promise>
        std::coroutine_handle<> await_suspend(std::coroutine_handle<Promise> caller) noexcept {
            handle_.promise().context = caller.promise().context;
            handle_.promise().continuation = caller;
            return handle_;
        }
        T await_resume() {
            promise_type& promise = handle_.promise();
            if (promise.failure) std::rethrow_exception(promise.failure);
            if constexpr (!std::is_void_v<T>) return std::move(*promise.result);
        }

    private:
        Handle handle_;
    };

private:
    friend class detail::Promise<T>;
    friend class detail::PromiseBase;
    explicit Future(Handle handle) noexcept : handle_(handle) {}

    void reset() noexcept {
        if (handle_) std::exchange(handle_, nullptr).destroy();
    }

    Handle handle_;
};

namespace detail {

template <class T>
auto PromiseBase::await_transform(Future<T>&& future) {
    if (!future.handle_) qel::panic("qel: awaited an empty future");
    if (future.handle_.done() || future.handle_.promise().context != nullptr) {
        qel::panic("qel: a future was awaited twice");
    }
    // The future stays the owner: as a temporary it lives in the caller's frame until the await
    // completes, so destroying a waiting caller destroys the awaited coroutine too.
    return typename Future<T>::Awaiter(future.handle_);
}

template <class T>
Future<T> Promise<T>::get_return_object() {
    return Future<T>(Future<T>::Handle::from_promise(*this));
}

inline Future<void> Promise<void>::get_return_object() {
    return Future<void>(Future<void>::Handle::from_promise(*this));
}

}  // namespace detail

}  // namespace qel_core::present
