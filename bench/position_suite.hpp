#pragma once
// The positions a benchmark runs over, read from its suite of FEN texts once before it measures.

#include <benchmark/benchmark.h>

#include <optional>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

// The suite read with `read` (a FEN text to a std::optional or std::expected position), in order;
// none, with the benchmark skipped with an error, when one of the texts does not read.
template <class Read>
auto read_suite(benchmark::State& state, std::span<const char* const> suite, Read read)
    -> std::optional<std::vector<typename std::invoke_result_t<Read&, const char*>::value_type>> {
    std::vector<typename std::invoke_result_t<Read&, const char*>::value_type> positions;
    for (const char* fen : suite) {
        auto position = read(fen);
        if (!position) {
            state.SkipWithError("a position of the suite does not read");
            return std::nullopt;
        }
        positions.push_back(std::move(*position));
    }
    return positions;
}
