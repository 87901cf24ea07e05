#include "qel/escape.hpp"

#include <fmt/format.h>

namespace qel {

void append_escaped(std::string& out, std::string_view text, ControlEscape control) {
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (byte < 0x20 || byte == 0x7F) {
                    control(out, byte);
                } else {
                    out.push_back(c);
                }
        }
    }
}

void escape_control_as_braced_hex(std::string& out, unsigned char byte) { out += fmt::format("\\u{{{:x}}}", byte); }

}  // namespace qel
