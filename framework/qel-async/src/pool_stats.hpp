#pragma once
// A look at the pool's counters, for tests that check how workers start and end.

#include <cstddef>

namespace qel_async::detail {

struct PoolStats {
    unsigned workers = 0;
    unsigned idle = 0;
    std::size_t queued = 0;
    unsigned max_workers = 0;
};

PoolStats pool_stats();

}  // namespace qel_async::detail
