#include "qel_pieces/text.hpp"

#include "qel_reactive/signal.hpp"

namespace qel_pieces {

Text text_from_str(std::string_view text) { return Text(std::string(text)); }

Text text_clone(const Text& text) {
    if (const TextFunction* function = text.function()) return Text(*function);
    return Text(*text.owned());
}

std::string text_get(const Text& text) {
    if (const TextFunction* function = text.function()) return (**function)();
    return *text.owned();
}

std::string text_get_untracked(const Text& text) {
    return qel_reactive::untrack([&] { return text_get(text); });
}

}  // namespace qel_pieces
