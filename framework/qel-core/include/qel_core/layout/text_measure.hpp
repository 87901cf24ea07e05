#pragma once
// Text measurement for code that lays text out itself (canvas drawing). The installed tree lays
// the text out; a bounded two-generation cache sits in front of it, and a cheap estimate answers
// when no tree can.

#include "qel_core/tree/values.hpp"

#include <string>
#include <string_view>
#include <unordered_map>

namespace qel_core {

struct TextMeasureCache {
    // New measurements rotate the generations once `current` holds more than this many entries.
    static constexpr std::size_t kGenerationLimit = 511;

    std::string key_buffer;
    std::unordered_map<std::string, TextMetrics> current;
    std::unordered_map<std::string, TextMetrics> previous;
};

// The cache key: size bits in hex, CSS weight, italic byte, family length, family, then the text.
void write_text_key(std::string& buffer, std::string_view text, const TextStyle& style, double size);

TextMetrics measure_text(std::string_view text, const TextStyle& style, double size);

}  // namespace qel_core
