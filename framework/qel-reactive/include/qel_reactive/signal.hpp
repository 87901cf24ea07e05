#pragma once
// Typed handles over the reactive runtime: signals, triggers, memos and effects, plus the scoped
// operations (owners, untracked sections, batches, contexts, cleanups, owner-bound callbacks).
//
// Handles are plain copyable values, meaningful only on the thread whose runtime holds their
// nodes. Dropping a handle does nothing: the node lives until its owner is disposed.

#include "qel_reactive/detail.hpp"
#include "qel_reactive/runtime.hpp"

#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <source_location>
#include <type_traits>
#include <utility>

namespace qel_reactive {

namespace detail {
template <class R>
using OptionalResult = std::conditional_t<std::is_void_v<R>, bool, std::optional<R>>;

// Runs `body` and runs `on_exit` afterwards, also when `body` throws.
template <class Body, class Exit>
decltype(auto) guarded(Body&& body, Exit&& on_exit) {
    struct Guard {
        Exit& exit;
        ~Guard() { exit(); }
    } guard{on_exit};
    return body();
}
}  // namespace detail

// A reactive value. Reading it inside an effect or memo subscribes that reader; every `set`
// re-runs the readers, even when the value is unchanged.
template <class T>
class Signal {
public:
    using value_type = T;

    // A handle to no node: reading it fails like reading a disposed signal.
    Signal() = default;
    explicit Signal(T value, std::source_location location = std::source_location::current())
        : created_at_(SourceLocation::from(location)) {
        if constexpr (detail::kInlineValue<T>) {
            key_ = detail::create_inline_signal_node(qel::type_id<T>(), detail::store_inline(value), created_at_);
        } else {
            key_ = detail::create_signal_node(detail::make_rc<detail::TypedCell<T>>(std::move(value)), created_at_);
        }
    }

    // The value, copied; subscribes the running observer.
    T get() const {
        if constexpr (detail::kInlineValue<T>) {
            const std::uint64_t* bits = detail::peek_inline(key_, qel::type_id<T>(), cache_);
            if (bits == nullptr) [[unlikely]]
                detail::read_of_disposed(created_at_);
            return detail::load_inline<T>(bits);
        } else if constexpr (std::is_trivially_copyable_v<T>) {
            // Copying such a value runs no code, so nothing can write or free it between the
            // look-up and the copy: the read needs neither a borrow nor a share of the cell.
            const detail::ValueCell* cell = detail::peek_cell(key_, qel::type_id<T>(), cache_);
            if (cell == nullptr) [[unlikely]]
                detail::read_of_disposed(created_at_);
            return static_cast<const detail::TypedCell<T>*>(cell)->value;
        } else {
            return with([](const T& value) { return value; });
        }
    }

    // Calls `read` on the value while it is borrowed for reading; subscribes the running observer.
    template <class F>
    decltype(auto) with(F&& read) const {
        if constexpr (detail::kInlineValue<T>) {
            std::uint64_t bits;
            if (!detail::begin_inline_read(key_, qel::type_id<T>(), bits)) detail::read_of_disposed(created_at_);
            const InlineRead end{key_};
            const T value = detail::load_inline<T>(&bits);
            return std::forward<F>(read)(value);
        } else {
            return with_cell(std::forward<F>(read));
        }
    }

    // As `with`, but answers nothing (or false, for a read without result) on a disposed signal:
    // for closures that can outlive their scope.
    template <class F>
    auto try_with(F&& read) const -> detail::OptionalResult<std::invoke_result_t<F, const T&>> {
        using R = std::invoke_result_t<F, const T&>;
        if constexpr (detail::kInlineValue<T>) {
            std::uint64_t bits;
            if (!detail::begin_inline_read(key_, qel::type_id<T>(), bits)) return {};
            const InlineRead end{key_};
            const T value = detail::load_inline<T>(&bits);
            if constexpr (std::is_void_v<R>) {
                std::forward<F>(read)(value);
                return true;
            } else {
                return std::optional<R>(std::forward<F>(read)(value));
            }
        }
        detail::Rc<detail::ValueCell> cell = detail::read_cell(key_, true);
        if (!cell || cell->type != qel::type_id<T>()) return {};
        detail::ReadBorrow borrow(*cell);
        const T& value = static_cast<const detail::TypedCell<T>&>(*cell).value;
        if constexpr (std::is_void_v<R>) {
            std::forward<F>(read)(value);
            return true;
        } else {
            return std::optional<R>(std::forward<F>(read)(value));
        }
    }

    T get_untracked() const;

    // Replaces the value and notifies every reader. A write to a disposed signal does nothing.
    void set(T value) const {
        if constexpr (detail::kInlineValue<T>) {
            detail::write_inline(key_, qel::type_id<T>(), detail::store_inline(value));
        } else {
            detail::write_value(key_, qel::type_id<T>(), &value, [](detail::ValueCell& cell, void* incoming) {
                using std::swap;
                swap(static_cast<detail::TypedCell<T>&>(cell).value, *static_cast<T*>(incoming));
            });
            // `value` now holds the old value; it is destroyed here, outside the runtime.
        }
    }

    NodeKey key() const { return key_; }
    SourceLocation created_at() const { return created_at_; }
    friend bool operator==(const Signal& a, const Signal& b) { return a.key_ == b.key_; }

private:
    // Ends a read begun by begin_inline_read, also when the reader fails.
    struct InlineRead {
        NodeKey key;
        ~InlineRead() { detail::end_inline_read(key); }
    };

    template <class F>
    decltype(auto) with_cell(F&& read) const {
        detail::Rc<detail::ValueCell> cell = detail::read_cell(key_, true);
        if (!cell || cell->type != qel::type_id<T>()) detail::read_of_disposed(created_at_);
        detail::ReadBorrow borrow(*cell);
        return std::forward<F>(read)(static_cast<const detail::TypedCell<T>&>(*cell).value);
    }

    NodeKey key_{};
    SourceLocation created_at_{};
    mutable detail::NodeCache cache_{};
};

template <class T>
Signal(T, std::source_location) -> Signal<T>;
template <class T>
Signal(T) -> Signal<T>;

// A reactive node without a value: readers `track` it and are re-run by `notify`.
class Trigger {
public:
    Trigger() = default;
    explicit Trigger(std::source_location location) : created_at_(SourceLocation::from(location)) {
        key_ = detail::create_signal_node(detail::make_rc<detail::TypedCell<std::uint64_t>>(std::uint64_t{0}),
                                          created_at_);
    }

    void track() const { add_dependency(key_); }
    void notify() const { detail::notify_node(key_); }
    // The number of notifications so far; none when the trigger is gone.
    std::optional<std::uint64_t> revision() const {
        detail::Rc<detail::ValueCell> cell = detail::read_cell(key_, false);
        if (!cell || cell->type != qel::type_id<std::uint64_t>()) return std::nullopt;
        return static_cast<const detail::TypedCell<std::uint64_t>&>(*cell).value;
    }

    NodeKey key() const { return key_; }
    SourceLocation created_at() const { return created_at_; }

private:
    NodeKey key_{};
    SourceLocation created_at_{};
};

inline Trigger create_trigger(std::source_location location = std::source_location::current()) {
    return Trigger(location);
}
inline void track(const Trigger& trigger) { trigger.track(); }
inline void notify(const Trigger& trigger) { trigger.notify(); }

// Effects --------------------------------------------------------------------------------------

// An effect that pushes a reactive value into a native element; runs before user effects.
template <class F>
NodeKey create_render_effect(F&& body, std::source_location location = std::source_location::current()) {
    return detail::create_typed_effect(std::forward<F>(body), EffectPhase::Render, SourceLocation::from(location));
}

// A user effect: created under the current owner, run once at once, then after every change of
// what it read. The handle names it; the effect lives until its owner is disposed.
class Effect {
public:
    template <class F>
    requires std::invocable<F&>
    explicit Effect(F&& body, std::source_location location = std::source_location::current())
        : key_(detail::create_typed_effect(std::forward<F>(body), EffectPhase::User, SourceLocation::from(location))) {}

    NodeKey key() const { return key_; }
    operator NodeKey() const { return key_; }

private:
    NodeKey key_;
};

// Scoped operations ------------------------------------------------------------------------------

// Runs `body` with `owner` as the current owner.
template <class F>
decltype(auto) with_owner(OwnerKey owner, F&& body) {
    OwnerKey saved = detail::swap_current_owner(owner);
    return detail::guarded(std::forward<F>(body), [saved] { restore_owner(saved); });
}

// Runs `body` so that nothing it reads subscribes the running observer.
template <class F>
decltype(auto) untrack(F&& body) {
    detail::push_observer(kNoObserver);
    return detail::guarded(std::forward<F>(body), [] { pop_observer(); });
}

// Runs `body` with the flush deferred: the end of the outermost batch flushes once. A failing
// body leaves no flush behind.
template <class F>
decltype(auto) batch(F&& body) {
    std::uint32_t before = detail::begin_batch();
    try {
        if constexpr (std::is_void_v<std::invoke_result_t<F>>) {
            std::forward<F>(body)();
            detail::end_batch();
        } else {
            decltype(auto) result = std::forward<F>(body)();
            detail::end_batch();
            return result;
        }
    } catch (...) {
        restore_batch_depth(before);
        throw;
    }
}

template <class T>
T Signal<T>::get_untracked() const {
    return untrack([this] { return get(); });
}

// A value derived from other reactive values, recomputed lazily (on the first read after one of its
// sources changed). A recomputed value that `equals` the old one does not reach the memo's readers.
template <class T>
class Memo {
public:
    Memo() = default;

    template <class F>
    requires std::convertible_to<std::invoke_result_t<F&>, T>
    explicit Memo(F compute, std::source_location location = std::source_location::current())
        : Memo(std::move(compute), default_equals(), location) {}

    template <class F, class Eq>
    requires std::convertible_to<std::invoke_result_t<F&>, T> Memo(
        F compute, Eq equals, std::source_location location = std::source_location::current())
        : created_at_(SourceLocation::from(location)) {
        key_ = detail::create_memo_node(detail::make_rc<Computation<F, Eq>>(std::move(compute), std::move(equals)),
                                        detail::kInlineValue<T> ? qel::type_id<T>() : nullptr, created_at_);
    }

    T get() const {
        if constexpr (detail::kInlineValue<T>) {
            const std::uint64_t* bits = detail::peek_memo_inline(key_, qel::type_id<T>(), cache_);
            if (bits == nullptr) [[unlikely]]
                detail::read_of_disposed(created_at_);
            return detail::load_inline<T>(bits);
        } else if constexpr (std::is_trivially_copyable_v<T>) {
            // As for Signal::get: a copy that runs no code needs no borrow or share of the cell.
            const detail::ValueCell* cell = detail::peek_memo_cell(key_, qel::type_id<T>(), cache_);
            if (cell == nullptr) [[unlikely]]
                detail::read_of_disposed(created_at_);
            return static_cast<const detail::TypedCell<T>*>(cell)->value;
        } else {
            return with([](const T& value) { return value; });
        }
    }

    template <class F>
    decltype(auto) with(F&& read) const {
        if constexpr (detail::kInlineValue<T>) {
            std::uint64_t bits;
            if (!detail::read_memo_inline(key_, qel::type_id<T>(), bits)) detail::read_of_disposed(created_at_);
            const T value = detail::load_inline<T>(&bits);
            return std::forward<F>(read)(value);
        } else {
            detail::Rc<detail::ValueCell> cell = detail::read_memo_cell(key_);
            if (!cell || cell->type != qel::type_id<T>()) detail::read_of_disposed(created_at_);
            detail::ReadBorrow borrow(*cell);
            return std::forward<F>(read)(static_cast<const detail::TypedCell<T>&>(*cell).value);
        }
    }

    T get_untracked() const {
        return untrack([this] { return get(); });
    }

    NodeKey key() const { return key_; }
    SourceLocation created_at() const { return created_at_; }

private:
    using Cell = detail::TypedCell<T>;

    static auto default_equals() {
        if constexpr (std::equality_comparable<T>) {
            return [](const T& a, const T& b) { return a == b; };
        } else {
            return nullptr;
        }
    }

    template <class F, class Eq>
    struct Computation final : detail::ComputeBase {
        Computation(F compute, Eq equals) : compute(std::move(compute)), equals(std::move(equals)) {}

        detail::RunResult run(void* current) override {
            T value = compute();
            if constexpr (detail::kInlineValue<T>) {
                if constexpr (!std::is_same_v<Eq, std::nullptr_t>) {
                    if (current != nullptr) {
                        const T old = detail::load_inline<T>(static_cast<const std::uint64_t*>(current));
                        if (equals(old, std::as_const(value))) return {detail::RunOutcome::Same, 0};
                    }
                }
                return {detail::RunOutcome::Written, detail::store_inline(value)};
            }
            Cell* cell = static_cast<Cell*>(current);
            if constexpr (!std::is_same_v<Eq, std::nullptr_t>) {
                if (cell != nullptr && equals(std::as_const(cell->value), std::as_const(value))) {
                    return {detail::RunOutcome::Same, 0};
                }
            }
            // A reader still holding the cell (a with() of it) keeps the value it reads.
            if (cell != nullptr && cell->ref_count() == 1) {
                cell->value = std::move(value);
                return {detail::RunOutcome::Written, 0};
            }
            return detail::replaced_by(detail::make_rc<Cell>(std::move(value)));
        }

        F compute;
        // Most comparisons are captureless: they take no room, which keeps the object of a memo
        // reading one source within a smaller allocation.
        [[no_unique_address]] Eq equals;
    };

    NodeKey key_{};
    SourceLocation created_at_{};
    mutable detail::NodeCache cache_{};
};

// Contexts ----------------------------------------------------------------------------------------

// Stores `value` in `owner`'s contexts under its type, replacing a value of the same type. On a dead
// owner the value is dropped.
template <class T>
void provide_context(OwnerKey owner, T value) {
    detail::provide_context_box(owner, qel::type_id<T>(), std::make_shared<detail::TypedContext<T>>(std::move(value)));
}

// The nearest value of type T provided to `owner` or one of its ancestors.
template <class T>
std::optional<T> use_context(OwnerKey owner) {
    std::shared_ptr<detail::ContextBox> box = detail::find_context_box(owner, qel::type_id<T>());
    if (!box) return std::nullopt;
    return static_cast<const detail::TypedContext<T>&>(*box).value;
}

// Runs `cleanup` once when `owner` is disposed; dropped unrun on a dead owner.
inline void on_cleanup(OwnerKey owner, OnceCallback cleanup) { detail::add_owner_cleanup(owner, std::move(cleanup)); }

// Owner-bound callbacks ----------------------------------------------------------------------------

template <class Signature>
class OwnedCallback;

// A callback that remembers the owner current when it was built and runs only while that owner
// lives, with it as the current owner. Copies share one record.
template <class R, class... Args>
class OwnedCallback<R(Args...)> {
public:
    OwnedCallback() = default;
    template <class F>
    OwnedCallback(OwnerKey owner, F&& function)
        : record_(std::make_shared<const Record>(Record{owner, std::forward<F>(function)})) {}

    // The function's result, or nothing (false for void functions) when the owner is gone.
    detail::OptionalResult<R> operator()(Args... args) const {
        if (!record_ || !owner_alive(record_->owner)) return {};
        return with_owner(record_->owner, [&]() -> detail::OptionalResult<R> {
            if constexpr (std::is_void_v<R>) {
                record_->function(std::forward<Args>(args)...);
                return true;
            } else {
                return std::optional<R>(record_->function(std::forward<Args>(args)...));
            }
        });
    }

    OwnerKey owner() const { return record_ ? record_->owner : kNullOwner; }
    explicit operator bool() const { return record_ != nullptr; }

private:
    struct Record {
        OwnerKey owner;
        std::function<R(Args...)> function;
    };
    std::shared_ptr<const Record> record_;
};

// Builds an owner-bound callback capturing the current owner.
template <class Signature, class F>
OwnedCallback<Signature> owned_callback(F&& function) {
    return OwnedCallback<Signature>(current_owner(), std::forward<F>(function));
}

}  // namespace qel_reactive
