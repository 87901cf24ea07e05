#pragma once
// Fixed-length JSON arrays of the course file and the stored match: points (two numbers) and scores
// (four counts) alike.

#include "qel_json/reader.hpp"

#include <array>
#include <cstddef>
#include <string>

namespace minigolf::detail {

// Exactly N values read by `read_one`, else "expected an array of length N".
template <std::size_t N, class T, class ReadOne>
std::array<T, N> read_exactly(qel_json::Reader& reader, ReadOne read_one) {
    const std::string expected = "an array of length " + std::to_string(N);
    std::size_t at = reader.value_offset();
    if (reader.peek() != qel_json::Kind::Array) reader.fail_expected(expected);
    reader.begin_array();
    std::array<T, N> values{};
    std::size_t index = 0;
    while (reader.next_element()) {
        if (index == N) reader.fail_at(at, "expected " + expected);
        values[index++] = read_one();
    }
    if (index != N) reader.fail_at(at, "expected " + expected);
    return values;
}

}  // namespace minigolf::detail
