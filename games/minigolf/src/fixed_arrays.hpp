#pragma once
// Fixed-length JSON arrays of the course file and the stored match: points (two numbers) and scores
// (four counts) alike.

#include "qel_json/codec.hpp"

#include <array>
#include <cstddef>
#include <string>

namespace minigolf::detail {

// Exactly N values read by `read_one`, else "expected an array of length N".
template <std::size_t N, class T, class ReadOne>
std::array<T, N> read_exactly(qel_json::Reader& reader, ReadOne read_one) {
    if (reader.peek() != qel_json::Kind::Array) reader.fail_expected("an array of length " + std::to_string(N));
    std::array<T, N> values{};
    qel_json::read_exactly(reader, N, [&](std::size_t i) { values[i] = read_one(); });
    return values;
}

}  // namespace minigolf::detail
