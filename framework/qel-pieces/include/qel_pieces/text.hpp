#pragma once
// The text value of pieces: an owned string, or a shared function that produces the string each
// time it is read (localised texts take this form). Cloning a dynamic text shares the function.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace qel_pieces {

using TextFunction = std::shared_ptr<const std::function<std::string()>>;

class Text {
public:
    Text() : value_(std::string()) {}
    explicit Text(std::string owned) : value_(std::move(owned)) {}
    explicit Text(TextFunction function) : value_(std::move(function)) {}

    template <class F>
    requires std::is_invocable_r_v<std::string, F&>
    static Text dynamic(F&& function) {
        return Text(std::make_shared<const std::function<std::string()>>(std::forward<F>(function)));
    }

    bool is_dynamic() const { return std::holds_alternative<TextFunction>(value_); }
    // The owned string; empty for a dynamic text.
    const std::string* owned() const { return std::get_if<std::string>(&value_); }
    const TextFunction* function() const { return std::get_if<TextFunction>(&value_); }

private:
    std::variant<std::string, TextFunction> value_;
};

Text text_from_str(std::string_view text);
Text text_clone(const Text& text);
// Owned: a copy; dynamic: calls the function, so a running effect or memo tracks what it reads.
std::string text_get(const Text& text);
// As `text_get`, with nothing subscribed.
std::string text_get_untracked(const Text& text);

}  // namespace qel_pieces
