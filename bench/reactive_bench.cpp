// Cost of one change and the flush it causes, on three graph shapes (reactive_shapes.hpp).

#include <benchmark/benchmark.h>

#include "reactive_shapes.hpp"

namespace {

template <class Shape>
void measure(benchmark::State& state, Shape shape) {
    const bool right = shape([&state](auto& change) {
        for (auto _ : state) change();
    });
    if (!right) state.SkipWithError("the shape computed a wrong value");
}

void chain(benchmark::State& state) {
    measure(state, [](auto&& loop) { return reactive_shapes::chain(loop); });
}

void fanout(benchmark::State& state) {
    measure(state, [](auto&& loop) { return reactive_shapes::fanout(loop); });
}

void grid(benchmark::State& state) {
    measure(state, [](auto&& loop) { return reactive_shapes::grid(loop); });
}

BENCHMARK(chain);
BENCHMARK(fanout);
BENCHMARK(grid);

}  // namespace

BENCHMARK_MAIN();
