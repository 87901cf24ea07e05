#pragma once
// Memory sizes as steps give them: a whole byte count, or a size text such as "500MB", "1G",
// "512MiB" or "1.5 GiB" (units of 1000 and of 1024, case-insensitive).

#include "qel_script_protocol/json.hpp"

#include <cstdint>
#include <optional>
#include <string_view>

namespace qel_script_protocol {

// The byte count of a size text; none when it is malformed, not a whole number of bytes, or
// beyond 64 bits.
std::optional<std::uint64_t> parse_memory_size(std::string_view text);

namespace de {
inline constexpr std::string_view kBadSizeText =
    "memory size must be a non-negative whole byte count within u64, e.g. 500MB, 1G, or 512MiB";
inline constexpr std::string_view kNoSizeForm = "data did not match any variant of untagged enum Input";

// A memory size member's value (not null): a whole number of 0 or more, or a size text. The error
// is one of the two texts above.
std::optional<std::uint64_t> memory_size(const Json& value, std::string_view& error);
}  // namespace de

}  // namespace qel_script_protocol
