#pragma once
// Memory readings: the memory_usage step's report and the samples of a memory watch, both of the
// process's resident set size.

#include "qel_script/response.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace qel_script::memory {

struct Reading {
    bool measured = false;
    std::uint64_t bytes = 0;
};

// The resident set size of this process.
Reading read_resident();

// "12.35 MB (12345678 bytes)": megabytes of 1,000,000 bytes with two decimals, then the count.
std::string value_text(std::uint64_t bytes);

// The memory_usage step: a report in `data`, failing when the reading failed or lies strictly
// above the limit.
Response memory_usage(std::optional<std::uint64_t> fail_if_above);
Response memory_usage_from(Reading reading, std::optional<std::uint64_t> fail_if_above);

// A watch sample of `reading`.
Response sample_reply(Reading reading);

}  // namespace qel_script::memory
