#include "qel_script_protocol/text.hpp"

#include <array>

namespace qel_script_protocol {

namespace {

// The White_Space characters beyond ASCII, encoded.
constexpr std::array<std::string_view, 19> kWideSpaces{
    "\u0085", "\u00A0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003", "\u2004", "\u2005", "\u2006",
    "\u2007", "\u2008", "\u2009", "\u200A", "\u2028", "\u2029", "\u202F", "\u205F", "\u3000"};

std::size_t white_space_length_before(std::string_view text, std::size_t end) {
    if (end == 0) return 0;
    char c = text[end - 1];
    if (c == ' ' || (c >= '\t' && c <= '\r')) return 1;
    for (std::string_view wide : kWideSpaces) {
        if (end >= wide.size() && text.substr(end - wide.size(), wide.size()) == wide) return wide.size();
    }
    return 0;
}

}  // namespace

std::size_t white_space_length_at(std::string_view text, std::size_t at) {
    if (at >= text.size()) return 0;
    char c = text[at];
    if (c == ' ' || (c >= '\t' && c <= '\r')) return 1;
    for (std::string_view wide : kWideSpaces) {
        if (text.substr(at, wide.size()) == wide) return wide.size();
    }
    return 0;
}

std::string_view trim_white_space(std::string_view text) {
    while (std::size_t n = white_space_length_at(text, 0)) text.remove_prefix(n);
    while (std::size_t n = white_space_length_before(text, text.size())) text.remove_suffix(n);
    return text;
}

std::vector<std::string_view> split_words(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t start = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        if (std::size_t n = white_space_length_at(text, at)) {
            if (at > start) words.push_back(text.substr(start, at - start));
            at += n;
            start = at;
        } else {
            ++at;
        }
    }
    if (at > start) words.push_back(text.substr(start, at - start));
    return words;
}

}  // namespace qel_script_protocol
