#pragma once
// A value that may be borrowed mutably by one user at a time, or read by several at once. A
// conflicting, re-entrant borrow is a programming error (some code path called back into a facility
// that is already mid-operation), and is reported as a Panic with the owner's message rather than
// corrupting the value.

#include "qel/panic.hpp"

#include <string>
#include <string_view>
#include <utility>

namespace qel {

// The two messages of an owner that tells its conflicts apart: `exclusive` when a mutable borrow
// meets any other borrow, `shared` when a read meets a mutable borrow. Constants of the owner.
struct BorrowMessages {
    std::string_view exclusive;
    std::string_view shared;
};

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

    class SharedGuard {
    public:
        SharedGuard(const SharedGuard&) = delete;
        SharedGuard& operator=(const SharedGuard&) = delete;
        ~SharedGuard() { --cell_->readers_; }
        const T& operator*() const { return cell_->value_; }
        const T* operator->() const { return &cell_->value_; }

    private:
        friend class BorrowCell;
        explicit SharedGuard(const BorrowCell* cell) : cell_(cell) { ++cell_->readers_; }
        const BorrowCell* cell_;
    };

    template <class... Args>
    explicit BorrowCell(std::string conflict_message, Args&&... args)
        : conflict_message_(std::move(conflict_message)), value_(std::forward<Args>(args)...) {}
    // `messages` must outlive the cell.
    template <class... Args>
    explicit BorrowCell(const BorrowMessages& messages, Args&&... args)
        : messages_(&messages), value_(std::forward<Args>(args)...) {}

    BorrowCell(const BorrowCell&) = delete;
    BorrowCell& operator=(const BorrowCell&) = delete;

    // Panics with the cell's message when the value is already borrowed in any way.
    [[nodiscard]] Guard borrow_mut() {
        if (borrowed_ || readers_ > 0) fail(messages_ != nullptr ? messages_->exclusive : conflict_message_);
        return Guard(this);
    }
    // Panics with the cell's message when the value is borrowed mutably.
    [[nodiscard]] SharedGuard borrow() const {
        if (borrowed_) fail(messages_ != nullptr ? messages_->shared : conflict_message_);
        return SharedGuard(this);
    }

    [[nodiscard]] bool is_borrowed() const { return borrowed_ || readers_ > 0; }

private:
    [[noreturn]] static void fail(std::string_view message) { panic(std::string(message)); }

    std::string conflict_message_;
    const BorrowMessages* messages_ = nullptr;
    T value_;
    mutable int readers_ = 0;
    bool borrowed_ = false;
};

}  // namespace qel
