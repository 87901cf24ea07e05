#include "qel_localization/pseudo.hpp"

namespace qel_localization {

bool is_pseudo_locale(std::string_view tag) { return tag.size() > 2 && tag.ends_with("-XA"); }

std::string pseudo_accent(std::string_view text) {
    // Only ASCII letters are replaced, so the text can be walked byte by byte: no byte of a
    // multi-byte UTF-8 sequence is ASCII.
    std::string out;
    out.reserve(text.size() + text.size() / 2);
    for (char c : text) {
        switch (c) {
            case 'A':
                out += "\u00C1";
                break;
            case 'E':
                out += "\u00C9";
                break;
            case 'I':
                out += "\u00CD";
                break;
            case 'O':
                out += "\u00D3";
                break;
            case 'U':
                out += "\u00DA";
                break;
            case 'Y':
                out += "\u00DD";
                break;
            case 'a':
                out += "\u00E1";
                break;
            case 'e':
                out += "\u00E9";
                break;
            case 'i':
                out += "\u00ED";
                break;
            case 'o':
                out += "\u00F3";
                break;
            case 'u':
                out += "\u00FA";
                break;
            case 'y':
                out += "\u00FD";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string pseudo_transform(std::string_view text) {
    std::string out = pseudo_accent(text);
    out += kPseudoTail;
    return out;
}

std::string without_isolation_marks(std::string_view text) {
    // U+2068 and U+2069 are E2 81 A8 and E2 81 A9; no other character contains that sequence.
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i + 2 < text.size() && static_cast<unsigned char>(text[i]) == 0xE2 &&
            static_cast<unsigned char>(text[i + 1]) == 0x81 &&
            (static_cast<unsigned char>(text[i + 2]) == 0xA8 || static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
            i += 2;
            continue;
        }
        out += text[i];
    }
    return out;
}

}  // namespace qel_localization
