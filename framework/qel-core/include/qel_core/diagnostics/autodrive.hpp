#pragma once
// Autodrive scripts: a one-line sequence of simple UI commands (QEL_AUTODRIVE) that drives a freshly
// launched app without the automation server: "ID:VERB:ARG" commands on elements found by their
// element id, and "shot:PATH" captures, separated by ";".

#include "qel/numbers.hpp"

#include <cstdint>
#include <optional>
#include <string_view>

namespace qel_core::autodrive {

// Runs every command in order on the UI thread; each tree call settles before the next command.
void run(std::string_view script);

// A signed 64-bit decimal (optional sign, digits only); none otherwise.
std::optional<std::int64_t> parse_index(std::string_view text);
// A decimal floating-point number; none otherwise.
using qel::parse_decimal;

}  // namespace qel_core::autodrive
