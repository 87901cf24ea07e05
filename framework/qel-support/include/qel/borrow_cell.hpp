#pragma once
// A value that may be borrowed mutably by one user at a time. A second, re-entrant borrow is a
// programming error (some code path called back into a facility that is already mid-operation), and
// is reported as a Panic with the owner's message rather than corrupting the value.

#include <string>
#include <utility>

#include "qel/panic.hpp"

namespace qel {

template <class T>
class BorrowCell {
public:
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

    // Panics with the cell's message when the value is already borrowed.
    [[nodiscard]] Guard borrow_mut() {
        if (borrowed_) panic(conflict_message_);
        return Guard(this);
    }

    [[nodiscard]] bool is_borrowed() const { return borrowed_; }

private:
    std::string conflict_message_;
    T value_;
    bool borrowed_ = false;
};

}  // namespace qel
