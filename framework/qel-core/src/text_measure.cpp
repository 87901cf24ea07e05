#include "qel_core/layout/text_measure.hpp"

#include <fmt/format.h>

#include <bit>
#include <cstdint>
#include <iterator>

#include "qel_core/tree/tree.hpp"

namespace qel_core {

void write_text_key(std::string& buffer, std::string_view text, const TextStyle& style, double size) {
    buffer.clear();
    std::string_view family = style.family ? std::string_view(*style.family) : std::string_view();
    fmt::format_to(std::back_inserter(buffer), "{:x}:{}:{}:{}:{}", std::bit_cast<std::uint64_t>(size),
                   style.css_weight().value_or(0), style.italic ? 1 : 0, family.size(), family);
    buffer.append(text);
}

TextMetrics measure_text(std::string_view text, const TextStyle& style, double size) {
    tree::TreeState& state = tree::TreeState::get();
    {
        auto cache = state.text_cache.borrow_mut();
        write_text_key(cache->key_buffer, text, style, size);
        if (auto hit = cache->current.find(cache->key_buffer); hit != cache->current.end()) return hit->second;
        if (auto hit = cache->previous.find(cache->key_buffer); hit != cache->previous.end()) {
            TextMetrics metrics = hit->second;
            cache->current.emplace(cache->key_buffer, metrics);
            return metrics;
        }
    }
    // The cache is released while the tree measures: its epilogue may run handlers that measure.
    std::string owned_text(text);
    std::optional<std::optional<TextMetrics>> answer =
        tree::try_call([&](tree::NativeTree& tree) { return tree.measure_text(owned_text, style, size); });
    if (!answer || !*answer) return qel_spec::estimate_text_extent(text, size);

    TextMetrics metrics = **answer;
    auto cache = state.text_cache.borrow_mut();
    write_text_key(cache->key_buffer, text, style, size);
    if (cache->current.size() > TextMeasureCache::kGenerationLimit) {
        cache->previous = std::move(cache->current);
        cache->current = {};
    }
    cache->current.insert_or_assign(cache->key_buffer, metrics);
    return metrics;
}

}  // namespace qel_core
