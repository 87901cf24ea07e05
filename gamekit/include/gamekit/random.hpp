#pragma once
// The games' random numbers: Marsaglia's 64-bit xorshift (shifts 13 left, 7 right, 17 left). Seeded
// results are stored and replayed, so every game draws from exactly this sequence. A nonzero
// state never becomes zero; zero stays zero, so callers seed with a nonzero value.
// Only <cstdint>: the games' pure models include it.

#include <cstdint>

namespace gamekit::random {

// One step: the state that follows `x`.
constexpr std::uint64_t xorshift64(std::uint64_t x) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    return x;
}

// Steps `state` in place and returns the new state, which is also the draw.
constexpr std::uint64_t draw(std::uint64_t& state) {
    state = xorshift64(state);
    return state;
}

// A draw as a fraction in [0, 1): its top 53 bits over 2^53.
constexpr double fraction(std::uint64_t r) { return static_cast<double>(r >> 11) * 0x1p-53; }

}  // namespace gamekit::random
