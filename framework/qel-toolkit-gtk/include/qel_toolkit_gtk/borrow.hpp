#pragma once
// Per-thread values and the borrow discipline of the backend's registries.
//
// `RefCell` allows many shared borrows or one exclusive borrow at a time; anything else is a
// re-entrant use (a GTK call ran a handler that reached the same registry) and stops the program.
// `PerThread` is a value built on a thread's first access and torn down when the thread ends;
// reaching it after its teardown began is a programming error too, and nothing is built anew.

#include <memory>
#include <utility>

#include "qel/panic.hpp"

namespace qel_toolkit_gtk {

template <class T>
class RefCell {
public:
    class Ref {
    public:
        Ref(const Ref&) = delete;
        Ref& operator=(const Ref&) = delete;
        ~Ref() { --cell_->readers_; }
        const T& operator*() const { return cell_->value_; }
        const T* operator->() const { return &cell_->value_; }

    private:
        friend class RefCell;
        explicit Ref(const RefCell* cell) : cell_(cell) { ++cell_->readers_; }
        const RefCell* cell_;
    };

    class RefMut {
    public:
        RefMut(const RefMut&) = delete;
        RefMut& operator=(const RefMut&) = delete;
        ~RefMut() { cell_->writer_ = false; }
        T& operator*() const { return cell_->value_; }
        T* operator->() const { return &cell_->value_; }

    private:
        friend class RefCell;
        explicit RefMut(RefCell* cell) : cell_(cell) { cell_->writer_ = true; }
        RefCell* cell_;
    };

    template <class... Args>
    explicit RefCell(Args&&... args) : value_(std::forward<Args>(args)...) {}
    RefCell(const RefCell&) = delete;
    RefCell& operator=(const RefCell&) = delete;

    [[nodiscard]] Ref borrow() const {
        if (writer_) qel::panic("qel-toolkit-gtk: already mutably borrowed");
        return Ref(this);
    }
    [[nodiscard]] RefMut borrow_mut() {
        if (writer_ || readers_ > 0) qel::panic("qel-toolkit-gtk: already borrowed");
        return RefMut(this);
    }
    bool is_borrowed() const { return writer_ || readers_ > 0; }

private:
    T value_;
    mutable int readers_ = 0;
    bool writer_ = false;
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
