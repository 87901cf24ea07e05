#pragma once
// Modifiers of wrapped pieces: an element id for the built element (automation finds it by that
// id, and it names the native view), and an opacity and a transform that follow a value through
// the tree's animated opacity and position operations.

#include "qel_core/tree/records.hpp"
#include "qel_pieces/piece.hpp"
#include "qel_pieces/sources.hpp"

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace qel_pieces {

// Text the program holds for as long as it runs: a string literal, or a constant viewing one. The
// constructors run at compile time, so text built at run time (whose storage may end while an id
// still borrows it) does not compile here and goes through `ElementId(std::string)` instead.
class StaticText {
public:
    template <std::size_t N>
    consteval StaticText(const char (&literal)[N]) : text_(literal, N - 1) {}  // NOLINT: implicit by design
    consteval StaticText(std::string_view constant) : text_(constant) {}       // NOLINT: implicit by design
    constexpr std::string_view view() const { return text_; }

private:
    std::string_view text_;
};

// An element id: borrowed static text, or an owned string. Copying keeps static text borrowed.
class ElementId {
public:
    ElementId() = default;
    // A string literal (or a constant viewing one): the id borrows it without a copy.
    static ElementId from_static(StaticText text) {
        ElementId id;
        id.text_ = text.view();
        return id;
    }
    explicit ElementId(std::string owned) : text_(std::move(owned)) {}

    bool is_static() const { return std::holds_alternative<std::string_view>(text_); }
    std::string_view text() const {
        if (const auto* view = std::get_if<std::string_view>(&text_)) return *view;
        return std::get<std::string>(text_);
    }

private:
    std::variant<std::string_view, std::string> text_;
};

// Appends an inner hook that gives the built element (its live partner when it has one) `id`.
WrappedPiece with_element_id(WrappedPiece piece, ElementId id);

namespace decorators {

// Appends a wrapper that puts the piece built so far into an empty container whose opacity
// follows `value` (0 transparent, 1 opaque; passed on unclamped).
WrappedPiece opacity(WrappedPiece piece, Source<double> value);

// Appends a wrapper that puts the piece built so far into an empty container whose transform
// (translation, scale and rotation about an anchor of its own frame) follows `value`. Layout never
// sees the transform: the container keeps its frame, only what it shows moves.
WrappedPiece transform(WrappedPiece piece, Source<qel_core::tree::ViewTransform> value);

}  // namespace decorators

}  // namespace qel_pieces
