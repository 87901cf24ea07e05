#include "gamekit/random.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

#include "gamekit/frame_step.hpp"

namespace {

using gamekit::random::draw;
using gamekit::random::fraction;
using gamekit::random::xorshift64;

// Stored seeds replay only if the sequence is exactly this one (worked out independently of the code).
TEST(KitRandom, Xorshift64FollowsTheKnownSequence) {
    const struct {
        std::uint64_t seed;
        std::array<std::uint64_t, 3> next;
    } cases[] = {
        {1, {0x40822041, 0x100041060c011441, 0x9b1e842f6e862629}},
        {0x9e3779b97f4a7c15, {0xdc1b77ae0bf34dad, 0x64f0eeb9026e6076, 0x7b07ce91e5906136}},
        {UINT64_MAX, {0x3f801fc0, 0x0fffbffe03feefff, 0x070dc404c67d0de0}},
    };
    for (const auto& c : cases) {
        std::uint64_t stepped = c.seed;
        std::uint64_t state = c.seed;
        for (std::uint64_t want : c.next) {
            stepped = xorshift64(stepped);
            EXPECT_EQ(stepped, want) << c.seed;
            EXPECT_EQ(draw(state), want) << "the draw is the new state";
            EXPECT_EQ(state, want);
        }
    }
    EXPECT_EQ(xorshift64(0), 0u) << "zero is the one fixed point: seeds must be nonzero";
    static_assert(xorshift64(1) == 0x40822041, "usable in constant expressions");
}

TEST(KitRandom, FractionsStayBelowOne) {
    EXPECT_EQ(fraction(0), 0.0);
    EXPECT_EQ(fraction(2047), 0.0) << "the low 11 bits do not count";
    EXPECT_EQ(fraction(std::uint64_t{1} << 63), 0.5);
    EXPECT_LT(fraction(UINT64_MAX), 1.0);
    EXPECT_EQ(fraction(UINT64_MAX), 1.0 - 0x1p-53);
}

TEST(KitFrameStep, CapsLongFramesAndDropsUnusableOnes) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    const struct {
        double dt;
        double step;
    } cases[] = {
        {0.016, 0.016}, {0.1, 0.1},  {0.1000001, 0.1}, {5.0, 0.1},          {kInf, 0.1},      {0.0, 0.0},
        {-0.0, 0.0},    {-0.5, 0.0}, {-kInf, 0.0},     {std::nan(""), 0.0}, {1e-300, 1e-300},
    };
    for (const auto& c : cases) {
        const double step = gamekit::frame_step(c.dt);
        EXPECT_EQ(step, c.step) << c.dt;
        EXPECT_FALSE(std::signbit(step)) << c.dt;
    }
    EXPECT_EQ(gamekit::kMaxFrameStep, 0.1);
}

}  // namespace
