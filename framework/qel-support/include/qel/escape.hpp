#pragma once

#include <string>
#include <string_view>

namespace qel {

// Writes how one control byte (below 0x20, or 0x7F) reads inside a quoted text.
using ControlEscape = void (*)(std::string& out, unsigned char byte);

// Appends `text` with double quotes, backslashes, newlines, returns and tabs backslash-escaped and
// every other control byte written by `control`; all other bytes are copied as they are. The
// quoted forms of the log, the scripts and their YAML differ only in how a control byte reads.
void append_escaped(std::string& out, std::string_view text, ControlEscape control);

// `\u{1b}`: a control byte as its code point in lowercase hex between braces.
void escape_control_as_braced_hex(std::string& out, unsigned char byte);

}  // namespace qel
