#pragma once
// A process-wide cell that the first successful set fills for good. Readers on any thread see
// either nothing or the final value; the value is never destroyed, so a reference to it stays valid
// for the rest of the process.

#include <atomic>
#include <optional>
#include <utility>

namespace qel {

template <class T>
class SetOnce {
public:
    // Fills the cell when it is empty (none returned); otherwise leaves it unchanged and hands
    // `value` back.
    std::optional<T> set(T value) {
        T* fresh = new T(std::move(value));
        T* expected = nullptr;
        if (cell_.compare_exchange_strong(expected, fresh, std::memory_order_acq_rel, std::memory_order_acquire)) {
            return std::nullopt;
        }
        std::optional<T> back(std::move(*fresh));
        delete fresh;
        return back;
    }

    const T* get() const { return cell_.load(std::memory_order_acquire); }

private:
    std::atomic<T*> cell_{nullptr};
};

}  // namespace qel
