#pragma once
// Unicode white space (the White_Space property) for the texts of the automation layer: request
// lines are trimmed of it, size texts too, and labels are split into words at it.

#include <string>
#include <string_view>
#include <vector>

namespace qel_script_protocol {

// The byte length of the white-space character that starts `text` at `at`, or 0.
std::size_t white_space_length_at(std::string_view text, std::size_t at);
std::string_view trim_white_space(std::string_view text);
// The pieces between white space, empty pieces dropped.
std::vector<std::string_view> split_words(std::string_view text);

}  // namespace qel_script_protocol
