// Cost of one change and the flush it causes, on three graph shapes.

#include <array>
#include <vector>

#include <benchmark/benchmark.h>

#include "qel_reactive/reactive.hpp"

namespace qr = qel_reactive;

namespace {

constexpr int kSize = 1000;

// One signal feeding a chain of memos, each the previous plus one; one effect reads the last.
void chain(benchmark::State& state) {
    qr::OwnerKey scope = qr::create_child_owner();
    qr::with_owner(scope, [&] {
        qr::Signal<long> source{0};
        std::vector<qr::Memo<long>> memos;
        memos.reserve(kSize);
        memos.emplace_back([source] { return source.get() + 1; });
        for (int i = 1; i < kSize; ++i) {
            qr::Memo<long> previous = memos.back();
            memos.emplace_back([previous] { return previous.get() + 1; });
        }
        long last = 0;
        qr::Memo<long> end = memos.back();
        qr::Effect effect([&last, end] { last = end.get(); });
        long next = 0;
        for (auto _ : state) {
            source.set(++next);
            qr::flush();
        }
        benchmark::DoNotOptimize(last);
        if (last != next + kSize) state.SkipWithError("chain computed a wrong value");
    });
    qr::dispose_owner(scope);
}

// One signal read by many effects.
void fanout(benchmark::State& state) {
    qr::OwnerKey scope = qr::create_child_owner();
    qr::with_owner(scope, [&] {
        qr::Signal<long> source{0};
        long total = 0;
        for (int i = 0; i < kSize; ++i) qr::Effect effect([&total, source] { total += source.get(); });
        long next = 0;
        for (auto _ : state) {
            source.set(++next);
            qr::flush();
        }
        benchmark::DoNotOptimize(total);
    });
    qr::dispose_owner(scope);
}

// Layers of four memos wired across each other over four sources, written together in one batch.
void grid(benchmark::State& state) {
    qr::OwnerKey scope = qr::create_child_owner();
    qr::with_owner(scope, [&] {
        std::array<qr::Signal<long>, 4> sources{qr::Signal<long>{1}, qr::Signal<long>{2},
                                                 qr::Signal<long>{3}, qr::Signal<long>{4}};
        std::array<qr::Memo<long>, 4> layer{
            qr::Memo<long>([s = sources[0]] { return s.get(); }),
            qr::Memo<long>([s = sources[1]] { return s.get(); }),
            qr::Memo<long>([s = sources[2]] { return s.get(); }),
            qr::Memo<long>([s = sources[3]] { return s.get(); }),
        };
        for (int i = 0; i < kSize; ++i) {
            auto [a, b, c, d] = layer;
            layer = {
                qr::Memo<long>([b] { return b.get(); }),
                qr::Memo<long>([a, c] { return a.get() - c.get(); }),
                qr::Memo<long>([b, d] { return b.get() + d.get(); }),
                qr::Memo<long>([c] { return c.get(); }),
            };
        }
        long sum = 0;
        qr::Effect effect([&sum, layer] {
            sum = 0;
            for (const auto& memo : layer) sum += memo.get();
        });
        long next = 0;
        for (auto _ : state) {
            ++next;
            qr::batch([&] {
                for (int i = 0; i < 4; ++i) sources[i].set(next + i);
            });
        }
        benchmark::DoNotOptimize(sum);
    });
    qr::dispose_owner(scope);
}

BENCHMARK(chain);
BENCHMARK(fanout);
BENCHMARK(grid);

}  // namespace

BENCHMARK_MAIN();
