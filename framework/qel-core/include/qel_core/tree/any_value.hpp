#pragma once
// A boxed value recognised by its run-time type: element props and updates, event payloads that
// only the backend and the pieces understand, and the records that services hand through the tree.
// The tree, the pieces and the backend all speak this one holder.

#include "qel/panic.hpp"
#include "qel/type_id.hpp"

#include <concepts>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

namespace qel_core {

// A record whose leading field is a text names that field, so that what reads an element back
// (automation's text of it) finds the text in any such record without a list of their types:
//     static constexpr auto kLeadingText = &RowProps::title;
template <class T>
concept LeadsWithText = requires(const T& value) {
    { value.*T::kLeadingText } -> std::same_as<const std::string&>;
};

// A change record that brings a new leading text in only some of its forms says which through
// `new_leading_text()`, none for a change that leaves the text as it was (a row's new subtitle).
template <class T>
concept MayBringLeadingText = requires(const T& value) {
    { value.new_leading_text() } -> std::same_as<const std::string*>;
};

class AnyValue {
public:
    AnyValue() = default;

    template <class T>
    requires(!std::is_same_v<std::decay_t<T>, AnyValue>)
        AnyValue(T&& value)  // NOLINT(google-explicit-constructor): boxing is the point
        : box_(std::make_unique<Box<std::decay_t<T>>>(std::forward<T>(value))) {}

    AnyValue(AnyValue&&) noexcept = default;
    AnyValue& operator=(AnyValue&&) noexcept = default;
    // Copies clone the boxed value; boxing a move-only value and copying it is a programming error.
    AnyValue(const AnyValue& other) : box_(other.box_ ? other.box_->clone() : nullptr) {}
    AnyValue& operator=(const AnyValue& other) {
        if (this != &other) box_ = other.box_ ? other.box_->clone() : nullptr;
        return *this;
    }

    template <class T, class... Args>
    static AnyValue make(Args&&... args) {
        AnyValue value;
        value.box_ = std::make_unique<Box<T>>(T(std::forward<Args>(args)...));
        return value;
    }

    bool has_value() const { return box_ != nullptr; }
    qel::TypeId type() const { return box_ ? box_->type : nullptr; }

    template <class T>
    bool is() const {
        return box_ && box_->type == qel::type_id<T>();
    }

    // The boxed value; asking for a type the box does not hold is a programming error.
    template <class T>
    const T& get() const {
        if (!is<T>()) qel::panic("qel: AnyValue holds another type");
        return static_cast<const Box<T>&>(*box_).value;
    }
    template <class T>
    T& get_mut() {
        if (!is<T>()) qel::panic("qel: AnyValue holds another type");
        return static_cast<Box<T>&>(*box_).value;
    }
    template <class T>
    const T* get_if() const {
        return is<T>() ? &static_cast<const Box<T>&>(*box_).value : nullptr;
    }
    template <class T>
    T* get_if_mut() {
        return is<T>() ? &static_cast<Box<T>&>(*box_).value : nullptr;
    }

    // The leading text of a boxed record that declares one (`LeadsWithText`), or that a change
    // record brings (`MayBringLeadingText`); none otherwise.
    const std::string* leading_text() const { return box_ ? box_->leading_text() : nullptr; }

private:
    struct BoxBase {
        explicit BoxBase(qel::TypeId type) : type(type) {}
        virtual ~BoxBase() = default;
        virtual std::unique_ptr<BoxBase> clone() const = 0;
        virtual const std::string* leading_text() const = 0;
        qel::TypeId type;
    };
    template <class T>
    struct Box final : BoxBase {
        template <class U>
        explicit Box(U&& value) : BoxBase(qel::type_id<T>()), value(std::forward<U>(value)) {}
        std::unique_ptr<BoxBase> clone() const override {
            if constexpr (std::is_copy_constructible_v<T>) {
                return std::make_unique<Box<T>>(value);
            } else {
                qel::panic("qel: copy of an AnyValue that holds a move-only value");
            }
        }
        const std::string* leading_text() const override {
            if constexpr (LeadsWithText<T>) {
                return &(value.*T::kLeadingText);
            } else if constexpr (MayBringLeadingText<T>) {
                return value.new_leading_text();
            } else {
                return nullptr;
            }
        }
        T value;
    };

    std::unique_ptr<BoxBase> box_;
};

}  // namespace qel_core
