#pragma once
// UTF-8 checks and conversions shared by every package that takes text from outside (files, the
// environment, URLs, D-Bus, program names). Well-formed means: no overlong forms, no encoded
// surrogates, nothing above U+10FFFF.

#include <cstddef>
#include <string>
#include <string_view>

namespace qel {

// The length of the well-formed sequence that starts at `at` (1 for ASCII), or 0 when the bytes
// there are not one (a stray continuation byte, a bad lead, a cut-off or malformed sequence).
std::size_t utf8_sequence_length(std::string_view text, std::size_t at = 0);

bool is_valid_utf8(std::string_view bytes);

// `bytes` as UTF-8, each maximal subpart of an ill-formed sequence replaced by one U+FFFD, as the
// Unicode Standard recommends: `E0 A0` cut off is one U+FFFD, `C0 80` is two, `ED A0 80` three.
std::string utf8_lossy(std::string_view bytes);

// Appends the encoding of `c`; a surrogate or a value above U+10FFFF appends U+FFFD instead.
void append_utf8(std::string& out, char32_t c);

}  // namespace qel
