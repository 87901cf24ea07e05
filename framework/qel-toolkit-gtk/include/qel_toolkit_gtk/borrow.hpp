#pragma once
// Per-thread values and the borrow discipline of the backend's registries.
//
// `RefCell` is a `qel::BorrowCell` with the backend's messages: many shared borrows or one exclusive
// borrow at a time; anything else is a re-entrant use (a GTK call ran a handler that reached the
// same registry) and stops the program.
// `PerThread` is a value built on a thread's first access and torn down when the thread ends;
// reaching it after its teardown began is a programming error too, and nothing is built anew.

#include "qel/borrow_cell.hpp"
#include "qel/panic.hpp"

#include <memory>
#include <utility>

namespace qel_toolkit_gtk {

inline constexpr qel::BorrowMessages kRegistryBorrowMessages{"qel-toolkit-gtk: already borrowed",
                                                             "qel-toolkit-gtk: already mutably borrowed"};

template <class T>
class RefCell : public qel::BorrowCell<T> {
public:
    template <class... Args>
    explicit RefCell(Args&&... args) : qel::BorrowCell<T>(kRegistryBorrowMessages, std::forward<Args>(args)...) {}
};

// One value of T per thread. `Tag` tells apart two registries that share a value type.
template <class T, class Tag = T>
class PerThread {
public:
    // The calling thread's value, built on first access; fatal once its teardown began.
    static T& get() {
        if (gone_) qel::panic("qel-toolkit-gtk: per-thread backend state used while the thread shuts down");
        if (!slot_.value) slot_.value = std::make_unique<T>();
        return *slot_.value;
    }
    // Whether this thread has built the value and not yet torn it down.
    static bool alive() { return !gone_ && slot_.value != nullptr; }
    // Whether the thread's teardown has begun: the value is gone, or going.
    static bool torn_down() { return gone_; }

private:
    struct Slot {
        std::unique_ptr<T> value;
        ~Slot() {
            // Marked first, so a release that reaches the registry again is caught, not served.
            gone_ = true;
            value.reset();
        }
    };
    static inline thread_local bool gone_ = false;
    static inline thread_local Slot slot_;
};

}  // namespace qel_toolkit_gtk
