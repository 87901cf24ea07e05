#pragma once
// The three graph shapes the reactive benchmarks measure, shared by the timed benchmark and the
// fixed-count driver that instruction counts are taken on, so that both measure the same graphs.
// Each shape is built under a fresh owner; `loop` is called once with the shape's `change` (one
// write and the flush it causes) and must call it as often as it wants to measure. Returns whether
// the shape's effect saw the right value afterwards.

#include <array>
#include <vector>

#include "qel_reactive/reactive.hpp"

namespace reactive_shapes {

namespace qr = qel_reactive;

constexpr int kSize = 1000;

// One signal feeding a chain of memos, each the previous plus one; one effect reads the last.
template <class Loop>
bool chain(Loop&& loop) {
    bool right = false;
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
        auto change = [&] {
            source.set(++next);
            qr::flush();
        };
        loop(change);
        right = last == next + kSize;
    });
    qr::dispose_owner(scope);
    return right;
}

// One signal read by many effects.
template <class Loop>
bool fanout(Loop&& loop) {
    bool right = false;
    qr::OwnerKey scope = qr::create_child_owner();
    qr::with_owner(scope, [&] {
        qr::Signal<long> source{0};
        long total = 0;
        for (int i = 0; i < kSize; ++i) {
            qr::Effect effect([&total, source] { total += source.get(); });
        }
        long next = 0;
        auto change = [&] {
            source.set(++next);
            qr::flush();
        };
        loop(change);
        right = total == long{kSize} * next * (next + 1) / 2;
    });
    qr::dispose_owner(scope);
    return right;
}

// Layers of four memos wired across each other over four sources, written together in one batch.
template <class Loop>
bool grid(Loop&& loop) {
    bool right = false;
    qr::OwnerKey scope = qr::create_child_owner();
    qr::with_owner(scope, [&] {
        std::array<qr::Signal<long>, 4> sources{qr::Signal<long>{1}, qr::Signal<long>{2}, qr::Signal<long>{3},
                                                qr::Signal<long>{4}};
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
        auto change = [&] {
            ++next;
            qr::batch([&] {
                for (int i = 0; i < 4; ++i) sources[i].set(next + i);
            });
        };
        loop(change);
        // Every layer maps (a, b, c, d) to (b, a - c, b + d, c); the sum after the effect ran is
        // checked against the same map applied to the last values written.
        std::array<long, 4> values{next, next + 1, next + 2, next + 3};
        if (next == 0) values = {1, 2, 3, 4};
        for (int i = 0; i < kSize; ++i) {
            values = {values[1], values[0] - values[2], values[1] + values[3], values[2]};
        }
        right = sum == values[0] + values[1] + values[2] + values[3];
    });
    qr::dispose_owner(scope);
    return right;
}

}  // namespace reactive_shapes
