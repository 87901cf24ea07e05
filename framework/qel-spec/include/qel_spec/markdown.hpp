#pragma once
// Inline markdown for labels: "**" and "__" strong, "*" and "_" emphasis, backticks for code, "~~"
// strikethrough, [text](address) links and backslash escapes of ASCII punctuation. There are no
// block elements. Malformed markup stays literal text.

#include "qel_spec/markup.hpp"

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace qel_spec {

// The plain text to show and the styled runs over it: sorted, non-overlapping, on character
// boundaries, covering only styled text.
struct MarkdownText {
    std::string text;
    std::vector<TextRun> runs;
};

struct MarkdownError {
    enum class Kind : std::uint8_t {
        InvalidUtf8 = 0,
        // So many markers that unclosed ones would take too long to rule out.
        TooComplex = 1,
    };
    Kind kind = Kind::InvalidUtf8;
    std::size_t offset = 0;  // the first bad byte, for InvalidUtf8

    std::string message() const;
    friend bool operator==(const MarkdownError&, const MarkdownError&) = default;
};

namespace markdown {

// Runs carry the label's font (`label_font`'s font, custom size and family; nothing else of it) at
// scale 1, plus only what their markers set: weight 700 for strong text, italic, monospace for
// code, a plain strikethrough, and for links the address, a plain underline and the AccentText
// role as foreground.
std::expected<MarkdownText, MarkdownError> parse(std::string_view text, const TextStyle& label_font);

}  // namespace markdown

}  // namespace qel_spec
