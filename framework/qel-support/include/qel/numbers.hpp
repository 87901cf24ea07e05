#pragma once
// Numbers read from short texts the program keeps or is given (state files, scripts): the whole
// text must be the number, with at most one leading sign.

#include <optional>
#include <string_view>

namespace qel {

// A decimal floating-point number in the C locale ("+1.5", "-2", "3e2"); none for anything else,
// including surrounding spaces, a doubled sign or a trailing character.
std::optional<double> parse_decimal(std::string_view text);

}  // namespace qel
