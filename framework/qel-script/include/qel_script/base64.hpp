#pragma once
// Standard base64 (RFC 4648, with padding, no line breaks) for captures carried in replies. The
// decoder is lenient: it never fails, dropping an incomplete last group and reading characters
// outside the alphabet as zero bits.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qel_script {

std::string base64_encode(std::span<const std::uint8_t> bytes);
std::vector<std::uint8_t> base64_decode(std::string_view text);

}  // namespace qel_script
