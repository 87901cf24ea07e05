#pragma once
// A value that may be borrowed by any number of readers or by one writer at a time. Any other
// borrow is a re-entrant use (some code path called back into a facility that is already
// mid-operation), and is reported as a Panic with the owner's message rather than corrupting the
// value.

#include <cstddef>
#include <string>
#include <utility>

#include "qel/panic.hpp"

namespace qel {

template <class T>
class BorrowCell {
public:
    // A shared borrow: read-only, and any number may be held together.
    class Ref {
    public:
        Ref(const Ref&) = delete;
        Ref& operator=(const Ref&) = delete;
        ~Ref() { --cell_->readers_; }
        const T& operator*() const { return cell_->value_; }
        const T* operator->() const { return &cell_->value_; }

    private:
        friend class BorrowCell;
        explicit Ref(const BorrowCell* cell) : cell_(cell) { ++cell_->readers_; }
        const BorrowCell* cell_;
    };

    // The exclusive borrow.
    class Guard {
    public:
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
        ~Guard() { cell_->borrowed_ = false; }
        T& operator*() const { return cell_->value_; }
        T* operator->() const { return &cell_->value_; }

    private:
        friend class BorrowCell;
        explicit Guard(BorrowCell* cell) : cell_(cell) { cell_->borrowed_ = true; }
        BorrowCell* cell_;
    };

    template <class... Args>
    explicit BorrowCell(std::string conflict_message, Args&&... args)
        : conflict_message_(std::move(conflict_message)), value_(std::forward<Args>(args)...) {}

    BorrowCell(const BorrowCell&) = delete;
    BorrowCell& operator=(const BorrowCell&) = delete;

    // Panics with the cell's message when the value is borrowed exclusively.
    [[nodiscard]] Ref borrow() const {
        if (borrowed_) panic(conflict_message_);
        return Ref(this);
    }

    // Panics with the cell's message when the value is borrowed in any way.
    [[nodiscard]] Guard borrow_mut() {
        if (borrowed_ || readers_ > 0) panic(conflict_message_);
        return Guard(this);
    }

    // Whether the value is borrowed exclusively.
    [[nodiscard]] bool is_borrowed() const { return borrowed_; }

private:
    std::string conflict_message_;
    T value_;
    mutable std::size_t readers_ = 0;
    bool borrowed_ = false;
};

}  // namespace qel
