#pragma once

#include <cstddef>
#include <string_view>

namespace qel_json::detail {

// The length of the well-formed UTF-8 sequence at `at` (1 for ASCII), or 0 when the bytes there are
// not one. Shared by the reader and the writer, so that the writer never produces a string that the
// reader would refuse.
std::size_t utf8_sequence_length(std::string_view text, std::size_t at);

}  // namespace qel_json::detail
