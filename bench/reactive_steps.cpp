// Makes a fixed number of changes on one of the benchmark's graph shapes, for instruction counts:
//   valgrind --tool=callgrind --toggle-collect='*counted_changes*' reactive_steps chain 200
// counts only the changes (after a few warm-up ones), not building or disposing the graph; the
// total divided by the count is the cost of one change with its flush.

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "reactive_shapes.hpp"

namespace {

constexpr int kWarmUp = 3;

template <class Change>
[[gnu::noinline]] void counted_changes(Change& change, int count) {
    for (int i = 0; i < count; ++i) change();
}

template <class Shape>
bool run_shape(Shape shape, int count) {
    return shape([count](auto& change) {
        for (int i = 0; i < kWarmUp; ++i) change();
        counted_changes(change, count);
    });
}

}  // namespace

int main(int argc, char** argv) {
    const std::string_view name = argc > 1 ? argv[1] : "";
    const int count = argc > 2 ? std::atoi(argv[2]) : 200;
    bool right;
    if (name == "chain") {
        right = run_shape([](auto&& loop) { return reactive_shapes::chain(loop); }, count);
    } else if (name == "fanout") {
        right = run_shape([](auto&& loop) { return reactive_shapes::fanout(loop); }, count);
    } else if (name == "grid") {
        right = run_shape([](auto&& loop) { return reactive_shapes::grid(loop); }, count);
    } else {
        std::fprintf(stderr, "usage: reactive_steps chain|fanout|grid [changes]\n");
        return 2;
    }
    if (!right) {
        std::fprintf(stderr, "reactive_steps: %s computed a wrong value\n", argv[1]);
        return 1;
    }
    return 0;
}
